#include "ui/profile_choice/parameter_panel.h"

#include "ui/main_window/exception_handler.h"
#include "ui/widgets/combo_item_delegate.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <span>

namespace varno::ui {

namespace {
struct ComboDesign
{
    ParamCombo Combo;
    const char* Name;
    const char* Caption;
    int Row;
    int Column;
    // A combo alone on its row may take the whole row, so a long choice does not widen its column.
    bool WholeRow = false;
};

constexpr int kComboMinimumWidth = 70;
// Room the field's own margins and cursor take beside the text.
constexpr int kFieldMargin = 6;

// The longer captions share the first column, so the two columns of fields have room for the
// longest choices ("msmpeg4v2", "Pan and Scan", "stereo 2 channels").
constexpr ComboDesign kVideoCombos[] = {
    {ParamCombo::VideoSize, "cmbVideoSize", "Frame Size:", 0, 0},
    {ParamCombo::VideoEncoder, "cmbVideoEncoder", "Encoder:", 0, 1},
    {ParamCombo::VideoBitRate, "cmbVideoBitRate", "BitRate (Kbps):", 1, 0},
    {ParamCombo::Zoom, "cmbZoom", "Zoom:", 1, 1},
    {ParamCombo::FrameRate, "cmbFrameRate", "FrameRate (Fps):", 2, 0},
};

constexpr ComboDesign kAudioCombos[] = {
    {ParamCombo::SampleRate, "cmbSamplerate", "SampleRate (Hz):", 0, 0},
    {ParamCombo::AudioEncoder, "cmbAudioEncoder", "Encoder:", 0, 1},
    {ParamCombo::Channel, "cmbChannel", "Channel:", 1, 0, true},
    {ParamCombo::AudioBitRate, "cmbAudioBitRate", "BitRate (Kbps):", 2, 0},
    {ParamCombo::Volume, "cmbVolume", "Volume:", 2, 1},
};

QStringList ToQStringList(const std::vector<std::string>& items)
{
    QStringList list;
    for (const std::string& item : items)
        list << QString::fromStdString(item);
    return list;
}

// The character a key press puts into the field; 0 for keys that put none (arrows, Delete, shortcuts).
char TypedCharacter(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Backspace)
        return kBackspaceKey;
    const QString text = key.text();
    if (text.size() != 1 || text[0] < QChar(' ') || text[0] == QChar(0x7F))
        return 0;
    // Any other character is refused by the filters as a non-digit; '?' stands for it.
    return text[0].unicode() < 0x80 ? static_cast<char>(text[0].unicode()) : '?';
}

// The field is as wide as its longest choice needs, so no choice is cut when it is picked.
void FitLongestItem(QComboBox& combo)
{
    int widest = 0;
    for (int index = 0; index < combo.count(); ++index)
        widest = std::max(widest, combo.fontMetrics().horizontalAdvance(combo.itemText(index)));
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    const QSize needed = combo.style()->sizeFromContents(
        QStyle::CT_ComboBox, &option, QSize(widest + kFieldMargin, combo.fontMetrics().height()), &combo);
    combo.setMinimumWidth(std::max(kComboMinimumWidth, needed.width()));
}

QGroupBox* CreateGroup(const char* title, QWidget* parent)
{
    auto* group = new QGroupBox(QString::fromLatin1(title), parent);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return group;
}
} // namespace

ParameterPanel::ParameterPanel(ParameterEditor& editor, QWidget* parent, ParameterPanelLook look)
    : QWidget(parent), editor_(editor), look_(look)
{
    QBoxLayout* row = look.Groups == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                                    : static_cast<QBoxLayout*>(new QVBoxLayout(this));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    videoGroup_ = CreateGroup("Video Options", this);
    audioGroup_ = CreateGroup("Audio Options", this);
    row->addWidget(videoGroup_);
    row->addWidget(audioGroup_);

    for (const auto& [group, designs] :
         {std::pair{videoGroup_, std::span(kVideoCombos)}, std::pair{audioGroup_, std::span(kAudioCombos)}}) {
        auto* grid = static_cast<QGridLayout*>(group->layout());
        for (const ComboDesign& design : designs) {
            QComboBox* combo = CreateCombo(design.Combo);
            combo->setObjectName(QString::fromLatin1(design.Name));
            auto* caption = new QLabel(QString::fromLatin1(design.Caption), group);
            caption->setBuddy(combo);
            grid->addWidget(caption, design.Row, design.Column * 2);
            if (design.WholeRow)
                grid->addWidget(combo, design.Row, 1, 1, 3, Qt::AlignLeft);
            else
                grid->addWidget(combo, design.Row, design.Column * 2 + 1);
        }
    }
    for (std::size_t index = 0; index < kParamComboCount; ++index)
        ConnectCombo(static_cast<ParamCombo>(index));
    ShowState();
}

QComboBox* ParameterPanel::CreateCombo(ParamCombo which)
{
    auto* combo = new QComboBox(this);
    combo->setItemDelegate(new ComboItemDelegate(combo));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(4);
    combo->setMinimumWidth(kComboMinimumWidth);
    if (combos_[which].Editable) {
        combo->setEditable(true);
        // Typed values are checked and stored by the editor, never added to the list or completed.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        combo->lineEdit()->installEventFilter(this);
        combo->installEventFilter(this);
    }
    widgets_[static_cast<std::size_t>(which)] = combo;
    return combo;
}

void ParameterPanel::ConnectCombo(ParamCombo which)
{
    QComboBox* combo = Combo(which);
    connect(combo, &QComboBox::activated, this, [this, which](int index) { Picked(which, index); });
    if (combo->isEditable()) {
        connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                [this, which](const QString& text) { Typed(which, text); });
    }
}

