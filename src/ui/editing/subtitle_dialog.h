// The subtitle dialog: the user chooses a job's subtitles (none, one of the source's subtitle streams, or
// a subtitle file with its character encoding) and whether text subtitles are kept as a stream of their
// own, which Matroska and MP4 outputs can hold. The preview plays the source with the chosen subtitles
// drawn as the conversion burns them in; a new choice opens it again at the position shown. OK stores
// the choice in the job's record.
#pragma once

#include "jobs/job_record.h"
#include "probe/subtitle_streams.h"
#include "ui/preview/preview.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace varno::ui {

class ElidedLabel;
class SeekBar;
class VideoPanel;

// What the dialog needs beyond the job.
struct SubtitleContext
{
    SubtitleStyle Style;
    // The output can hold text subtitles as a stream (a Matroska or MP4 profile).
    bool KeepPossible = false;
    // Browse: returns the file chosen, starting at `current`; empty when none was chosen.
    std::function<std::string(const std::string& current)> ChooseFile;
};

class SubtitleDialog : public QDialog
{
public:
    static constexpr int kPictureWidth = 370;
    static constexpr int kPictureHeight = 253;

    // The dialog shows `preview` while it is open; the preview must outlive the dialog.
    SubtitleDialog(Preview& preview, SubtitleContext context, QWidget* parent = nullptr);
    ~SubtitleDialog() override;

    // Shows the dialog window-modal without waiting and plays `job`'s source; the job must stay until
    // the dialog closes.
    void Open(JobRecord& job);

    // The choice as the controls show it.
    SubtitleChoice Choice() const;
    // Browse: a file chosen becomes the choice.
    void Browse();
    // OK: stores the choice in the job and closes.
    void Commit();

    Preview& ThePreview() { return preview_; }
    const std::vector<SubtitleStreamInfo>& Streams() const { return streams_; }

protected:
    void done(int result) override;

private:
    void BuildLayout();
    QWidget* BuildChoicePage();
    void ListStreams(const std::string& source);
    void ShowChoice(const SubtitleChoice& choice);
    // The choice's controls enabled as it allows, and the preview opened again with it.
    void ChoiceChanged();
    void EnableControls();
    bool TextChosen() const;
    // Opens the source with the choice drawn; at `position` once open.
    void OpenSource(std::int64_t position);
    void OpenFailed(const std::string& message);
    void FileOpened();
    void Play();
    void Pause();

    Preview& preview_;
    SubtitleContext context_;
    PreviewView view_;
    JobRecord* job_ = nullptr;
    std::vector<SubtitleStreamInfo> streams_;
    std::string file_;
    bool foundBeside_ = false;
    // Where the preview goes once the source opened again for a new choice; -1 none.
    std::int64_t resumeAt_ = -1;
    bool resumePaused_ = false;
    // The choice last drawn by the preview.
    SubtitleChoice shown_;

    ElidedLabel* sourceName_;
    VideoPanel* picture_;
    SeekBar* seekBar_;
    QToolButton* play_;
    QToolButton* pause_;
    QLabel* position_;
    QLabel* length_;
    QLabel* error_;
    QComboBox* source_;
    QLineEdit* fileBox_;
    QPushButton* browse_;
    QComboBox* charset_;
    QCheckBox* keep_;
    QLabel* keepNote_;
};

} // namespace varno::ui
