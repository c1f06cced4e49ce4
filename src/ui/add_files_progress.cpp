/*
 * Shows a window-modal progress dialog while several files are added: the constructor builds it
 * only for two or more files, and Next, called before each file, updates the label and value and
 * reports whether the user has cancelled.
 */
#include "ui/add_files_progress.h"

#include <QProgressDialog>

namespace varno::ui {

namespace {
constexpr int kShowAfterMilliseconds = 500;
}

AddFilesProgress::AddFilesProgress(QWidget* window, int fileCount) : fileCount_(fileCount)
{
    // With fewer than two files no dialog exists, and Next then always returns true.
    if (fileCount < 2)
        return;
    dialog_ = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Cancel"), 0, fileCount, window);
    dialog_->setWindowTitle(QStringLiteral("Add"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(kShowAfterMilliseconds);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
}

AddFilesProgress::~AddFilesProgress() = default;

bool AddFilesProgress::Next(int position)
{
    if (!dialog_)
        return true;
    dialog_->setLabelText(QString::fromLatin1(kAddingFilesText).arg(position + 1).arg(fileCount_));
    // Once the dialog shows, setting the value lets pending events run.
    dialog_->setValue(position);
    return !dialog_->wasCanceled();
}

} // namespace varno::ui
