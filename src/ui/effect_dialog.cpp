/*
 * Runs the watermark dialog: its own player plays a job's source while the user edits a text
 * watermark, an image watermark and picture effects. The player's hook passes each decoded picture
 * to DrawLayers, which keeps an unmarked copy and then draws the current edits and crop outline on
 * it. Control values reach layers_ through ValuesChanged; layers_, the unmarked copy and crop_ are
 * read and written only under layersMutex_. Positions are percentages on the sliders but frame
 * pixels in the job, so they are placed only once FileOpened gives the frame's size. OK copies the
 * values into the job's record.
 */
#include "ui/effect_dialog.h"

#include "render/crop_outline.h"
#include "render/edit_ranges.h"
#include "render/layer_position.h"
#include "render/render_frame.h"
#include "ui/colour_box.h"
#include "ui/dialog_buttons.h"
#include "ui/file_info_texts.h"
#include "ui/job_list.h"
#include "ui/player_controls.h"
#include "ui/seek_bar.h"
#include "ui/still_picture.h"
#include "ui/video_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace varno::ui {

namespace {
constexpr int kWidth = 786;
constexpr int kHeight = 605;
constexpr int kClearedImageAlpha = 125;
constexpr std::size_t kLongestWholeTitle = 55;
constexpr std::size_t kKeptTitleCharacters = 50;

} // namespace

