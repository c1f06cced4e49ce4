// Draws a row of the catalog list: categories bold with their glyph and icon, profiles in navy.
#pragma once

#include "profiles/edition.h"

#include <QStyledItemDelegate>

namespace varno::ui {

// Item data roles carrying a row's `CatalogItem`.
enum CatalogRole
{
    kIsCategoryRole = Qt::UserRole,
    kCollapsedRole,
    kCodeRole
};

class CatalogRowDelegate : public QStyledItemDelegate
{
public:
    static constexpr int kRowHeight = 20;

    CatalogRowDelegate(Edition edition, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Edition edition_;
};

} // namespace varno::ui
