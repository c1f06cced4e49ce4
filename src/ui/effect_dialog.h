// The video effect and watermark dialog: edits one job's picture effects, text watermark and image
// watermark while the dialog's own player plays the job's source with every picture drawn by the
// conversion's renderer from the values on screen, so the preview is what the run will encode. While
// the preview is paused, a change is drawn again on the picture shown. OK stores every value in the job.
#pragma once

#include "devices/display_surface.h"
#include "jobs/job_record.h"
#include "media/bitmap.h"
#include "player/player.h"
#include "render/frame_edits.h"

#include <QDialog>
#include <functional>
#include <mutex>
#include <string>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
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
class SeekBar;
class VideoPanel;

struct EffectDialogServices
{
    PlayerDevices Devices;
    std::string ExecutableFolder; // ends in "/"
    // Where the preview's pictures go; none: the dialog's own panel.
    DisplaySurface* Surface = nullptr;
    // Asks for a watermark image; empty when the user chose none. None: a file dialog.
    std::function<std::string()> ChooseImage;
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

    Player& PreviewPlayer() { return player_; }
    // The edits the values on screen stand for, at the preview's frame size.
    FrameEdits Edits() const;
    // The source picture shown last, before anything was drawn on it.
    void CopySourcePicture(Bitmap& into) const;

protected:
    void done(int result) override;

private:
    QWidget* BuildTextPage();
    QWidget* BuildImagePage();
    QWidget* BuildEffectPage();
    QWidget* BuildPreview();
    void ShowJob(const JobRecord& job);
    bool LoadLibraries();

    // Any value changed: the preview draws it on the next picture, or at once while paused.
    void ValuesChanged();
    void TextChanged();
    void ShowTextFont();
    void ImagePathChanged();
    void ClearText();
    void ClearImage();
    void ResetEffects();
    void Browse();
    void DrawPausedPicture();
    DisplaySurface& Surface();

    void FileOpened(std::int64_t duration, int width, int height, int& screenWidth, int& screenHeight);
    void OpenFailed(const std::string& message);
    void StateChanged(PlayState state);
    // On the player's video thread.
    void DrawLayers(Bitmap& picture);
    void DrawLayersOn(Bitmap& picture) const;

    EffectDialogServices services_;
    Player player_;
    JobRow* row_ = nullptr;
    std::int64_t duration_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    bool playing_ = false;

    // Shared with the video thread.
    mutable std::mutex layersMutex_;
    FrameEdits layers_;
    Bitmap sourcePicture_;
    CropMargins crop_;

    QTabWidget* pages_ = nullptr;
    VideoPanel* preview_ = nullptr;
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
};

} // namespace varno::ui
