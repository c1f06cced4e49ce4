/*
 * Builds the watermark and effect dialog, loads one job's values into its controls and turns them
 * back into frame edits. OpenFor attaches the dialog's PreviewView to the shared preview, fills
 * the controls through ShowJob and opens the source. Control changes end in ValuesChanged, which
 * hands the preview a FrameEdits built by Edits. The preview's callbacks report frame size,
 * position, failure and end, and the frame size feeds the pixel positions Edits computes. Commit
 * copies the values into the job and closes; done and the destructor both detach the view.
 */
#include "ui/editing/effect_dialog.h"

#include "base/short_name.h"
#include "render/crop_outline.h"
#include "render/edit_ranges.h"
#include "render/layer_position.h"
#include "ui/main_window/job_list.h"
#include "ui/preview/player_controls.h"
#include "ui/preview/seek_bar.h"
#include "ui/preview/video_panel.h"
#include "ui/widgets/colour_box.h"
#include "ui/widgets/dialog_buttons.h"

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
// Fixed dialog size, applied again on each OpenFor.
constexpr int kWidth = 786;
constexpr int kHeight = 605;
// Alpha the image slider returns to when the image is cleared.
constexpr int kClearedImageAlpha = 125;
// Both lengths are passed to ShortSourceName for the window title in OpenFor.
constexpr std::size_t kLongestWholeTitle = 55;
constexpr std::size_t kKeptTitleCharacters = 50;

} // namespace

