#include "ui/main_window/add_files_progress.h"

#include <QProgressDialog>

namespace varno::ui {

namespace {
constexpr int kShowAfterMilliseconds = 500;
}

AddFilesProgress::AddFilesProgress(QWidget* window, int fileCount, std::function<void()> cancelled)
    : fileCount_(fileCount)
{
    dialog_ = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Cancel"), 0, fileCount, window);
    dialog_->setWindowTitle(QStringLiteral("Add"));
    // A modal dialog would run the window's events inside each update: files would be added while
    // another one is being added.
    dialog_->setWindowModality(Qt::NonModal);
    dialog_->setMinimumDuration(kShowAfterMilliseconds);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    QObject::connect(dialog_.get(), &QProgressDialog::canceled, dialog_.get(), std::move(cancelled));
    Show(0);
}

AddFilesProgress::~AddFilesProgress() = default;

void AddFilesProgress::Show(int position)
{
    dialog_->setLabelText(QString::fromLatin1(kAddingFilesText).arg(position + 1).arg(fileCount_));
    dialog_->setValue(position);
}

} // namespace varno::ui
