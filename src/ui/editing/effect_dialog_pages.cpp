// The effect and watermark dialog's pages and its preview group: their controls, and what each control
// changes when it moves.
#include "render/edit_ranges.h"
#include "ui/editing/effect_dialog.h"
#include "ui/editing/rectangle_tracker.h"
#include "ui/preview/player_controls.h"
#include "ui/preview/seek_bar.h"
#include "ui/preview/video_panel.h"
#include "ui/widgets/colour_box.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/number_field.h"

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
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace varno::ui {

namespace {
// The fixed size of the preview panel in pixels.
constexpr int kPreviewWidth = 364;
constexpr int kPreviewHeight = 236;
// The slider's property that holds its number field, so that both are enabled together.
constexpr const char* kValueFieldProperty = "valueField";

// Sets the object name from a Latin-1 name and returns the same pointer with its own type, so a
// control can be created, named and stored in one expression.
template <class Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// setRange clamps the current value, so a range such as -100..100 keeps the initial 0, while a
// range starting above 0 moves the value up to its minimum.
QSlider* Slider(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* slider = Named(new QSlider(Qt::Horizontal, parent), name);
    slider->setRange(minimum, maximum);
    return slider;
}

// A slider and its number field, each following the other; the field takes typing within the slider's
// range.
NumberField* ValueField(QGridLayout* grid, int row, QSlider* slider, const char* fieldName)
{
    // The field gets the slider's own range and value before the two are connected, so setting it
    // up sends no signal to the slider.
    auto* field = new NumberField(grid->parentWidget(), fieldName, slider->minimum(), slider->maximum());
    field->setValue(slider->value());
    grid->addWidget(field, row, 2);
    // Each setValue emits valueChanged only on a real change, so an edit bounces back once and
    // stops: a drag to 40 sets the field to 40, the field's signal sets the slider to 40 again,
    // and nothing more is emitted.
    QObject::connect(slider, &QSlider::valueChanged, field, &QSpinBox::setValue);
    QObject::connect(field, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    // Stored as a QObject* property so that EnableSliderRow can reach the field from the slider
    // alone.
    slider->setProperty(kValueFieldProperty, QVariant::fromValue<QObject*>(field));
    return field;
}

// A position or weight slider with its value field beside it (and "%" for a position).
QSlider* SliderRow(QGridLayout* grid, int row, const char* caption, const char* sliderName,
                   const char* fieldName, int maximum, bool percent)
{
    // Columns: caption 0, slider 1, value field 2, "%" 3; the slider always starts at 0.
    QWidget* parent = grid->parentWidget();
    grid->addWidget(new QLabel(QString::fromLatin1(caption), parent), row, 0);
    QSlider* slider = Slider(parent, sliderName, 0, maximum);
    grid->addWidget(slider, row, 1);
    ValueField(grid, row, slider, fieldName)->setFixedWidth(60);
    if (percent)
        grid->addWidget(new QLabel("%", parent), row, 3);
    return slider;
}

// An effect's slider with its value field.
QSlider* EffectRow(QGridLayout* grid, int row, const char* caption, const char* sliderName,
                   const char* fieldName, EditRange range)
{
    // Unlike SliderRow, the range comes from an EditRange (Least to Most), and the field has no
    // fixed width and no "%".
    QWidget* parent = grid->parentWidget();
    grid->addWidget(new QLabel(QString::fromLatin1(caption), parent), row, 0);
    QSlider* slider = Slider(parent, sliderName, range.Least, range.Most);
    grid->addWidget(slider, row, 1);
    ValueField(grid, row, slider, fieldName);
    return slider;
}

// The file dialog's filter: every picture format Qt reads.
QString ImageFilter()
{
    // With the formats "png" and "jpg" this gives "Image files (*.png *.jpg)".
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << "*." + QString::fromLatin1(format);
    return "Image files (" + patterns.join(' ') + ")";
}
} // namespace

// A slider built without ValueField has no property, so the cast gives null and only the slider
// changes.
void EffectDialog::EnableSliderRow(QSlider* slider, bool enabled)
{
    slider->setEnabled(enabled);
    if (auto* field = qobject_cast<QWidget*>(slider->property(kValueFieldProperty).value<QObject*>()))
        field->setEnabled(enabled);
}

// Builds the text page. Every font control first updates the font shown by ShowTextFont and then
// reports through ValuesChanged; typing goes only to TextChanged.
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
    // Lays the four style boxes out two by two: index 0 goes to (0,0), 1 to (0,1), 2 to (1,0) and
    // 3 to (1,1).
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
    // Both position sliders run from 0 to kPositionPercentRange.Most and show "%".
    textHorizontal_ = SliderRow(grid, 5, "Horizontal Position:", "trcTextHoriz", "edtTextHoriz",
                                kPositionPercentRange.Most, true);
    textVertical_ = SliderRow(grid, 6, "Vertical Position:", "trcTextVert", "edtTextVert",
                              kPositionPercentRange.Most, true);
    QPushButton* clear = NamedButton(page, "Clear Text", "btnClearText");
    grid->addWidget(clear, 7, 0);
    // The empty stretching row below the controls keeps them packed at the top of the page.
    grid->setRowStretch(8, 1);

    // Text edits call TextChanged alone; it is the only text page control whose signal does not
    // lead to ValuesChanged here.
    connect(text_, &QPlainTextEdit::textChanged, this, [this] { TextChanged(); });
    connect(font_, &QFontComboBox::currentFontChanged, this, [this] {
        ShowTextFont();
        ValuesChanged();
    });
    connect(fontSize_, &QComboBox::currentIndexChanged, this, [this] {
        ShowTextFont();
        ValuesChanged();
    });
    // The colour box is connected through QComboBox's index signal, so choosing another colour
    // redraws the font and reports like the other font controls.
    connect(colour_, &QComboBox::currentIndexChanged, this, [this] {
        ShowTextFont();
        ValuesChanged();
    });
    for (QSlider* slider : {textHorizontal_, textVertical_})
        connect(slider, &QSlider::valueChanged, this, [this] { ValuesChanged(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearText(); });
    return page;
}

// Builds the image page. The path, the sliders and the blend style all report through
// ValuesChanged; a path change first goes through ImagePathChanged.
QWidget* EffectDialog::BuildImagePage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel("Image:", page), 0, 0);
    imagePath_ = Named(new QLineEdit(page), "edtAddImage");
    // Read-only, so the path changes only from code such as Browse(); each change fires
    // textChanged, which runs ImagePathChanged and then ValuesChanged.
    imagePath_->setReadOnly(true);
    grid->addWidget(imagePath_, 0, 1, 1, 2);
    QPushButton* browse = NamedButton(page, "&Brows", "btnBrows");
    grid->addWidget(browse, 0, 3);
    imageHorizontal_ = SliderRow(grid, 1, "Horizontal Position:", "trcImageHoriz", "edtImageHoriz",
                                 kPositionPercentRange.Most, true);
    imageVertical_ = SliderRow(grid, 2, "Vertical Position:", "trcImageVert", "edtImageVert",
                               kPositionPercentRange.Most, true);
    // Transparency runs from 0 to kImageAlphaRange.Most and has no "%".
    imageAlpha_ =
        SliderRow(grid, 3, "Transparency:", "trcImageAlpha", "edtImageAlpha", kImageAlphaRange.Most, false);
    // Both radio buttons share a parent, so Qt keeps them exclusive; style 1 is checked to start.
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
    // toggled fires on both checking and unchecking, so switching in either direction changes
    // blendWeighted_ and reaches ValuesChanged through this one connection.
    connect(blendWeighted_, &QRadioButton::toggled, this, [this] { ValuesChanged(); });
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearImage(); });
    return page;
}

