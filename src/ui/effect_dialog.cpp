#include "ui/effect_dialog.h"

#include "media/time_and_size_text.h"
#include "render/crop_outline.h"
#include "render/render_frame.h"
#include "ui/colour_box.h"
#include "ui/dialog_buttons.h"
#include "ui/file_info_texts.h"
#include "ui/job_list.h"
#include "ui/seek_bar.h"
#include "ui/still_picture.h"
#include "ui/video_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace varno::ui {

namespace {
constexpr int kWidth = 786;
constexpr int kHeight = 605;
constexpr int kPreviewWidth = 364;
constexpr int kPreviewHeight = 236;
constexpr int kSmallestFontSize = 7;
constexpr int kLargestFontSize = 70;
constexpr int kClearedImageAlpha = 125;
constexpr std::size_t kLongestWholeTitle = 55;
constexpr std::size_t kKeptTitleCharacters = 50;

template <class Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QSlider* Slider(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* slider = Named(new QSlider(Qt::Horizontal, parent), name);
    slider->setRange(minimum, maximum);
    return slider;
}

// A slider with its read-only value beside it (and "%" for a position).
QSlider* SliderRow(QGridLayout* grid, int row, const char* caption, const char* sliderName,
                   const char* editName, int maximum, bool percent)
{
    QWidget* parent = grid->parentWidget();
    grid->addWidget(new QLabel(QString::fromLatin1(caption), parent), row, 0);
    QSlider* slider = Slider(parent, sliderName, 0, maximum);
    grid->addWidget(slider, row, 1);
    auto* value = Named(new QLineEdit("0", parent), editName);
    value->setReadOnly(true);
    value->setFixedWidth(40);
    grid->addWidget(value, row, 2);
    if (percent)
        grid->addWidget(new QLabel("%", parent), row, 3);
    QObject::connect(slider, &QSlider::valueChanged, value,
                     [value](int position) { value->setText(QString::number(position)); });
    return slider;
}

// An effect's slider with its spin edit, each following the other.
QSlider* EffectRow(QGridLayout* grid, int row, const char* caption, const char* sliderName,
                   const char* spinName, int minimum, int maximum)
{
    QWidget* parent = grid->parentWidget();
    grid->addWidget(new QLabel(QString::fromLatin1(caption), parent), row, 0);
    QSlider* slider = Slider(parent, sliderName, minimum, maximum);
    grid->addWidget(slider, row, 1);
    auto* spin = Named(new QSpinBox(parent), spinName);
    spin->setRange(minimum, maximum);
    // Arrows only: a typed value could be half-written when the preview reads it.
    spin->findChild<QLineEdit*>()->setReadOnly(true);
    grid->addWidget(spin, row, 2);
    QObject::connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
    QObject::connect(spin, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    return slider;
}

QToolButton* PlayerButton(const char* name, const char* hint, QStyle::StandardPixmap icon, QWidget* parent)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setToolTip(QString::fromLatin1(hint));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    return button;
}

// The frame pixel at `percent` of `size`, as the run places a layer.
int PercentOf(int size, int percent)
{
    return static_cast<int>(size * (percent / 100.0));
}

QString TimeText(std::int64_t microseconds)
{
    return QString::fromStdString(FormatTimestamp(microseconds < 0 ? 0 : microseconds));
}

// The file dialog's filter: every picture format Qt reads.
QString ImageFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << "*." + QString::fromLatin1(format);
    return "Image files (" + patterns.join(' ') + ")";
}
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

    player_.SetHook(true);
    player_.SetOnHook([this](Player&, Bitmap& picture, std::int64_t) { DrawLayers(picture); });
    player_.SetOnFileOpen(
        [this](Player&, std::int64_t duration, int width, int height, int& screenWidth, int& screenHeight) {
            FileOpened(duration, width, height, screenWidth, screenHeight);
        });
    player_.SetOnPosition(
        [this](Player&, std::int64_t pts) { position_->setText("Time:    " + TimeText(pts)); });
    player_.SetOnState([this](Player&, PlayState state) { StateChanged(state); });
    LoadLibraries();
}

EffectDialog::~EffectDialog()
{
    player_.SetOnFileOpen(nullptr);
    player_.SetOnPosition(nullptr);
    player_.SetOnState(nullptr);
    player_.Stop(true);
}

