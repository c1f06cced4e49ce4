// The pop-up catalog list `lst1`: draws the catalog's rows and forwards presses, double clicks,
// pointer movement and keys to its rules.
#pragma once

#include "profiles/catalog_list.h"
#include "profiles/ini_file.h"

#include <QListWidget>
#include <functional>

namespace varno::ui {

class CatalogPopup : public QListWidget
{
public:
    CatalogPopup(CatalogList& catalog, const IniFile& settings, QWidget* parent);

    // Called with the chosen profile after a press on a profile row.
    std::function<void(const CurrentProfile&)> onProfileChosen;
    // Called after the rows were shown anew (a category expanded or collapsed).
    std::function<void()> onRowsShown;
    // Whether a chosen profile is stored at once (the main window) or only reported (the settings
    // dialog, which stores it on OK).
    void SetStoresChoice(bool stores) { storesChoice_ = stores; }

    // Shows the catalog's rows and its current row.
    void Refresh();
    // The centre of `row` in global coordinates.
    QPoint RowCentre(int row) const;
    // The horizontal distance of a point of the viewport from the list's left edge.
    int DistanceFromLeftEdge(const QPoint& viewportPoint) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Press(int row, int x);
    void MoveCurrentRow(int row);

    CatalogList& catalog_;
    const IniFile& settings_;
    bool storesChoice_ = true;
};

} // namespace varno::ui
