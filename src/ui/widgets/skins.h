// The seven built-in skins: names, order and the colours the windows draw with.
#pragma once

#include <QColor>
#include <QString>
#include <array>

namespace varno::ui {

inline constexpr int kSkinCount = 7;

struct Skin
{
    const char* Name;
    QColor OddRowColour; // job list rows at odd positions
    QColor Face;         // window background
    QColor Accent;       // titles, highlights
    QColor Frame;        // borders
};

// "Default", "Gray", "Orange", "Purple", "Red", "Green", "Light blue", by index.
const std::array<Skin, kSkinCount>& Skins();
bool IsSkinIndex(int index);

// The style sheet that draws the skin.
QString SkinStyleSheet(int index);
// Applies the skin to every window of the application; an index out of range changes nothing.
void ApplySkin(int index);

} // namespace varno::ui
