// Adding many files takes a while, the probe of each file being the slow part: once it takes longer
// than a moment, a dialog shows how far it has got and offers to stop, and the window keeps answering
// between files (the dialog is modal, so nothing else reaches the window meanwhile).
#pragma once

#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace varno::ui {

inline constexpr const char* kAddingFilesText = "Adding file %1 of %2...";

class AddFilesProgress
{
public:
    AddFilesProgress(QWidget* window, int fileCount);
    ~AddFilesProgress();
    AddFilesProgress(const AddFilesProgress&) = delete;
    AddFilesProgress& operator=(const AddFilesProgress&) = delete;

    // Before the file at `position` (from 0): false once the user has asked to stop adding.
    bool Next(int position);

private:
    std::unique_ptr<QProgressDialog> dialog_;
    int fileCount_ = 0;
};

} // namespace varno::ui
