// Draws the items of the parameter and output-format combos: the current item on a framed blue
// fill, the others on white, one line cut with an ellipsis.
#pragma once

#include <QStyledItemDelegate>

namespace varno::ui {

class ComboItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Fills `rect` as the current item (fill inset by 2, frame inset by 1).
void PaintCurrentItem(QPainter& painter, const QRect& rect);

} // namespace varno::ui
