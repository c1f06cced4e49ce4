// `FileInfoWindow` ("File infomation"): the container, first video and first audio stream of a job's
// source as the probe reads them, with a button that copies the probe's whole report.
#pragma once

#include "probe/media_probe.h"
#include "ui/dialogs/file_info_texts.h"

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;

namespace varno::ui {

class FileInfoWindow : public QDialog
{
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 460;

    explicit FileInfoWindow(QWidget* parent);

    // Shows the window modally for `source`.
    void ShowFor(const std::string& source);
    // Size and every value read afresh, as each show does.
    void PrepareShow(const std::string& source);
    // Puts the probe's report of the shown file on the clipboard.
    void CopyReport() const;

    const FileInfoTexts& Shown() const { return shown_; }

private:
    QLineEdit* AddBox(QWidget* group, const char* caption, const char* name);
    void Show(const FileInfoTexts& texts);

    MediaProbe probe_;
    FileInfoTexts shown_;
    QLabel* sourceName_ = nullptr;
    QLabel* fileLength_ = nullptr;
    QLineEdit* format_ = nullptr;
    QLineEdit* resolution_ = nullptr;
    QLineEdit* bitRate_ = nullptr;
    QLineEdit* frameRate_ = nullptr;
    QLineEdit* totalFrame_ = nullptr;
    QLineEdit* audioFormat_ = nullptr;
    QLineEdit* audioBitRate_ = nullptr;
    QLineEdit* sampleRate_ = nullptr;
    QLineEdit* channel_ = nullptr;
};

} // namespace varno::ui
