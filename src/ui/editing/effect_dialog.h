// The video effect and watermark dialog: edits one job's picture effects, text watermark and image
// watermark while the dialog's own player plays the job's source with every picture drawn by the
// conversion's renderer from the values on screen, so the preview is what the run will encode. While
// the preview is paused, a change is drawn again on the picture shown, by the player like every other
// picture. OK stores every value in the job.
#pragma once

#include "devices/display_surface.h"
#include "jobs/job_record.h"
#include "media/bitmap.h"
#include "player/player.h"
#include "render/frame_edits.h"
#include "ui/preview/preview.h"

#include <QDialog>
#include <QRect>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QPlainTextEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace varno::ui {

class ColourBox;
class JobRow;
class RectangleTracker;
class SeekBar;
class VideoPanel;

struct EffectDialogServices
{
    // Shown by the dialog while it is open; it must outlive the dialog.
    Preview& Shared;
    // Where the preview's pictures go; none: the dialog's own panel.
    DisplaySurface* Surface = nullptr;
    // Asks for a watermark image; empty when the user chose none. None: a file dialog.
    std::function<std::string()> ChooseImage;
    // How text subtitles the job burns in look; the preview draws them as the run will.
    SubtitleStyle SubtitleLook;
};

class EffectDialog : public QDialog
{
public:
    explicit EffectDialog(EffectDialogServices services, QWidget* parent = nullptr);
    ~EffectDialog() override;

    // Shows the dialog (window-modal, without waiting) for the selected job of `jobs` (with no row
    // focused, the first row is selected) and starts the preview.
    void OpenFor(QTreeWidget& jobs);
    // OK: stores the values in the job and closes.
    void Commit();

    Preview& ThePreview() { return preview_; }
    // The edits the values on screen stand for, at the preview's frame size.
    FrameEdits Edits() const;

protected:
    void done(int result) override;

private:
    QWidget* BuildTextPage();
    QWidget* BuildImagePage();
    QWidget* BuildEffectPage();
    QWidget* BuildBlurPage();
    QWidget* BuildPreview();
    void ShowJob(const JobRecord& job);

    // Any value changed: the preview draws it on the next picture, or on the picture shown while paused.
    void ValuesChanged();
    void TextChanged();
    void ShowTextFont();
    void ImagePathChanged();
    void ClearText();
    void ClearImage();
    void ResetEffects();
    void Browse();
    // Enables or disables a slider of the pages together with its number field.
    static void EnableSliderRow(QSlider* slider, bool enabled);
    DisplaySurface& Surface();

    // The blur page: a list of areas; the selected one is shown in the controls and by the rectangle
    // tracker over the preview, which moves and sizes it.
    void ShowBlurList();
    void ShowSelectedBlur();
    void AddBlur();
    void RemoveBlur();
    void BlurControlsChanged();
    // A typed From or To time taken into the selected area; false (and the message says why) when not.
    bool TakeBlurTimes(BlurArea& area);
    void BlurTracked(const QRect& trackRect);
    void PlaceBlurTracker();
    // Where the source's picture lies on the preview panel.
    QRect PictureOnPanel() const;
    int SelectedBlur() const;

    void FileOpened(const PreviewFile& file);
    void Ended();

    EffectDialogServices services_;
    Preview& preview_;
    PreviewView view_;
    JobRow* row_ = nullptr;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    std::int64_t fileDuration_ = 0; // µs; 0 while unknown
    // The job's crop, outlined on the preview.
    CropMargins crop_;

    QTabWidget* pages_ = nullptr;
    VideoPanel* panel_ = nullptr;
    QLabel* position_ = nullptr;
    QLabel* length_ = nullptr;
    QLabel* error_ = nullptr;
    QToolButton* play_ = nullptr;
    QToolButton* pause_ = nullptr;
    SeekBar* seekBar_ = nullptr;

    QPlainTextEdit* text_ = nullptr;
    QFontComboBox* font_ = nullptr;
    QComboBox* fontSize_ = nullptr;
    ColourBox* colour_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QCheckBox* strikeOut_ = nullptr;
    QSlider* textHorizontal_ = nullptr;
    QSlider* textVertical_ = nullptr;

    QLineEdit* imagePath_ = nullptr;
    QSlider* imageHorizontal_ = nullptr;
    QSlider* imageVertical_ = nullptr;
    QSlider* imageAlpha_ = nullptr;
    QRadioButton* blendWeighted_ = nullptr;
    QRadioButton* blendMultiply_ = nullptr;

    QSlider* brightness_ = nullptr;
    QSlider* contrast_ = nullptr;
    QSlider* saturation_ = nullptr;
    QSlider* exposure_ = nullptr;
    QCheckBox* processText_ = nullptr;
    QCheckBox* processImage_ = nullptr;

    std::vector<BlurArea> blurs_;
    QListWidget* blurList_ = nullptr;
    QPushButton* removeBlur_ = nullptr;
    QComboBox* blurKind_ = nullptr;
    QSlider* blurStrength_ = nullptr;
    QLineEdit* blurFrom_ = nullptr;
    QLineEdit* blurTo_ = nullptr;
    QLabel* blurMessage_ = nullptr;
    RectangleTracker* blurTracker_ = nullptr;
    // Set while the controls are filled from an area, so that filling them changes nothing.
    bool showingBlur_ = false;
};

} // namespace varno::ui
