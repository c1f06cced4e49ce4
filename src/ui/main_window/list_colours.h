// Colours of the owner-drawn lists and combos.
#pragma once

#include <QColor>

namespace varno::ui {

inline const QColor kCurrentItemFill{0xB9CCEC};
inline const QColor kCurrentItemFrame{0x7AA0DA};
// Background of the catalog list and the read-only boxes beside it.
inline const QColor kCatalogBackground{0xF6F7F8};
inline const QColor kProfileNameColour{0x000080};

} // namespace varno::ui
