// The crop dialog: the user plays a job's source in the dialog's own preview and marks the part of the
// picture to keep, by dragging a rectangle tracker over the picture or by stepping four margin spin
// edits, which follow each other. OK stores the margins twice in the job's record: in the dialog's own
// pixels, which the dialog shows again next time, and in even source pixels, which the conversion cuts.
// The preview draws the job's effects, watermarks and stored crop outline as the other editors do.
#pragma once

#include "jobs/job_record.h"
#include "player/player.h"
#include "render/frame_edits.h"
#include "ui/crop_drag.h"
#include "ui/crop_geometry.h"
#include "ui/rectangle_tracker.h"

#include <QDialog>
#include <atomic>
#include <cstdint>
#include <string>

class QComboBox;
class QLabel;
class QSpinBox;
class QTimer;
class QToolButton;

namespace varno::ui {

class FittedFrameView;
class SeekBar;
class VideoPanel;

class CropDialog : public QDialog
{
public:
    static constexpr int kWidth = 615;
    static constexpr int kHeight = 435;
    static constexpr int kPictureWidth = 370;
    static constexpr int kPictureHeight = 253;

    CropDialog(PlayerDevices devices, std::string executableFolder, QWidget* parent = nullptr);
    ~CropDialog() override;

    // Shows the dialog window-modal without waiting and starts playing `job`'s source. The job must
    // stay until the dialog closes.
    void Open(JobRecord& job);
    // Shows the dialog modally for `job` and returns once it closes: QDialog::Accepted after OK.
    int Exec(JobRecord& job);

    // OK: stores the margins and the zoom mode in the job and closes.
    void Commit();
    // Reset and Default: no margins.
    void Reset();

    Player& PreviewPlayer() { return player_; }
    RectangleTracker* Tracker() const { return tracker_; }
    FittedFrameView* Picture() const { return picture_; }
    // Where the video lies in the picture, in the picture's coordinates; empty without a video.
    QRect FrameRect() const { return frame_; }
    // The four spin edits.
    ViewMargins Margins() const;

protected:
    void done(int result) override;

private:
    void BuildLayout();
    QWidget* BuildCropPage();
    bool LoadLibraries();
    void Prepare(JobRecord& job);
    void AttachToPlayer();
    void DetachFromPlayer();
    void ShowZoom(const std::string& zoom);
    void ShowPicture(QSize source, const JobRecord& job);
    void ShowNoPicture();
    // Writes `margins` into the spin edits without their change handlers running, and keeps them as
    // the margins last accepted.
    void ShowMargins(const ViewMargins& margins);
    // Each spin edit goes no further than keeps kLeastCroppedSide pixels beside its opposite one.
    void UpdateMarginBounds();
    ViewMargins Bounded(ViewMargins margins) const;
    void PlaceTracker(const ViewMargins& margins);

    void MarginStepped();
    void TrackerPressed(const QMouseEvent& event);
    void TrackerDragged(const QMouseEvent& event);

    void Play();
    void Pause();
    void SeekTo(int barValue);

    // The player's events.
    void FileOpened(std::int64_t duration);
    void OpenFailed(const std::string& message);
    void ShowOpenedFile();
    void PositionChanged(std::int64_t pts);
    void StateChanged(PlayState state);
    // On the player's decoding thread.
    void FrameDecoded(Bitmap& picture);

    std::string executableFolder_;
    Player player_;
    JobRecord* job_ = nullptr;
    bool opened_ = false;
    std::int64_t duration_ = 0;
    // Read by the decoding thread: frames are taken only while the preview plays.
    std::atomic<bool> paused_{true};
    std::atomic<bool> stopped_{true};
    // What the preview draws: a copy of the job's edits, replaced only while the player is stopped.
    FrameEdits edits_;

    QSize source_;
    QRect frame_;
    ViewMargins last_;
    TrackerDrag drag_;

    FittedFrameView* picture_;
    RectangleTracker* tracker_;
    VideoPanel* playerWindow_;
    QLabel* sourceName_;
    QLabel* position_;
    QLabel* length_;
    QLabel* error_;
    SeekBar* seekBar_;
    QToolButton* play_;
    QToolButton* pause_;
    QSpinBox* up_;
    QSpinBox* left_;
    QSpinBox* down_;
    QSpinBox* right_;
    QComboBox* zoom_;
    QTimer* redraw_;
};

} // namespace varno::ui
