// The pictures of the catalog list: the expand and collapse glyphs and one icon per category.
#pragma once

#include "profiles/edition.h"

#include <QPixmap>

namespace varno::ui {

inline constexpr int kCatalogIconSize = 20;

// Image 0 (collapsed) or 1 (expanded) of the glyph list.
QPixmap ExpandGlyph(bool collapsed);
// The icon of category `index` in the edition's icon list.
QPixmap CategoryIcon(Edition edition, int index);

} // namespace varno::ui
