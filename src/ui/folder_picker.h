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

    // Shows the window modally, starting at the user's home folder; returns the chosen folder, or an
    // empty text when the user cancelled.
    std::string ChooseFolder();
    const std::string& ChosenFolder() const { return chosenFolder_; }

    // The steps of showing it, and its buttons, for callers that drive it themselves.
    void PrepareShow();
    void SelectFolder(const QString& path);
    void OkClicked();
    void CancelClicked();

    QTreeView* Tree() const { return tree_; }
    QPushButton* OkButton() const { return okButton_; }

    static QString StartFolder();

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