// Builds the effect page: four sliders whose ranges come from the edit ranges, two boxes that
// choose whether the added text and image are processed too, and Reset, which calls ResetEffects.
QWidget* EffectDialog::BuildEffectPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    brightness_ = EffectRow(grid, 0, "Brightness:", "trcBrightness", "spedtBrightness", kBrightnessRange);
    contrast_ = EffectRow(grid, 1, "Contrast:", "trcContrast", "spedtContrast", kContrastRange);
    saturation_ = EffectRow(grid, 2, "Saturation:", "trcSaturation", "spedtSaturation", kSaturationRange);
    exposure_ = EffectRow(grid, 3, "Exposure:", "trcExposure", "spedtExposure", kExposureRange);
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

// Builds the blur page. The list chooses which area the controls show; kind, strength and times
// report through BlurControlsChanged.
QWidget* EffectDialog::BuildBlurPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    blurList_ = Named(new QListWidget(page), "lstBlurs");
    blurList_->setFixedHeight(110);
    grid->addWidget(blurList_, 0, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    QPushButton* add = NamedButton(page, "Add", "btnAddBlur");
    removeBlur_ = NamedButton(page, "Remove", "btnRemoveBlur");
    buttons->addWidget(add);
    buttons->addWidget(removeBlur_);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 0, 1, 3);
    grid->addWidget(new QLabel("Kind:", page), 2, 0);
    blurKind_ = Named(new QComboBox(page), "cmbBlurKind");
    // Item index 0 is Blur and index 1 is Pixelate.
    blurKind_->addItems({"Blur", "Pixelate"});
    grid->addWidget(blurKind_, 2, 1, 1, 2);
    blurStrength_ =
        EffectRow(grid, 3, "Strength:", "trcBlurStrength", "spedtBlurStrength", kBlurStrengthRange);
    grid->addWidget(new QLabel("From:", page), 4, 0);
    // The From and To fields report on editingFinished, that is after Return or when focus leaves,
    // not on each keystroke; an empty To field shows "the end".
    blurFrom_ = Named(new QLineEdit(page), "edtBlurFrom");
    grid->addWidget(blurFrom_, 4, 1, 1, 2);
    grid->addWidget(new QLabel("To:", page), 5, 0);
    blurTo_ = Named(new QLineEdit(page), "edtBlurTo");
    blurTo_->setPlaceholderText("the end");
    grid->addWidget(blurTo_, 5, 1, 1, 2);
    blurMessage_ = Named(new QLabel(page), "lblBlurMessage");
    blurMessage_->setWordWrap(true);
    blurMessage_->setStyleSheet("color: #b00000");
    grid->addWidget(blurMessage_, 6, 0, 1, 3);
    auto* hint = new QLabel("Drag the rectangle over the preview to place the selected area.", page);
    hint->setWordWrap(true);
    grid->addWidget(hint, 7, 0, 1, 3);
    grid->setRowStretch(8, 1);

    connect(add, &QPushButton::clicked, this, [this] { AddBlur(); });
    connect(removeBlur_, &QPushButton::clicked, this, [this] { RemoveBlur(); });
    // Selecting another row loads that area into the controls through ShowSelectedBlur.
    connect(blurList_, &QListWidget::currentRowChanged, this, [this] { ShowSelectedBlur(); });
    connect(blurKind_, &QComboBox::currentIndexChanged, this, [this] { BlurControlsChanged(); });
    connect(blurStrength_, &QSlider::valueChanged, this, [this] { BlurControlsChanged(); });
    for (QLineEdit* time : {blurFrom_, blurTo_})
        connect(time, &QLineEdit::editingFinished, this, [this] { BlurControlsChanged(); });
    return page;
}

