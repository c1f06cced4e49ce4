/*
 * Builds a modal dialog that shows, read-only, what `ReadFileInfo` reports for one source, and
 * puts the probe's whole report on the clipboard on request. The constructor lays out two labels
 * for the name and duration, then a video group and an audio group. Each group gets a
 * `QFormLayout` from `FormOf`, and `AddBox` later reaches that layout again through the group.
 * `PrepareShow` fixes the size, blanks every field, then shows the new texts. `Show` keeps a copy
 * of the texts in `shown_`, and `CopyReport` reads the report from there. `ShowFor` is
 * `PrepareShow` followed by a blocking `exec()`.
 */
#include "ui/dialogs/file_info_window.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varno::ui {

namespace {
// The name label is kept at least this many pixels wide, whatever name it holds.
constexpr int kSourceNameWidth = 270;

QLabel* NamedLabel(QWidget* parent, const char* caption, const char* name)
{
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The layout is installed on `group` because `group` is passed to its constructor. `AddBox` relies
// on this: it casts `group->layout()` to `QFormLayout`, so a group must pass through here before
// its first box is added. `AllNonFixedFieldsGrow` lets each box take the rest of its row.
QFormLayout* FormOf(QWidget* group)
{
    auto* form = new QFormLayout(group);
    form->setContentsMargins(10, 8, 10, 10);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(6);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}
} // namespace

FileInfoWindow::FileInfoWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmFileInfo");
    setWindowTitle("File infomation");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    auto* file = new QWidget(this);
    QFormLayout* fileForm = FormOf(file);
    // With no margins, the name and duration rows line up with the outer layout's margin instead
    // of being indented like the group contents.
    fileForm->setContentsMargins(0, 0, 0, 0);
    sourceName_ = NamedLabel(file, "", "lblSourceName");
    sourceName_->setMinimumWidth(kSourceNameWidth);
    fileLength_ = NamedLabel(file, "", "lblFileLength");
    fileForm->addRow(NamedLabel(file, "File Name:", "lbl1"), sourceName_);
    fileForm->addRow(NamedLabel(file, "Duration:", "lbl3"), fileLength_);
    layout->addWidget(file);

    auto* video = new QGroupBox("Video ", this);
    video->setObjectName("grpVideo");
    // The returned layout is not kept; `AddBox` finds it again through `video->layout()`.
    FormOf(video);
    format_ = AddBox(video, "Format:", "edtFormat");
    resolution_ = AddBox(video, "Resloution:", "edtResloution");
    bitRate_ = AddBox(video, "Bit Rate:", "edtBitRate");
    frameRate_ = AddBox(video, "Frame Rate:", "edtFrameRate");
    totalFrame_ = AddBox(video, "Total Frame:", "edtTotalFrame");
    layout->addWidget(video);

    auto* audio = new QGroupBox("Audio", this);
    audio->setObjectName("grpAudio");
    FormOf(audio);
    audioFormat_ = AddBox(audio, "Format:", "edtAudioForamt");
    audioBitRate_ = AddBox(audio, "Bit Rate:", "edtAudioBitRate");
    sampleRate_ = AddBox(audio, "Sample Rate:", "edtSampleRate");
    channel_ = AddBox(audio, "Channel:", "edtChannel");
    layout->addWidget(audio);
    layout->addStretch(1);
    // The captions of both groups take the widest one's room, so their boxes line up.
    int widest = 0;
    for (const QGroupBox* group : {video, audio}) {
        for (const QLabel* caption : group->findChildren<QLabel*>())
            widest = std::max(widest, caption->sizeHint().width());
    }
    // This second pass runs only once `widest` has been measured over both groups. Setting widths
    // inside the first loop would let early captions miss the width of later ones.
    for (QGroupBox* group : {video, audio}) {
        for (QLabel* caption : group->findChildren<QLabel*>())
            caption->setMinimumWidth(widest);
    }

    auto* copy = new QPushButton("Copy", this);
    copy->setObjectName("btnCopy");
    copy->setToolTip("Copies the full report of the file's container and streams.");
    // With auto-default off, Return pressed while Copy has focus still goes to Ok, the default
    // button, and closes the dialog instead of copying.
    copy->setAutoDefault(false);
    auto* ok = new QPushButton("&Ok", this);
    ok->setObjectName("btn1");
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    connect(copy, &QPushButton::clicked, this, [this] { CopyReport(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Adds one caption and one read-only box to the group's form. The box takes the tooltip colours as
// its base and text, so it reads as a display rather than an input. Its text can still be
// selected. The caption is the box's buddy.
QLineEdit* FileInfoWindow::AddBox(QWidget* group, const char* caption, const char* name)
{
    auto* box = new QLineEdit(group);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    QPalette colours = box->palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::Text, colours.color(QPalette::ToolTipText));
    box->setPalette(colours);
    auto* label = new QLabel(QString::fromLatin1(caption), group);
    label->setBuddy(box);
    static_cast<QFormLayout*>(group->layout())->addRow(label, box);
    return box;
}

void FileInfoWindow::ShowFor(const std::string& source)
{
    PrepareShow(source);
    exec();
}

// `Show` runs on blank texts before the probe is read. If `ReadFileInfo` throws, neither the
// fields nor `shown_` keep values from the previously shown file. The tooltip carries the full
// `source`, since the label shows the shortened name.
void FileInfoWindow::PrepareShow(const std::string& source)
{
    setFixedSize(kWidth, kHeight);
    Show(FileInfoTexts{});
    Show(ReadFileInfo(probe_, source));
    sourceName_->setToolTip(QString::fromStdString(source));
}

// The table pairs each widget with its text, and `qobject_cast` picks the right `setText`. Any
// widget that is not a `QLabel` is cast to `QLineEdit`, which holds for the eleven entries listed.
void FileInfoWindow::Show(const FileInfoTexts& texts)
{
    shown_ = texts;
    const std::pair<QWidget*, const std::string*> fields[] = {
        {sourceName_, &texts.SourceName},
        {fileLength_, &texts.Duration},
        {format_, &texts.Format},
        {resolution_, &texts.Resolution},
        {bitRate_, &texts.BitRate},
        {frameRate_, &texts.FrameRate},
        {totalFrame_, &texts.TotalFrame},
        {audioFormat_, &texts.AudioFormat},
        {audioBitRate_, &texts.AudioBitRate},
        {sampleRate_, &texts.SampleRate},
        {channel_, &texts.Channel},
    };
    for (const auto& [widget, text] : fields) {
        const QString shown = QString::fromStdString(*text);
        if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(shown);
        else
            static_cast<QLineEdit*>(widget)->setText(shown);
    }
}

// `Report` appears in no field. When the file did not open, it holds the probe's reason instead of
// a report.
void FileInfoWindow::CopyReport() const
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(shown_.Report));
}

} // namespace varno::ui
