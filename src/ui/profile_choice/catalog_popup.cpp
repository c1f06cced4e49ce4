/*
 * Shows a CatalogList as an owner-drawn list and routes user input to it. The catalog holds the
 * rows, the current row and the collapsed state, and the widget only mirrors them. A press, toggle
 * or key that changes the rows is followed by Refresh, which rebuilds every item from the
 * catalog's rows, keeps the scroll offset, reselects the catalog's current row and then calls
 * onRowsShown. A press reaches the catalog with its x distance from the list's left edge, measured
 * against kGlyphAreaWidth to tell a glyph press from a press on the text.
 */
#include "ui/profile_choice/catalog_popup.h"

#include "ui/main_window/exception_handler.h"
#include "ui/main_window/list_colours.h"
#include "ui/profile_choice/catalog_row_delegate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace varno::ui {

CatalogPopup::CatalogPopup(CatalogList& catalog, const IniFile& settings, QWidget* parent)
    : QListWidget(parent), catalog_(catalog), settings_(settings)
{
    setObjectName("lst1");
    // The delegate is owned by the list and is given the edition so that it can pick the category
    // icons.
    setItemDelegate(new CatalogRowDelegate(catalog.CatalogEdition(), this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With tracking on the viewport as well, mouseMoveEvent arrives with no button held, so the
    // current row follows the pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, kCatalogBackground);
    setPalette(colours);
    setAutoFillBackground(true);
}

void CatalogPopup::Refresh()
{
    // The offset is read before clear() and set again after the rebuild, so toggling a category
    // does not scroll the list back to the top.
    const int scrolled = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    clear();
    for (const CatalogRow& row : catalog_.Rows()) {
        auto* item = new QListWidgetItem(QString::fromStdString(row.Text), this);
        item->setData(kIsCategoryRole, row.Info.IsCategory);
        item->setData(kCollapsedRole, row.Info.Collapsed);
        item->setData(kCodeRole, row.Info.Code);
    }
    verticalScrollBar()->setValue(scrolled);
    const int current = catalog_.ItemIndex();
    // A current index the rebuilt list does not have, including -1, leaves no row current or
    // selected.
    if (current >= 0 && current < count()) {
        setCurrentRow(current);
    } else {
        clearSelection();
        setCurrentRow(-1);
    }
    if (onRowsShown)
        onRowsShown();
}

QPoint CatalogPopup::RowCentre(int row) const
{
    const QRect rect = visualRect(model()->index(row, 0));
    return viewport()->mapToGlobal(rect.center());
}

int CatalogPopup::DistanceFromLeftEdge(const QPoint& viewportPoint) const
{
    return viewport()->mapTo(this, viewportPoint).x();
}

void CatalogPopup::Press(int row, int x)
{
    Guarded([&] {
        // storesChoice_ chooses between the catalog storing the choice in the settings and only
        // returning it.
        const std::optional<CurrentProfile> chosen =
            storesChoice_ ? catalog_.Press(row, x, settings_) : catalog_.PressWithoutStoring(row, x);
        // Refresh runs before onProfileChosen, so the list already shows the catalog's new state
        // when the owner acts on the profile.
        Refresh();
        if (chosen && onProfileChosen)
            onProfileChosen(*chosen);
    });
}

void CatalogPopup::mousePressEvent(QMouseEvent* event)
{
    // Other buttons never reach QListWidget, so they neither select a row nor start a drag.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const int row = indexAt(point).row();
    // A press below the last row gives row -1 and does nothing.
    if (row >= 0)
        Press(row, DistanceFromLeftEdge(point));
}

void CatalogPopup::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const int row = indexAt(point).row();
    if (row < 0)
        return;
    // Two quick presses on the glyph toggle twice, like two single presses.
    if (DistanceFromLeftEdge(point) < CatalogList::kGlyphAreaWidth) {
        Press(row, DistanceFromLeftEdge(point));
        return;
    }
    // A double click on the text toggles a category, and the list is rebuilt only when
    // ToggleCategory returns true.
    if (catalog_.ToggleCategory(row))
        Refresh();
}

void CatalogPopup::mouseMoveEvent(QMouseEvent* event)
{
    const int row = indexAt(event->position().toPoint()).row();
    // Passing over the current row again is skipped, so hovering does not keep resetting the
    // selection.
    if (row >= 0 && row != catalog_.ItemIndex())
        MoveCurrentRow(row);
}

void CatalogPopup::mouseReleaseEvent(QMouseEvent*)
{
    // Presses do all the work; the release must not change the selection behind the catalog's back.
}

void CatalogPopup::MoveCurrentRow(int row)
{
    // The catalog is updated first because Refresh reads the current row from it.
    catalog_.SetItemIndex(row);
    setCurrentRow(row);
}

void CatalogPopup::keyPressEvent(QKeyEvent* event)
{
    const int current = catalog_.ItemIndex();
    switch (event->key()) {
    case Qt::Key_Up:
        if (current > 0)
            MoveCurrentRow(current - 1);
        return;
    case Qt::Key_Down:
        // Down stops at the last row; with no current row (-1), it moves to row 0. Up does nothing
        // in that case.
        if (current + 1 < count())
            MoveCurrentRow(current + 1);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Left and Right both toggle the category; the direction does not choose between expanding
        // and collapsing.
        if (current >= 0 && catalog_.ToggleCategory(current))
            Refresh();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter acts like a press on the row's text: it chooses a profile; on a category it toggles.
        if (current >= 0 && catalog_.Rows()[static_cast<std::size_t>(current)].Info.IsCategory) {
            if (catalog_.ToggleCategory(current))
                Refresh();
        } else if (current >= 0) {
            // An x of kGlyphAreaWidth is the first point past the glyph area, so the catalog
            // treats it as a press on the text.
            Press(current, CatalogList::kGlyphAreaWidth);
        }
        return;
    case Qt::Key_Escape:
        // Escape only hides the list; the catalog's current row stays as it is.
        hide();
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
}

} // namespace varno::ui