// Builds the preview group: the video panel with the blur tracker over it, Play, Pause and the
// seek bar, the time labels and a hidden error label.
QWidget* EffectDialog::BuildPreview()
{
    auto* group = Named(new QGroupBox("Source Preview", this), "grpPreview");
    auto* column = new QVBoxLayout(group);
    panel_ = Named(new VideoPanel(group), "imgPreview");
    panel_->setFixedSize(kPreviewWidth, kPreviewHeight);
    column->addWidget(panel_);
    // A child of the panel, so its geometry and TrackRect() are in panel coordinates and a drag
    // stops at the panel's edges; it stays hidden until code shows it.
    blurTracker_ = Named(new RectangleTracker(panel_), "BlurTracker");
    blurTracker_->hide();
    // Called only after a left-button drag has changed the tracker's bounds, with the new outlined
    // rectangle in panel coordinates.
    blurTracker_->onChanged = [this](const QRect& trackRect) {
        BlurTracked(trackRect);
    };
    auto* controls = new QHBoxLayout;
    play_ = PlayerButton(group, "spdBtnPlay", "play", QStyle::SP_MediaPlay);
    pause_ = PlayerButton(group, "spdBtnPause", "pause", QStyle::SP_MediaPause);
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

    // Play also enables the seek bar; Pause below leaves it as it is.
    connect(play_, &QToolButton::clicked, this, [this] {
        preview_.Play();
        play_->setEnabled(false);
        pause_->setEnabled(true);
        seekBar_->setEnabled(true);
    });
    connect(pause_, &QToolButton::clicked, this, [this] {
        preview_.Pause();
        pause_->setEnabled(false);
        play_->setEnabled(true);
    });
    return group;
}

// Uses the ChooseImage service when one is set, or else Qt's open dialog filtered to readable
// picture formats.
void EffectDialog::Browse()
{
    const std::string path =
        services_.ChooseImage
            ? services_.ChooseImage()
            : QFileDialog::getOpenFileName(this, QString(), QString(), ImageFilter()).toStdString();
    // A cancelled choice gives an empty path and leaves the current image alone; setting a new
    // path runs ImagePathChanged and ValuesChanged through textChanged.
    if (!path.empty())
        imagePath_->setText(QString::fromStdString(path));
}

} // namespace varno::ui
