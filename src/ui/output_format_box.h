// The "Output Format:" box: the read-only name box `edt1`, the drop button `imgbtn1` and the pop-up
// catalog list `lst1`, with the rules for showing and hiding the list.
#pragma once

#include "profiles/catalog_list.h"
#include "profiles/ini_file.h"
#include "ui/catalog_popup.h"

#include <QObject>
#include <functional>

class QLineEdit;
class QToolButton;

namespace varno::ui {

class OutputFormatBox : public QObject
{
public:
    // `host` is the widget the list floats over (the main window's client area).
    OutputFormatBox(CatalogList& catalog, const IniFile& settings, QLineEdit* edt1, QToolButton* imgbtn1,
                    QWidget* host);

    CatalogPopup* List() const { return list_; }

    // Called after a profile row was pressed: the profile is stored, the list hidden.
    std::function<void(const CurrentProfile&)> onProfileChosen;

    void NameBoxClicked();
    void NameBoxDoubleClicked();
    void DropButtonClicked();
    void HideList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowList();
    void PlaceList();
    bool BelongsToBox(const QWidget* widget) const;

    CatalogList& catalog_;
    const IniFile& settings_;
    QLineEdit* nameBox_;
    QToolButton* dropButton_;
    QWidget* host_;
    CatalogPopup* list_;
    bool clickPending_ = false;
};

} // namespace varno::ui
