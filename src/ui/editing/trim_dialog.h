// The trim dialog: the user plays a job's source in the dialog's own preview, takes a start and an end
// from the position shown or types them (hh:mm:ss.mmm), and OK stores them in the job's record and its row's
// "Trimmed Length". The preview draws the job's effects, watermarks and crop outline on every picture, as the
// conversion will.
#pragma once

#include "jobs/trim_range.h"
#include "player/player.h"
#include "render/frame_edits.h"
#include "ui/preview/preview.h"

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace varno::ui {

class ElidedLabel;
class JobRow;
class SeekBar;
class VideoPanel;

class TrimDialog : public QDialog
{
public:
    // The dialog shows `preview` while it is open; the preview must outlive the dialog.
    explicit TrimDialog(Preview& preview, QWidget* parent = nullptr);
    ~TrimDialog() override;

    // Shows the dialog (window-modal, without waiting) for the selected job of `jobs`; with no row
    // focused, the first row is selected. The preview starts playing.
    void OpenFor(QTreeWidget& jobs);

    // Set start / set end: the position shown (or sought while paused) becomes the start or the end (not
    // at position 0).
    void SetStart();
    void SetEnd();
    // Reset and Default: the whole file.
    void Reset();
    // A start or an end typed in its field: taken when it is a time within its bounds, otherwise the
    // message under the fields says why (false) and the field keeps the text to be corrected.
    bool TakeTypedTime(TrimPoint point);
    // OK: writes the choice to the job and closes; a typed time that cannot be taken keeps it open.
    void Commit();

    Preview& ThePreview() { return preview_; }
    std::int64_t Start() const { return start_; }
    std::int64_t End() const { return end_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void BuildLayout();
    void Play();
    void Pause();
    void ShowRange();
    void SetSelectionFromRange();
    std::int64_t ChosenLength() const;
    void ShowTimeMessage(const QString& message);
    int BarPosition(std::int64_t time) const;

    // The preview's events.
    void FileOpened(std::int64_t duration);
    void OpenFailed(const std::string& message);
    void PositionChanged(std::int64_t pts);
    void Ended();

    Preview& preview_;
    PreviewView view_;
    JobRow* row_ = nullptr;
    bool opened_ = false;
    std::int64_t start_ = 0;
    std::int64_t end_ = 0;
    std::int64_t duration_ = 0;
    // The overlays are drawn until the end of the file is reached and again once playback resumes.
    bool ended_ = false;
    FrameEdits edits_;

    ElidedLabel* sourceName_;
    VideoPanel* picture_;
    QLabel* position_;
    QLabel* length_;
    QLabel* error_;
    SeekBar* seekBar_;
    QToolButton* play_;
    QToolButton* pause_;
    QLineEdit* startEdit_;
    QLineEdit* endEdit_;
    QLineEdit* lengthEdit_;
    QLabel* timeMessage_;
};

} // namespace varno::ui
