// Draws the rows of the job list: rows at odd positions in the skin's colour, the focused row filled
// and framed, the check box drawn in the first column, the source's folder shortened in the middle.
#pragma once

#include <QStyledItemDelegate>
#include <functional>

namespace varno::ui {

class JobRowDelegate : public QStyledItemDelegate
{
public:
    // `oddRowColour` gives the current skin's colour for rows 1, 3, 5, ...
    JobRowDelegate(std::function<QColor()> oddRowColour, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    static constexpr int kCheckBoxWidth = 16;

private:
    std::function<QColor()> oddRowColour_;
};

} // namespace varno::ui
