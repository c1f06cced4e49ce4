/*
 * Paints combo list items by hand: a white background, the framed current-item fill for a selected
 * or focused row, and the display text on one left-aligned line, with a row height that fits the
 * font.
 */
#include "ui/widgets/combo_item_delegate.h"

#include "ui/main_window/list_colours.h"

#include <QPainter>

namespace varno::ui {

void PaintCurrentItem(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect.adjusted(2, 2, -2, -2), kCurrentItemFill);
    painter.setPen(kCurrentItemFrame);
    painter.setBrush(Qt::NoBrush);
    // drawRect covers one pixel more to the right and below than the rectangle it is given.
    painter.drawRect(rect.adjusted(1, 1, -2, -2));
}

void ComboItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    painter->save();
    const QRect rect = option.rect;
    painter->fillRect(rect, Qt::white);
    // Focus alone is enough to paint an item as current, so a focused but unselected row looks the
    // same as a selected one.
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
        PaintCurrentItem(*painter, rect);
    const QRect textRect = rect.adjusted(3, 0, -3, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->setFont(option.font);
    painter->setPen(Qt::black);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

QSize ComboItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Rows are at least the font height plus 6, which leaves room around the text for the inset
    // fill and frame.
    size.setHeight(std::max(size.height(), option.fontMetrics.height() + 6));
    return size;
}

} // namespace varno::ui