QWidget* EffectDialog::BuildTextPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    text_ = Named(new QPlainTextEdit(page), "edtFont");
    text_->setFixedSize(332, 86);
    grid->addWidget(text_, 0, 0, 1, 4);
    grid->addWidget(new QLabel("Font:", page), 1, 0);
    font_ = Named(new QFontComboBox(page), "suiFontCmb");
    grid->addWidget(font_, 1, 1, 1, 3);
    grid->addWidget(new QLabel("Font Size:", page), 2, 0);
    fontSize_ = Named(new QComboBox(page), "suiFontSizeCmb");
    grid->addWidget(fontSize_, 2, 1, 1, 3);
    grid->addWidget(new QLabel("Font Color:", page), 3, 0);
    colour_ = Named(new ColourBox(page), "suiColorBoxcmb");
    grid->addWidget(colour_, 3, 1, 1, 3);
    grid->addWidget(new QLabel("Font Style:", page), 4, 0);
    auto* styles = new QGridLayout;
    bold_ = Named(new QCheckBox("Bold", page), "suiChkBold");
    italic_ = Named(new QCheckBox("Italic", page), "suiChkItalic");
    underline_ = Named(new QCheckBox("Underline", page), "suiChkUnderline");
    strikeOut_ = Named(new QCheckBox("StrikeOut", page), "suiChkStrikeOut");
    int styleIndex = 0;
    for (QCheckBox* style : {bold_, italic_, underline_, strikeOut_}) {
        styles->addWidget(style, styleIndex / 2, styleIndex % 2);
        ++styleIndex;
        connect(style, &QCheckBox::toggled, this, [this] {
            ShowTextFont();
            ValuesChanged();
        });
    }
    grid->addLayout(styles, 4, 1, 1, 3);
    textHorizontal_ = SliderRow(grid, 5, "Horizontal Position:", "trcTextHoriz", "edtTextHoriz", 100, true);
    textVertical_ = SliderRow(grid, 6, "Vertical Position:", "trcTextVert", "edtTextVert", 100, true);
    QPushButton* clear = NamedButton(page, "Clear Text", "btnClearText");
    grid->addWidget(clear, 7, 0);
    grid->setRowStretch(8, 1);

    connect(text_, &QPlainTextEdit::textChanged, this, [this] { TextChanged(); });
    connect(font_, &QFontComboBox::currentFontChanged, this, [this] {
        ShowTextFont();
        ValuesChanged();
    });
    connect(fontSize_, &QComboBox::currentIndexChanged, this, [this] {
        ShowTextFont();
        ValuesChanged();
    });
    connect(colour_, &QComboBox::currentIndexChanged, this, [this] {
        ShowTextFont();
        ValuesChanged();
    });
    for (QSlider* slider : {textHorizontal_, textVertical_})
        connect(slider, &QSlider::valueChanged, this, [this] { ValuesChanged(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearText(); });
    return page;
}

QWidget* EffectDialog::BuildImagePage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel("Image:", page), 0, 0);
    imagePath_ = Named(new QLineEdit(page), "edtAddImage");
    imagePath_->setReadOnly(true);
    grid->addWidget(imagePath_, 0, 1, 1, 2);
    QPushButton* browse = NamedButton(page, "&Brows", "btnBrows");
    grid->addWidget(browse, 0, 3);
    imageHorizontal_ =
        SliderRow(grid, 1, "Horizontal Position:", "trcImageHoriz", "edtImageHoriz", 100, true);
    imageVertical_ = SliderRow(grid, 2, "Vertical Position:", "trcImageVert", "edtImageVert", 100, true);
    imageAlpha_ = SliderRow(grid, 3, "Transparency:", "trcImageAlpha", "edtImageAlpha", 255, false);
    blendWeighted_ = Named(new QRadioButton("Transparent style 1", page), "rbTransparent1");
    blendMultiply_ = Named(new QRadioButton("Transparent style 2", page), "rbTransparent2");
    blendWeighted_->setChecked(true);
    grid->addWidget(blendWeighted_, 4, 1, 1, 3);
    grid->addWidget(blendMultiply_, 5, 1, 1, 3);
    QPushButton* clear = NamedButton(page, "Clear Image", "btnClearImage");
    grid->addWidget(clear, 6, 0);
    grid->setRowStretch(7, 1);

    connect(imagePath_, &QLineEdit::textChanged, this, [this] {
        ImagePathChanged();
        ValuesChanged();
    });
    for (QSlider* slider : {imageHorizontal_, imageVertical_, imageAlpha_})
        connect(slider, &QSlider::valueChanged, this, [this] { ValuesChanged(); });
    connect(blendWeighted_, &QRadioButton::toggled, this, [this] { ValuesChanged(); });
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearImage(); });
    return page;
}

