// The trim dialog: the user plays a job's source in the dialog's own preview, takes a start and an end
// from the position shown, and OK stores them in the job's record and its row's "Trimmed Length". The
// preview draws the job's effects, watermarks and crop outline on every picture, as the conversion will.
#pragma once

#include "player/player.h"
#include "render/frame_edits.h"

#include <QDialog>
#include <atomic>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace varno::ui {

class JobRow;
class SeekBar;
class VideoPanel;

class TrimDialog : public QDialog
{
public:
    TrimDialog(PlayerDevices devices, std::string executableFolder, QWidget* parent = nullptr);
    ~TrimDialog() override;

    // Shows the dialog (window-modal, without waiting) for the selected job of `jobs`; with no row
    // focused, the first row is selected. The preview starts playing.
    void OpenFor(QTreeWidget& jobs);

    // Set start / set end: the position shown becomes the start or the end (not at position 0).
    void SetStart();
    void SetEnd();
    // Reset and Default: the whole file.
    void Reset();
    // OK: writes the choice to the job and closes.
    void Commit();

    Player& PreviewPlayer() { return player_; }
    std::int64_t Start() const { return start_; }
    std::int64_t End() const { return end_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void BuildLayout();
    bool LoadLibraries();
    void Play();
    void Pause();
    void ShowRange();
    void SetSelectionFromRange();
    int BarPosition(std::int64_t time) const;

    // The player's events.
    void FileOpened(std::int64_t duration, int& screenWidth, int& screenHeight);
    void OpenFailed(const std::string& message);
    void ShowJobRange();
    void PositionChanged(std::int64_t pts);
    void StateChanged(PlayState state);
    void DrawOverlays(Bitmap& picture);

    std::string executableFolder_;
    Player player_;
    JobRow* row_ = nullptr;
    bool opened_ = false;
    std::int64_t start_ = 0;
    std::int64_t end_ = 0;
    std::int64_t duration_ = 0;
    // Read by the player's video thread: the overlays are drawn until the end of the file is reached
    // and again once playback resumes.
    std::atomic<bool> ended_{false};
    // What the overlays draw: a copy of the job's edits, replaced only while the player is stopped.
    FrameEdits edits_;

    QLabel* sourceName_;
    VideoPanel* preview_;
    QLabel* position_;
    QLabel* length_;
    QLabel* error_;
    SeekBar* seekBar_;
    QToolButton* play_;
    QToolButton* pause_;
    QLineEdit* startEdit_;
    QLineEdit* endEdit_;
    QLineEdit* lengthEdit_;
};

} // namespace varno::ui
