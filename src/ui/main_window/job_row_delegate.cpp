/*
 * Paints every cell of the job list by hand and turns a left click on the drawn box into a check
 * toggle. paint works in layers: the row's background by parity, then the selection fill, then, in
 * the source column, a box with a tick for checked rows, then the caption elided to the room left,
 * and last the selection frame. editorEvent acts only on left-button releases inside the box's
 * width in the source column, and flips the check state through the model.
 */
#include "ui/main_window/job_row_delegate.h"

#include "ui/main_window/job_columns.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace varno::ui {

namespace {
const QColor kFocusedFill{0xB9CCEC};
const QColor kFocusedFillInactive{0xE5ECF8};
const QColor kFocusedFrame{0x7AA0DA};
const QColor kFocusedFrameInactive{0x98B5E2};

// The file's name whole where it fits, with its folder shortened in the middle to the room left.
QString ShortenedPath(const QString& path, const QFontMetrics& metrics, int width)
{
    // No slash gives -1, so mid(0) yields the whole path as the name. For "/v/clips/a.mkv" the
    // name is "a.mkv", and only "/v/clips/" is squeezed in the middle into what the name leaves.
    const int slash = path.lastIndexOf('/');
    const QString name = path.mid(slash + 1);
    const int nameWidth = metrics.horizontalAdvance(name);
    // When the name alone is as wide as the cell, or wider, the folder is dropped and the name is
    // cut at its end.
    if (slash < 0 || nameWidth >= width)
        return metrics.elidedText(name, Qt::ElideRight, width);
    return metrics.elidedText(path.left(slash + 1), Qt::ElideMiddle, width - nameWidth) + name;
}
} // namespace

JobRowDelegate::JobRowDelegate(std::function<QColor()> oddRowColour, QObject* parent)
    : QStyledItemDelegate(parent), oddRowColour_(std::move(oddRowColour))
{
}

void JobRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    painter->save();
    // Picks between the two shades below: the stronger fill and frame only while the window is
    // active and the list itself has keyboard focus.
    const bool listHasFocus =
        option.state & QStyle::State_Active && option.widget && option.widget->hasFocus();
    // Selected cells are the ones drawn as the focused row.
    const bool focused = option.state & QStyle::State_Selected;
    QRect rect = option.rect;
    // The colour is asked for on every paint, so a skin change shows at the next repaint.
    const QColor background = index.row() % 2 == 1 ? oddRowColour_() : QColor(Qt::white);
    painter->fillRect(rect, background);
    // The fill and the frame sit one pixel inside the cell's left and right edges, over the plain
    // background.
    rect.adjust(1, 0, -1, 0);
    if (focused)
        painter->fillRect(rect, listHasFocus ? kFocusedFill : kFocusedFillInactive);

    QRect text = rect;
    if (index.column() == kSourceColumn) {
        painter->setPen(QPen(Qt::black, 2));
        painter->setBrush(Qt::NoBrush);
        // The box spans x from left+2 to left+14, inside the kCheckBoxWidth (16) strip the caption
        // skips.
        const QRect box(QPoint(rect.left() + 2, rect.top() + 2), QPoint(rect.left() + 14, rect.bottom() - 2));
        painter->drawRect(box);
        if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
            const QPoint tick[] = {{rect.left() + 4, rect.top() + 6},
                                   {rect.left() + 6, rect.top() + 11},
                                   {rect.left() + 11, rect.top() + 5}};
            painter->drawPolyline(tick, 3);
        }
        text.setLeft(rect.left() + kCheckBoxWidth);
    }
    text.adjust(3, 0, -3, 0);
    painter->setPen(Qt::black);
    painter->setFont(option.font);
    QString caption = index.data(Qt::DisplayRole).toString();
    if (index.column() == kSourceColumn)
        caption = ShortenedPath(caption, option.fontMetrics, text.width());
    const Qt::Alignment alignment =
        Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    painter->drawText(text, (alignment ? alignment : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(caption, Qt::ElideRight, text.width()));
    if (focused) {
        painter->setPen(listHasFocus ? kFocusedFrame : kFocusedFrameInactive);
        painter->setBrush(Qt::NoBrush);
        // Drawn after the text so it lies on top; the -1 keeps the right and bottom edges inside
        // the cell.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// A press on the drawn box toggles the row's check.
bool JobRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    // Returning false leaves every other event unhandled here.
    if (index.column() != kSourceColumn || event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // With the cell starting at x 0, presses at x 0 to 16 toggle; 17 and beyond fall on the
    // caption.
    if (mouse->button() != Qt::LeftButton || mouse->position().x() >= option.rect.left() + kCheckBoxWidth + 1)
        return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace varno::ui