QWidget* EffectDialog::BuildEffectPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    brightness_ = EffectRow(grid, 0, "Brightness:", "trcBrightness", "spedtBrightness", 0, 512);
    contrast_ = EffectRow(grid, 1, "Contrast:", "trcContrast", "spedtContrast", -100, 100);
    saturation_ = EffectRow(grid, 2, "Saturation:", "trcSaturation", "spedtSaturation", 0, 512);
    exposure_ = EffectRow(grid, 3, "Exposure:", "trcExposure", "spedtExposure", -255, 512);
    processText_ = Named(new QCheckBox("Process  Added Text", page), "chkProcessText");
    processImage_ = Named(new QCheckBox("Process  Added Image", page), "chkProcessImage");
    grid->addWidget(processText_, 4, 0, 1, 3);
    grid->addWidget(processImage_, 5, 0, 1, 3);
    QPushButton* reset = NamedButton(page, "Reset", "btnReset");
    grid->addWidget(reset, 6, 0);
    grid->setRowStretch(7, 1);
    for (QSlider* slider : {brightness_, contrast_, saturation_, exposure_})
        connect(slider, &QSlider::valueChanged, this, [this] { ValuesChanged(); });
    for (QCheckBox* box : {processText_, processImage_})
        connect(box, &QCheckBox::toggled, this, [this] { ValuesChanged(); });
    connect(reset, &QPushButton::clicked, this, [this] { ResetEffects(); });
    return page;
}

QWidget* EffectDialog::BuildPreview()
{
    auto* group = Named(new QGroupBox("Source Preview", this), "grpPreview");
    auto* column = new QVBoxLayout(group);
    preview_ = Named(new VideoPanel(group), "imgPreview");
    preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
    column->addWidget(preview_);
    auto* controls = new QHBoxLayout;
    play_ = PlayerButton("spdBtnPlay", "play", QStyle::SP_MediaPlay, group);
    pause_ = PlayerButton("spdBtnPause", "pause", QStyle::SP_MediaPause, group);
    seekBar_ = Named(new SeekBar(group), "trcPreview");
    seekBar_->setFixedWidth(305);
    controls->addWidget(play_);
    controls->addWidget(pause_);
    controls->addWidget(seekBar_);
    column->addLayout(controls);
    auto* times = new QHBoxLayout;
    position_ = Named(new QLabel(group), "lblPTS");
    length_ = Named(new QLabel(group), "lblLength");
    times->addWidget(position_);
    times->addWidget(length_);
    times->addStretch(1);
    column->addLayout(times);
    error_ = Named(new QLabel(group), "lblError");
    error_->setWordWrap(true);
    error_->setStyleSheet("color: #b00000");
    error_->hide();
    column->addWidget(error_);
    column->addStretch(1);

    connect(play_, &QToolButton::clicked, this, [this] {
        player_.Resume();
        playing_ = true;
        play_->setEnabled(false);
        pause_->setEnabled(true);
        seekBar_->setEnabled(true);
    });
    connect(pause_, &QToolButton::clicked, this, [this] {
        player_.Pause();
        playing_ = false;
        pause_->setEnabled(false);
        play_->setEnabled(true);
    });
    seekBar_->onReleased = [this](int value) {
        if (seekBar_->maximum() > 0)
            player_.Seek(
                0, false,
                static_cast<std::int64_t>(static_cast<double>(value) / seekBar_->maximum() * duration_));
    };
    return group;
}

bool EffectDialog::LoadLibraries()
{
    return player_.LibrariesLoaded() || player_.LoadLibraries(services_.ExecutableFolder + "LibAV");
}

DisplaySurface& EffectDialog::Surface()
{
    return services_.Surface ? *services_.Surface : *preview_;
}

void EffectDialog::OpenFor(QTreeWidget& jobs)
{
    setFixedSize(kWidth, kHeight);
    if (!jobs.currentItem() && jobs.topLevelItemCount() > 0) {
        jobs.setCurrentItem(jobs.topLevelItem(0));
        jobs.topLevelItem(0)->setSelected(true);
        jobs.setFocus();
    }
    auto* row = dynamic_cast<JobRow*>(jobs.currentItem());
    if (!row || !row->isSelected())
        return;
    row_ = row;
    const JobRecord& job = row->Record();
    ShowJob(job);
    setWindowTitle(QString::fromStdString(
        "Water Mark  " + ShortSourceName(job.SourceFile, kLongestWholeTitle, kKeptTitleCharacters)));
    open();
    if (!LoadLibraries())
        return;
    if (!player_.Open(job.SourceFile, &Surface(), false)) {
        error_->setText(QString::fromStdString(player_.LastErrMsg()));
        error_->show();
        return;
    }
    playing_ = true;
    play_->setEnabled(false);
    pause_->setEnabled(true);
}

