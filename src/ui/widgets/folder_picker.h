// `FolderPicker` ("Brows"): the modal folder tree in which the user picks an output folder.
#pragma once

#include "devices/prompter.h"

#include <QDialog>
#include <functional>
#include <string>

class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace varno::ui {

class FolderPicker : public QDialog
{
public:
    using DiscCheck = std::function<bool(const std::string& folder)>;

    // `isOnDisc` tells folders that cannot take output (optical discs) from the others.
    FolderPicker(Prompter& prompter, DiscCheck isOnDisc, QWidget* parent);

    // Shows the window modally, starting at `current` (the folder its caller's field holds); returns the
    // chosen folder, or an empty text when the user cancelled.
    std::string ChooseFolder(const std::string& current);
    const std::string& ChosenFolder() const { return chosenFolder_; }

    // The steps of showing it, and its buttons, for callers that drive it themselves.
    void PrepareShow(const std::string& current);
    void SelectFolder(const QString& path);
    void OkClicked();
    void CancelClicked();

    QTreeView* Tree() const { return tree_; }
    QPushButton* OkButton() const { return okButton_; }

    // Where a show starts: `current` when it is a folder; otherwise the nearest folder above it that
    // is there (a folder not made yet), and the user's home folder when there is none but "/".
    static QString StartFolder(const std::string& current);

private:
    void ApplySelectionRule();
    std::string SelectedPath() const;

    Prompter& prompter_;
    DiscCheck isOnDisc_;
    QFileSystemModel* model_;
    QTreeView* tree_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    std::string chosenFolder_;
};

} // namespace varno::ui
