// The crop dialog: the user plays a job's source in the dialog's own preview and marks the part of the
// picture to keep, by dragging a rectangle tracker over the picture or by typing or stepping four margin
// fields, which follow each other. OK stores the margins twice in the job's record: in the dialog's own
// pixels, which the dialog shows again next time, and in even source pixels, which the conversion cuts.
// The preview draws the job's effects, watermarks and stored crop outline as the other editors do; its
// panel takes the picture's fitted place in the picture area, so the tracker lies on the picture shown.
#pragma once

#include "jobs/crop_geometry.h"
#include "jobs/job_record.h"
#include "player/player.h"
#include "render/frame_edits.h"
#include "ui/editing/crop_drag.h"
#include "ui/editing/rectangle_tracker.h"
#include "ui/preview/preview.h"

#include <QDialog>
#include <cstdint>
#include <string>

class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;

namespace varno::ui {

class ElidedLabel;
class SeekBar;
class VideoPanel;

class CropDialog : public QDialog
{
public:
    static constexpr int kWidth = 615;
    static constexpr int kHeight = 435;
    static constexpr int kPictureWidth = 370;
    static constexpr int kPictureHeight = 253;

    // The dialog shows `preview` while it is open; the preview must outlive the dialog.
    explicit CropDialog(Preview& preview, QWidget* parent = nullptr);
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

    Preview& ThePreview() { return preview_; }
    RectangleTracker* Tracker() const { return tracker_; }
    // The picture area, with the player's panel and the tracker on it.
    QWidget* Picture() const { return picture_; }
    // Where the video lies in the picture, in the picture's coordinates; empty without a video.
    QRect FrameRect() const { return frame_; }
    // The four spin edits.
    ViewMargins Margins() const;

protected:
    void done(int result) override;

private:
    void BuildLayout();
    QWidget* BuildCropPage();
    void Prepare(JobRecord& job);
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
    // Opens the job's source and plays it; false after showing why it cannot.
    bool OpenSource();
    void OpenFailed(const std::string& message);

    // The preview's events.
    void FileOpened(const PreviewFile& file);

    Preview& preview_;
    PreviewView view_;
    JobRecord* job_ = nullptr;
    bool opened_ = false;

    QSize source_;
    QRect frame_;
    ViewMargins last_;
    TrackerDrag drag_;

    QWidget* picture_;
    VideoPanel* panel_;
    RectangleTracker* tracker_;
    ElidedLabel* sourceName_;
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
};

} // namespace varno::ui