void EffectDialog::ShowJob(const JobRecord& job)
{
    const FrameEdits& edits = job.Edits;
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
    for (int size = kSmallestFontSize; size <= kLargestFontSize; ++size)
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
        text_->clear();
        font_->setCurrentIndex(0);
        fontSize_->setCurrentIndex(0);
        colour_->setCurrentIndex(0);
    }
    imagePath_->setText(QString::fromStdString(edits.Image.File));
    {
        std::lock_guard lock(layersMutex_);
        crop_ = edits.Crop;
    }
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
    font.Size = size > 0 ? size : kSmallestFontSize;
    font.Color = colour_->Colour();
    font.Style = (bold_->isChecked() ? StyleBits(FontStyle::Bold) : 0u) |
                 (italic_->isChecked() ? StyleBits(FontStyle::Italic) : 0u) |
                 (underline_->isChecked() ? StyleBits(FontStyle::Underline) : 0u) |
                 (strikeOut_->isChecked() ? StyleBits(FontStyle::StrikeOut) : 0u);
    edits.Text.X = PercentOf(frameWidth_, textHorizontal_->value());
    edits.Text.Y = PercentOf(frameHeight_, textVertical_->value());
    edits.Image.File = imagePath_->text().toStdString();
    edits.Image.X = PercentOf(frameWidth_, imageHorizontal_->value());
    edits.Image.Y = PercentOf(frameHeight_, imageVertical_->value());
    edits.Image.Alpha = imageAlpha_->value();
    edits.Image.TransparentStyle = blendWeighted_->isChecked() ? 1 : 2;
    std::lock_guard lock(layersMutex_);
    edits.Crop = crop_;
    return edits;
}

void EffectDialog::ValuesChanged()
{
    const FrameEdits edits = Edits();
    {
        std::lock_guard lock(layersMutex_);
        layers_ = edits;
    }
    if (!playing_)
        DrawPausedPicture();
}

// With the player paused no picture comes: the one shown is drawn again from its clean copy.
void EffectDialog::DrawPausedPicture()
{
    Bitmap picture;
    CopySourcePicture(picture);
    if (picture.Width() <= 0)
        return;
    DrawLayersOn(picture);
    DisplaySurface& surface = Surface();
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
        sourcePicture_.CopyFrom(picture);
    }
    DrawLayersOn(picture);
}

void EffectDialog::DrawLayersOn(Bitmap& picture) const
{
    FrameEdits edits;
    {
        std::lock_guard lock(layersMutex_);
        edits = layers_;
    }
    RenderFrame(picture, edits);
    DrawCropOutline(picture, edits.Crop, CropOutlineVariant::EffectPreview);
}

void EffectDialog::TextChanged()
{
    const bool hasText = !text_->toPlainText().isEmpty();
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
    font.setPointSize(size > 0 ? size : kSmallestFontSize);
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

void EffectDialog::Browse()
{
    const std::string path =
        services_.ChooseImage
            ? services_.ChooseImage()
            : QFileDialog::getOpenFileName(this, QString(), QString(), ImageFilter()).toStdString();
    if (!path.empty())
        imagePath_->setText(QString::fromStdString(path));
}

void EffectDialog::FileOpened(std::int64_t duration, int width, int height, int& screenWidth,
                              int& screenHeight)
{
    DisplaySurface& surface = Surface();
    screenWidth = surface.AreaWidth();
    screenHeight = surface.AreaHeight();
    duration_ = duration;
    frameWidth_ = width > 0 ? width : 0;
    frameHeight_ = height > 0 ? height : 0;
    length_->setText("Duration:    " + TimeText(duration));
    position_->setText("0.0");
    seekBar_->setMaximum(std::max(1, seekBar_->width()));
    seekBar_->SetSelection(0, 0);
    seekBar_->SetThumbVisible(duration > 0);
    seekBar_->setEnabled(true);
    seekBar_->setValue(0);
    // The positions are frame pixels: now that the frame's size is known they can be placed.
    ValuesChanged();
}

void EffectDialog::StateChanged(PlayState state)
{
    if (state != PlayState::End)
        return;
    seekBar_->setValue(0);
    player_.Seek(kSeekAny, false, 0);
    player_.Pause();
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
    player_.Stop(result == QDialog::Accepted);
    QDialog::done(result);
}

} // namespace varno::ui
