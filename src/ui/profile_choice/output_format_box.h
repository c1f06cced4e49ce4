// The "Output Format:" box: the read-only name box `edt1`, the drop button `imgbtn1` and the pop-up
// catalog list `lst1`, with the rules for showing and hiding the list. The main window's list opens
// upwards on the stored profile and stores a choice at once; the output settings dialog's list opens
// downwards on the dialog's own profile and only reports a choice.
#pragma once

#include "profiles/catalog_list.h"
#include "profiles/ini_file.h"
#include "ui/profile_choice/catalog_popup.h"

#include <QObject>
#include <functional>

class QLineEdit;
class QToolButton;

namespace varno::ui {

enum class FormatBoxKind
{
    MainWindow,
    SettingsDialog
};

class OutputFormatBox : public QObject
{
public:
    // `host` is the widget the list floats over (the main window's client area, the dialog).
    OutputFormatBox(CatalogList& catalog, const IniFile& settings, QLineEdit* edt1, QToolButton* imgbtn1,
                    QWidget* host, FormatBoxKind kind = FormatBoxKind::MainWindow);

    CatalogPopup* List() const { return list_; }

    // Called after a profile row was pressed: the profile is stored (main window), the list hidden.
    std::function<void(const CurrentProfile&)> onProfileChosen;
    // The settings dialog's current profile name: its row is selected when the list opens.
    std::function<std::string()> currentName;

    void NameBoxClicked();
    void NameBoxDoubleClicked();
    void DropButtonClicked();
    void HideList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowList();
    void OpenOnCurrentName();
    void PlaceList();
    bool BelongsToBox(const QWidget* widget) const;

    CatalogList& catalog_;
    const IniFile& settings_;
    QLineEdit* nameBox_;
    QToolButton* dropButton_;
    QWidget* host_;
    CatalogPopup* list_;
    FormatBoxKind kind_;
    bool clickPending_ = false;
};

} // namespace varno::ui