EffectDialog::EffectDialog(EffectDialogServices services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), services_(std::move(services)),
      preview_(services_.Shared)
{
    setObjectName("frmWaterMark");
    setWindowTitle("Watermark");
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    pages_ = new QTabWidget(this);
    pages_->addTab(BuildTextPage(), "Add Text");
    pages_->addTab(BuildImagePage(), "Add Image");
    pages_->addTab(BuildEffectPage(), "Effect");
    pages_->addTab(BuildBlurPage(), "Blur");
    // Tabs are added as text, image, effect, blur, so index 1 opens on the image page and the blur
    // page is index 3, which kBlurPage in the blur code must match.
    pages_->setCurrentIndex(1);
    body->addWidget(pages_, 1);
    body->addWidget(BuildPreview());
    layout->addLayout(body, 1);
    const DialogButtons buttons = AddOkCancelButtons(this, layout, "&Ok", "&Cancel");
    QPushButton* ok = buttons.Ok;
    QPushButton* cancel = buttons.Cancel;
    connect(ok, &QPushButton::clicked, this, [this] { Commit(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The blur tracker shows only on the blur page, so each tab change places or hides it.
    connect(pages_, &QTabWidget::currentChanged, this, [this] { PlaceBlurTracker(); });

    view_.Bar = seekBar_;
    // The two int references the callback receives are left unchanged; only the file itself is
    // passed on.
    view_.onOpened = [this](const PreviewFile& file, int&, int&) {
        FileOpened(file);
    };
    // The file could not be opened (at once or later): the error shows and nothing plays.
    view_.onFailed = [this](const std::string& message) {
        play_->setEnabled(false);
        pause_->setEnabled(false);
        error_->setText(QString::fromStdString(message));
        error_->show();
    };
    view_.onPosition = [this](std::int64_t pts) {
        position_->setText("Time:    " + PreviewTimeText(pts));
    };
    view_.onEnd = [this] {
        Ended();
    };
}

EffectDialog::~EffectDialog()
{
    // Detached here as well for a dialog destroyed without going through done.
    preview_.Detach(view_);
}

DisplaySurface& EffectDialog::Surface()
{
    // The panel is made by BuildPreview during construction, so it exists whenever no surface was
    // given.
    return services_.Surface ? *services_.Surface : *panel_;
}

void EffectDialog::OpenFor(QTreeWidget& jobs)
{
    setFixedSize(kWidth, kHeight);
    JobRow* row = FocusedJob(jobs);
    // With no row found, the dialog is neither attached nor shown.
    if (!row)
        return;
    row_ = row;
    // The view is attached before ShowJob, whose TextChanged ends in ValuesChanged and so sets the
    // preview's layers.
    preview_.Attach(view_);
    const JobRecord& job = row->Record();
    ShowJob(job);
    setWindowTitle(QString::fromStdString(
        "Water Mark  " + ShortSourceName(job.SourceFile, kLongestWholeTitle, kKeptTitleCharacters)));
    // The dialog is shown before the libraries load and the file opens, so a failure reported
    // through onFailed appears in it; on either failure OpenFor returns with the dialog left open.
    open();
    if (!preview_.LoadLibraries())
        return;
    preview_.SetSubtitles(PreviewSubtitles{job.Subtitles, services_.SubtitleLook});
    if (!preview_.Open(job.SourceFile, Surface(), false))
        return;
    // Playback has started, so only pause is offered.
    play_->setEnabled(false);
    pause_->setEnabled(true);
}

void EffectDialog::ShowJob(const JobRecord& job)
{
    const FrameEdits& edits = job.Edits;
    // Stored positions and alpha below zero show as zero on the sliders.
    auto atLeastZero = [](int value) {
        return value > 0 ? value : 0;
    };
    textHorizontal_->setValue(atLeastZero(job.TextHorzPos));
    textVertical_->setValue(atLeastZero(job.TextVertPos));
    imageHorizontal_->setValue(atLeastZero(job.ImageHorzPos));
    imageVertical_->setValue(atLeastZero(job.ImageVertPos));
    imageAlpha_->setValue(atLeastZero(edits.Image.Alpha));
    (edits.Image.TransparentStyle == 1 ? blendWeighted_ : blendMultiply_)->setChecked(true);
    // The list is rebuilt on every call, so opening the dialog again does not repeat the sizes.
    fontSize_->clear();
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
        // A stored size that is not in the list is typed into the combo's edit field instead.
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
        // A job without text shows the first font, size and colour.
        text_->clear();
        font_->setCurrentIndex(0);
        fontSize_->setCurrentIndex(0);
        colour_->setCurrentIndex(0);
    }
    imagePath_->setText(QString::fromStdString(edits.Image.File));
    // Crop and blurs are set before the calls below, because TextChanged ends in ValuesChanged,
    // which builds the preview's layers from them.
    crop_ = edits.Crop;
    blurs_ = edits.Blurs;
    ShowBlurList();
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
    const int size = fontSize_->currentText().toInt();
    // A size field that is empty or not a number gives 0 and falls back to the smallest size.
    font.Size = size > 0 ? size : kFontSizeRange.Least;
    font.Color = colour_->Colour();
    font.Style = (bold_->isChecked() ? StyleBits(FontStyle::Bold) : 0u) |
                 (italic_->isChecked() ? StyleBits(FontStyle::Italic) : 0u) |
                 (underline_->isChecked() ? StyleBits(FontStyle::Underline) : 0u) |
                 (strikeOut_->isChecked() ? StyleBits(FontStyle::StrikeOut) : 0u);
    // Until FileOpened reports the frame size, both sizes are 0, which is why Commit keeps these
    // pixel positions only once both are set.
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
    edits.Image.TransparentStyle = blendWeighted_->isChecked() ? 1 : 2;
    // The crop passes through unchanged so the preview can outline it.
    edits.Crop = crop_;
    edits.Blurs = blurs_;
    return edits;
}

void EffectDialog::ValuesChanged()
{
    preview_.SetLayers(PreviewLayers{Edits(), CropOutlineVariant::EffectPreview});
}

void EffectDialog::TextChanged()
{
    const bool hasText = !text_->toPlainText().isEmpty();
    EnableSliderRow(textHorizontal_, hasText);
    EnableSliderRow(textVertical_, hasText);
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
    for (QSlider* slider : {imageHorizontal_, imageVertical_, imageAlpha_})
        EnableSliderRow(slider, hasImage);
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

void EffectDialog::FileOpened(const PreviewFile& file)
{
    // Sizes and durations that are not positive are kept as 0, which the rest of the dialog reads
    // as unknown; a fileDuration_ of 0 turns off the end-of-file check in TakeBlurTimes.
    frameWidth_ = file.FrameWidth > 0 ? file.FrameWidth : 0;
    frameHeight_ = file.FrameHeight > 0 ? file.FrameHeight : 0;
    fileDuration_ = file.Duration > 0 ? file.Duration : 0;
    length_->setText("Duration:    " + PreviewLengthText(file.Duration));
    position_->setText("Time:    " + PreviewTimeText(0));
    // The positions are frame pixels: now that the frame's size is known they can be placed.
    PlaceBlurTracker();
    ValuesChanged();
}

void EffectDialog::Ended()
{
    play_->setEnabled(true);
    pause_->setEnabled(false);
    seekBar_->SetSelection(0, 0);
    seekBar_->setEnabled(false);
}

// Every value on screen goes to the job. Positions are placed on the source's frame from the sliders,
// so a slider moved while the preview was paused is stored where it now points.
void EffectDialog::Commit()
{
    // Without a row the dialog simply closes.
    if (row_) {
        JobRecord& job = row_->Record();
        const FrameEdits edits = Edits();
        const bool sized = frameWidth_ > 0 && frameHeight_ > 0;
        // Fields are copied one by one, so the job's crop stays as it was. Frame-pixel positions
        // are written only once the frame size is known; otherwise the stored ones stay, while the
        // slider values below are still saved.
        job.Edits.Effects = edits.Effects;
        job.Edits.Text.Text = edits.Text.Text;
        job.Edits.Text.Font = edits.Text.Font;
        job.Edits.Image.File = edits.Image.File;
        job.Edits.Image.Alpha = edits.Image.Alpha;
        job.Edits.Image.TransparentStyle = edits.Image.TransparentStyle;
        job.Edits.Blurs = edits.Blurs;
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
    // accept runs done, which detaches the view.
    accept();
}

void EffectDialog::done(int result)
{
    // The view leaves the shared preview on every close, after OK or Cancel.
    preview_.Detach(view_);
    QDialog::done(result);
}

} // namespace varno::ui
