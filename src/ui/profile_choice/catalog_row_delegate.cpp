/*
 * Paints each catalog row from the item roles that CatalogPopup::Refresh sets. A row gets the
 * background and, when selected, PaintCurrentItem's marking; then either a category's glyph, icon
 * and bold title, or a profile's indented name. Every row has the fixed height kRowHeight, with
 * the width taken from the base delegate.
 */
#include "ui/profile_choice/catalog_row_delegate.h"

#include "ui/main_window/list_colours.h"
#include "ui/profile_choice/catalog_pictures.h"
#include "ui/widgets/combo_item_delegate.h"

#include <QPainter>

namespace varno::ui {

CatalogRowDelegate::CatalogRowDelegate(Edition edition, QObject* parent)
    : QStyledItemDelegate(parent), edition_(edition)
{
}

void CatalogRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    painter->save();
    QRect rect = option.rect;
    // Both branches fill the same background; a selected row only adds PaintCurrentItem's marking
    // on top.
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(rect, kCatalogBackground);
        PaintCurrentItem(*painter, rect);
    } else {
        painter->fillRect(rect, kCatalogBackground);
    }
    // This leaves a 3-pixel margin on each side; the offsets below count from this inner left
    // edge.
    rect.adjust(3, 0, -3, 0);

    const QString text = index.data(Qt::DisplayRole).toString();
    QFont font = option.font;
    if (index.data(kIsCategoryRole).toBool()) {
        const QPixmap glyph = ExpandGlyph(index.data(kCollapsedRole).toBool());
        // The glyph sits at 1 and the 20-pixel icon at 20, each centred vertically. The title
        // starts at 45, and a profile's name at 25, just right of where a category's icon begins.
        painter->drawPixmap(rect.left() + 1, rect.top() + (rect.height() - glyph.height()) / 2, glyph);
        // The row's code is passed as the category's index into the edition's catalog.
        const QPixmap icon = CategoryIcon(edition_, index.data(kCodeRole).toInt());
        painter->drawPixmap(rect.left() + 20, rect.top() + (rect.height() - icon.height()) / 2, icon);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(Qt::black);
        painter->drawText(rect.adjusted(45, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          text);
    } else {
        painter->setFont(font);
        painter->setPen(kProfileNameColour);
        painter->drawText(rect.adjusted(25, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          text);
    }
    // Restoring undoes the font, the pen and any painter state that PaintCurrentItem set, so the
    // next row starts from the view's own state.
    painter->restore();
}

QSize CatalogRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
}

} // namespace varno::ui