EffectDialog::EffectDialog(EffectDialogServices services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), services_(std::move(services)),
      player_(services_.Devices)
{
    setObjectName("frmWaterMark");
    setWindowTitle("Watermark");
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    pages_ = new QTabWidget(this);
    pages_->addTab(BuildTextPage(), "Add Text");
    pages_->addTab(BuildImagePage(), "Add Image");
    pages_->addTab(BuildEffectPage(), "Effect");
    // The dialog opens on the Add Image page.
    pages_->setCurrentIndex(1);
    body->addWidget(pages_, 1);
    body->addWidget(BuildPreview());
    layout->addLayout(body, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = NamedButton(this, "&Ok", "btnOk");
    QPushButton* cancel = NamedButton(this, "&Cancel", "btnCancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Commit(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // With the hook on, the player hands each picture to DrawLayers, which draws on it in place.
    player_.SetHook(true);
    player_.SetOnHook([this](Player&, Bitmap& picture, std::int64_t) { DrawLayers(picture); });
    player_.SetOnFileOpen(
        [this](Player&, std::int64_t duration, int width, int height, int& screenWidth, int& screenHeight) {
            // The open callback fills screenWidth and screenHeight with the surface's area.
            FileOpened(duration, width, height, screenWidth, screenHeight);
        });
    player_.SetOnPosition(
        [this](Player&, std::int64_t pts) { position_->setText("Time:    " + PreviewTimeText(pts)); });
    player_.SetOnState([this](Player&, PlayState state) { StateChanged(state); });
    player_.SetOnOpenFailed([this](Player&, const std::string& message) { OpenFailed(message); });
    // Loaded here and again in OpenFor, which goes no further when loading fails.
    LoadLibraries();
}

EffectDialog::~EffectDialog()
{
    ReleasePlayer(player_);
}

bool EffectDialog::LoadLibraries()
{
    return LoadPlayerLibraries(player_, services_.ExecutableFolder);
}

DisplaySurface& EffectDialog::Surface()
{
    // A surface given in the services takes the place of the dialog's own preview panel.
    return services_.Surface ? *services_.Surface : *preview_;
}

void EffectDialog::OpenFor(QTreeWidget& jobs)
{
    setFixedSize(kWidth, kHeight);
    JobRow* row = FocusedJob(jobs);
    // Without a focused job the dialog is not shown at all.
    if (!row)
        return;
    row_ = row;
    const JobRecord& job = row->Record();
    // The controls show the job before the dialog appears and before the file opens.
    ShowJob(job);
    setWindowTitle(QString::fromStdString(
        "Water Mark  " + ShortSourceName(job.SourceFile, kLongestWholeTitle, kKeptTitleCharacters)));
    open();
    // With no player libraries the dialog stays open with no picture and no error shown.
    if (!LoadLibraries())
        return;
    if (!player_.Open(job.SourceFile, &Surface(), false)) {
        OpenFailed(player_.LastErrMsg());
        return;
    }
    // With playing_ true, ValuesChanged leaves the redraw to the next picture from the hook.
    playing_ = true;
    play_->setEnabled(false);
    pause_->setEnabled(true);
}

void EffectDialog::OpenFailed(const std::string& message)
{
    playing_ = false;
    error_->setText(QString::fromStdString(message));
    error_->show();
}

void EffectDialog::ShowJob(const JobRecord& job)
{
    const FrameEdits& edits = job.Edits;
    // Stored values below zero, such as -1, show as 0 on the sliders.
    auto atLeastZero = [](int value) {
        return value > 0 ? value : 0;
    };
    textHorizontal_->setValue(atLeastZero(job.TextHorzPos));
    textVertical_->setValue(atLeastZero(job.TextVertPos));
    imageHorizontal_->setValue(atLeastZero(job.ImageHorzPos));
    imageVertical_->setValue(atLeastZero(job.ImageVertPos));
    imageAlpha_->setValue(atLeastZero(edits.Image.Alpha));
    (edits.Image.TransparentStyle == 1 ? blendWeighted_ : blendMultiply_)->setChecked(true);
    fontSize_->clear();
    // The size list is filled again on every open, from kFontSizeRange.Least to Most.
    for (int size = kFontSizeRange.Least; size <= kFontSizeRange.Most; ++size)
        fontSize_->addItem(QString::number(size));
    brightness_->setValue(edits.Effects.Brightness);
    contrast_->setValue(edits.Effects.Contrast);
    saturation_->setValue(edits.Effects.Saturation);
    exposure_->setValue(edits.Effects.Exposure);
    processText_->setChecked(edits.Effects.ProcessText);
    processImage_->setChecked(edits.Effects.ProcessImage);
    if (!edits.Text.Text.empty()) {
        const WatermarkFont& font = edits.Text.Font;
        text_->setPlainText(QString::fromStdString(edits.Text.Text));
        font_->setCurrentFont(QFont(QString::fromStdString(font.Name)));
        // A stored size missing from the list is typed into the box's edit text rather than lost.
        const int size = fontSize_->findText(QString::number(font.Size));
        if (size >= 0)
            fontSize_->setCurrentIndex(size);
        else
            fontSize_->setEditText(QString::number(font.Size));
        colour_->SetColour(font.Color);
        bold_->setChecked(HasStyle(font.Style, FontStyle::Bold));
        italic_->setChecked(HasStyle(font.Style, FontStyle::Italic));
        underline_->setChecked(HasStyle(font.Style, FontStyle::Underline));
        strikeOut_->setChecked(HasStyle(font.Style, FontStyle::StrikeOut));
    } else {
        // With no stored text the font fields go back to their first entries.
        text_->clear();
        font_->setCurrentIndex(0);
        fontSize_->setCurrentIndex(0);
        colour_->setCurrentIndex(0);
    }
    imagePath_->setText(QString::fromStdString(edits.Image.File));
    {
        // Edits reads crop_ under the same lock.
        std::lock_guard lock(layersMutex_);
        crop_ = edits.Crop;
    }
    // These set which sliders are enabled and, through ValuesChanged, the layers the preview
    // draws.
    ImagePathChanged();
    TextChanged();
}

FrameEdits EffectDialog::Edits() const
{
    FrameEdits edits;
    edits.Effects.Brightness = brightness_->value();
    edits.Effects.Contrast = contrast_->value();
    edits.Effects.Saturation = saturation_->value();
    edits.Effects.Exposure = exposure_->value();
    edits.Effects.ProcessText = processText_->isChecked();
    edits.Effects.ProcessImage = processImage_->isChecked();
    edits.Text.Text = text_->toPlainText().toStdString();
    WatermarkFont& font = edits.Text.Font;
    font.Name = font_->currentFont().family().toStdString();
    // A size that is not a number gives 0 from toInt and falls back to the smallest size.
    const int size = fontSize_->currentText().toInt();
    font.Size = size > 0 ? size : kFontSizeRange.Least;
    font.Color = colour_->Colour();
    font.Style = (bold_->isChecked() ? StyleBits(FontStyle::Bold) : 0u) |
                 (italic_->isChecked() ? StyleBits(FontStyle::Italic) : 0u) |
                 (underline_->isChecked() ? StyleBits(FontStyle::Underline) : 0u) |
                 (strikeOut_->isChecked() ? StyleBits(FontStyle::StrikeOut) : 0u);
    // Slider percentages become frame pixels from the size FileOpened recorded.
    const FramePixels text =
        PercentToFramePixels({textHorizontal_->value(), textVertical_->value()}, frameWidth_, frameHeight_);
    edits.Text.X = text.X;
    edits.Text.Y = text.Y;
    edits.Image.File = imagePath_->text().toStdString();
    const FramePixels image =
        PercentToFramePixels({imageHorizontal_->value(), imageVertical_->value()}, frameWidth_, frameHeight_);
    edits.Image.X = image.X;
    edits.Image.Y = image.Y;
    edits.Image.Alpha = imageAlpha_->value();
    // Weighted is stored as 1 and multiply as 2.
    edits.Image.TransparentStyle = blendWeighted_->isChecked() ? 1 : 2;
    std::lock_guard lock(layersMutex_);
    // The crop is not edited here; the job's crop passes through unchanged.
    edits.Crop = crop_;
    return edits;
}

void EffectDialog::ValuesChanged()
{
    // Edits takes layersMutex_ itself, so it runs before the lock here is taken.
    const FrameEdits edits = Edits();
    {
        std::lock_guard lock(layersMutex_);
        layers_ = edits;
    }
    // While playing, the next picture from the hook shows the change; while paused, the held copy
    // is drawn again now.
    if (!playing_)
        DrawPausedPicture();
}

// With the player paused no picture comes: the one shown is drawn again from its clean copy.
void EffectDialog::DrawPausedPicture()
{
    Bitmap picture;
    CopySourcePicture(picture);
    // No picture has arrived yet, so there is nothing to redraw.
    if (picture.Width() <= 0)
        return;
    DrawLayersOn(picture);
    DisplaySurface& surface = Surface();
    // The picture is fitted to the surface's area; when no image comes back nothing is presented.
    if (std::shared_ptr<DisplayImage> image =
            FittedDisplayImage(picture, surface.AreaWidth(), surface.AreaHeight()))
        surface.Present(std::move(image));
}

void EffectDialog::CopySourcePicture(Bitmap& into) const
{
    std::lock_guard lock(layersMutex_);
    into.CopyFrom(sourcePicture_);
}

void EffectDialog::DrawLayers(Bitmap& picture)
{
    {
        std::lock_guard lock(layersMutex_);
        // The copy is taken before drawing, so sourcePicture_ never holds overlays and a paused
        // redraw never draws them twice.
        sourcePicture_.CopyFrom(picture);
    }
    DrawLayersOn(picture);
}

void EffectDialog::DrawLayersOn(Bitmap& picture) const
{
    FrameEdits edits;
    {
        std::lock_guard lock(layersMutex_);
        // The edits are copied under the lock and rendered outside it, so the lock is not held
        // while drawing.
        edits = layers_;
    }
    RenderFrame(picture, edits);
    DrawCropOutline(picture, edits.Crop, CropOutlineVariant::EffectPreview);
}

void EffectDialog::TextChanged()
{
    const bool hasText = !text_->toPlainText().isEmpty();
    // The text's position sliders work only while there is text.
    textHorizontal_->setEnabled(hasText);
    textVertical_->setEnabled(hasText);
    ShowTextFont();
    ValuesChanged();
}

// The text box shows the text as it will be drawn: font, size, colour and style.
void EffectDialog::ShowTextFont()
{
    QFont font = font_->currentFont();
    const int size = fontSize_->currentText().toInt();
    font.setPointSize(size > 0 ? size : kFontSizeRange.Least);
    font.setBold(bold_->isChecked());
    font.setItalic(italic_->isChecked());
    font.setUnderline(underline_->isChecked());
    font.setStrikeOut(strikeOut_->isChecked());
    text_->setFont(font);
    QPalette colours = text_->palette();
    colours.setColor(QPalette::Text, QColor::fromRgb(colour_->Colour()));
    text_->setPalette(colours);
}

void EffectDialog::ImagePathChanged()
{
    const bool hasImage = !imagePath_->text().isEmpty();
    // The image sliders, alpha included, work only with an image path.
    for (QSlider* slider : {imageHorizontal_, imageVertical_, imageAlpha_})
        slider->setEnabled(hasImage);
}

void EffectDialog::ClearText()
{
    text_->clear();
    textHorizontal_->setValue(0);
    textVertical_->setValue(0);
}

void EffectDialog::ClearImage()
{
    imagePath_->clear();
    imageHorizontal_->setValue(0);
    imageVertical_->setValue(0);
    // A cleared image comes back with alpha 125 rather than 0.
    imageAlpha_->setValue(kClearedImageAlpha);
}

void EffectDialog::ResetEffects()
{
    brightness_->setValue(kNeutralBrightness);
    contrast_->setValue(kNeutralContrast);
    saturation_->setValue(kNeutralSaturation);
    exposure_->setValue(kNeutralExposure);
    processText_->setChecked(false);
    processImage_->setChecked(false);
}

void EffectDialog::FileOpened(std::int64_t duration, int width, int height, int& screenWidth,
                              int& screenHeight)
{
    DisplaySurface& surface = Surface();
    // The player learns the area it fits pictures into.
    screenWidth = surface.AreaWidth();
    screenHeight = surface.AreaHeight();
    duration_ = duration;
    // A size of 0 or less is kept as 0, which Commit treats as not yet known.
    frameWidth_ = width > 0 ? width : 0;
    frameHeight_ = height > 0 ? height : 0;
    length_->setText("Duration:    " + PreviewTimeText(duration));
    position_->setText("0.0");
    // One seek bar step per pixel of its width, at least 1.
    seekBar_->setMaximum(std::max(1, seekBar_->width()));
    seekBar_->SetSelection(0, 0);
    // Without a duration the thumb is hidden.
    seekBar_->SetThumbVisible(duration > 0);
    seekBar_->setEnabled(true);
    seekBar_->setValue(0);
    // The positions are frame pixels: now that the frame's size is known they can be placed.
    ValuesChanged();
}

void EffectDialog::StateChanged(PlayState state)
{
    // Only the end of playback is handled; other states change nothing here.
    if (state != PlayState::End)
        return;
    seekBar_->setValue(0);
    player_.Seek(kSeekAny, false, 0);
    player_.Pause();
    // Rewound to 0 and paused; with playing_ false, later edits redraw the held picture through
    // DrawPausedPicture.
    playing_ = false;
    play_->setEnabled(true);
    pause_->setEnabled(false);
    seekBar_->SetSelection(0, 0);
    seekBar_->setEnabled(false);
}

// Every value on screen goes to the job. Positions are placed on the source's frame from the sliders,
// so a slider moved while the preview was paused is stored where it now points.
void EffectDialog::Commit()
{
    if (row_) {
        JobRecord& job = row_->Record();
        const FrameEdits edits = Edits();
        // Pixel positions are written only once the frame's size is known; otherwise the job keeps
        // its pixel positions, while the slider percentages below are always stored.
        const bool sized = frameWidth_ > 0 && frameHeight_ > 0;
        job.Edits.Effects = edits.Effects;
        job.Edits.Text.Text = edits.Text.Text;
        job.Edits.Text.Font = edits.Text.Font;
        job.Edits.Image.File = edits.Image.File;
        job.Edits.Image.Alpha = edits.Image.Alpha;
        job.Edits.Image.TransparentStyle = edits.Image.TransparentStyle;
        if (sized) {
            job.Edits.Text.X = edits.Text.X;
            job.Edits.Text.Y = edits.Text.Y;
            job.Edits.Image.X = edits.Image.X;
            job.Edits.Image.Y = edits.Image.Y;
        }
        job.TextHorzPos = textHorizontal_->value();
        job.TextVertPos = textVertical_->value();
        job.ImageHorzPos = imageHorizontal_->value();
        job.ImageVertPos = imageVertical_->value();
    }
    accept();
}

void EffectDialog::done(int result)
{
    // Every close goes through done, so the player stops on OK and on Cancel alike; the flag tells
    // it whether OK closed the dialog.
    player_.Stop(result == QDialog::Accepted);
    QDialog::done(result);
}

} // namespace varno::ui