void ParameterPanel::Load()
{
    Guarded([&] { editor_.Load(combos_); });
    ApplyZoomCaptions();
    ShowState();
}

void ParameterPanel::RestoreDefaults()
{
    Guarded([&] { editor_.RestoreDefaults(combos_); });
    ApplyZoomCaptions();
    ShowState();
}

void ParameterPanel::CommitFrameSize()
{
    Guarded([&] { editor_.VideoSizeLeft(combos_); });
    ShowState();
}

bool ParameterPanel::StoreAll()
{
    bool stored = false;
    // A conversion error of a shipped value is shown by the handler and counts as refused.
    Guarded([&] { stored = editor_.StoreAll(combos_); });
    ShowState();
    return stored;
}

void ParameterPanel::ApplyZoomCaptions()
{
    ComboState& zoom = combos_[ParamCombo::Zoom];
    if (!look_.DesignZoomCaptions || zoom.Items.empty())
        return;
    const int picked = zoom.ItemIndex;
    zoom.Items = DesignZoomItems();
    zoom.Select(picked);
}

void ParameterPanel::Picked(ParamCombo which, int index)
{
    combos_[which].Select(index);
    if (which == ParamCombo::VideoSize)
        Guarded([&] { editor_.VideoSizePicked(combos_); });
    else
        RunChangeHandler(which);
    ShowState();
}

void ParameterPanel::Typed(ParamCombo which, const QString& text)
{
    combos_[which].SetTypedText(text.toStdString());
    // The frame size is checked when the field is left; the numbers on every change.
    if (which != ParamCombo::VideoSize)
        RunChangeHandler(which);
    ShowState();
}

void ParameterPanel::RunChangeHandler(ParamCombo which)
{
    Guarded([&] {
        switch (which) {
        case ParamCombo::VideoSize:
            editor_.VideoSizeLeft(combos_);
            break;
        case ParamCombo::VideoBitRate:
            editor_.VideoBitRateChanged(combos_);
            break;
        case ParamCombo::FrameRate:
            editor_.FrameRateChanged(combos_);
            break;
        case ParamCombo::VideoEncoder:
            editor_.VideoEncoderChanged(combos_);
            break;
        case ParamCombo::Zoom:
            editor_.ZoomChanged(combos_);
            break;
        case ParamCombo::SampleRate:
            editor_.SampleRateChanged(combos_);
            break;
        case ParamCombo::AudioBitRate:
            editor_.AudioBitRateChanged(combos_);
            break;
        case ParamCombo::AudioEncoder:
            editor_.AudioEncoderChanged(combos_);
            break;
        case ParamCombo::Channel:
            editor_.ChannelChanged(combos_);
            break;
        case ParamCombo::Volume:
            editor_.VolumeChanged(combos_);
            break;
        }
    });
}

bool ParameterPanel::FilterKey(ParamCombo which, QObject* watched, QEvent* event)
{
    // The keyboard's keys go to the combo (its field hands the focus on to it), and the combo passes
    // them to the field past the field's own event filters; keys sent to the field itself come here
    // from the field. Each key arrives through exactly one of the two.
    QComboBox* combo = Combo(which);
    if (event->type() != QEvent::KeyPress || !combo || !combo->lineEdit() ||
        (watched != combo && watched != combo->lineEdit()))
        return false;
    const char key = TypedCharacter(*static_cast<QKeyEvent*>(event));
    if (key == 0)
        return false;
    bool passes = true;
    Guarded([&] {
        if (which == ParamCombo::VideoSize) {
            // The filter looks at the field as it is now, typed text included.
            combos_[which].Text = combo->currentText().toStdString();
            passes = editor_.SizeKeyFilter(combos_[which], key);
        } else {
            passes = editor_.DigitKeyFilter(key);
        }
    });
    return !passes;
}

bool ParameterPanel::eventFilter(QObject* watched, QEvent* event)
{
    for (ParamCombo which : {ParamCombo::VideoSize, ParamCombo::VideoBitRate, ParamCombo::SampleRate,
                             ParamCombo::AudioBitRate}) {
        if (FilterKey(which, watched, event))
            return true;
    }
    if (watched == Combo(ParamCombo::VideoSize) && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening the drop-down or switching to another application does not leave the field.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            CommitFrameSize();
    }
    return false;
}

void ParameterPanel::ShowState()
{
    for (std::size_t index = 0; index < kParamComboCount; ++index)
        ShowCombo(static_cast<ParamCombo>(index));
}

void ParameterPanel::ShowCombo(ParamCombo which)
{
    const ComboState& state = combos_[which];
    QComboBox* combo = Combo(which);
    const QSignalBlocker blocker(combo);
    const QSignalBlocker editBlocker(combo->lineEdit());

    const QStringList items = ToQStringList(state.Items);
    QStringList shown;
    for (int index = 0; index < combo->count(); ++index)
        shown << combo->itemText(index);
    if (shown != items) {
        combo->clear();
        combo->addItems(items);
        FitLongestItem(*combo);
    }
    combo->setMaxVisibleItems(std::max(1, state.DropDownCount));
    if (combo->currentIndex() != state.ItemIndex)
        combo->setCurrentIndex(state.ItemIndex);
    const QString text = QString::fromStdString(state.Text);
    if (combo->isEditable() && combo->currentText() != text)
        combo->setEditText(text);
    combo->setEnabled(state.Enabled);

    QPalette colours = combo->palette();
    const QColor textColour = state.GreyText ? palette().color(QPalette::Disabled, QPalette::Text)
                                             : palette().color(QPalette::Active, QPalette::Text);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
        colours.setColor(QPalette::Active, role, textColour);
        colours.setColor(QPalette::Inactive, role, textColour);
    }
    combo->setPalette(colours);
}

} // namespace varno::ui
