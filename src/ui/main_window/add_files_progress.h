// Adding files takes a while, the probe of each file being the slow part: once it takes longer than a
// moment, a dialog shows how far it has got and offers to stop. The dialog does not block the window,
// which goes on answering while the files are read on a thread of their own.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace varno::ui {

inline constexpr const char* kAddingFilesText = "Adding file %1 of %2...";

class AddFilesProgress
{
public:
    // `cancelled` runs when the user asks to stop adding: Cancel, Escape or closing the dialog.
    AddFilesProgress(QWidget* window, int fileCount, std::function<void()> cancelled);
    ~AddFilesProgress();
    AddFilesProgress(const AddFilesProgress&) = delete;
    AddFilesProgress& operator=(const AddFilesProgress&) = delete;

    // The file at `position` (from 0) is being added.
    void Show(int position);

private:
    std::unique_ptr<QProgressDialog> dialog_;
    int fileCount_ = 0;
};

} // namespace varno::ui
