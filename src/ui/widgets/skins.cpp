/*
 * Keeps the fixed table of seven skins and turns one of them into a style sheet for the whole
 * application. Skins() builds the table once, as a function-local static, and hands out a
 * reference to it. SkinStyleSheet takes a skin's face, accent and frame colours by index and fills
 * them into one template. ApplySkin sets the result on the application. Both go through
 * IsSkinIndex, so an index out of range gives an empty sheet or no change at all.
 */
#include "ui/widgets/skins.h"

#include <QApplication>

namespace varno::ui {

const std::array<Skin, kSkinCount>& Skins()
{
    // The position in this table is the skin's index. The colours follow the field order of Skin:
    // odd-row colour, face, accent, frame.
    static const std::array<Skin, kSkinCount> skins{{
        {"Default", QColor(0xE2E6F6), QColor(0xEEF1FA), QColor(0x3A5BA9), QColor(0x9AAAD0)},
        {"Gray", QColor(0xECECEC), QColor(0xF0F0F0), QColor(0x5E5E5E), QColor(0xB0B0B0)},
        {"Orange", QColor(0xF8F2E0), QColor(0xFBF5E8), QColor(0xC8701E), QColor(0xE3B97F)},
        {"Purple", QColor(0xF6E6F1), QColor(0xF8EEF5), QColor(0x8E4A83), QColor(0xC9A0C0)},
        {"Red", QColor(0xF7E1E1), QColor(0xFAEDED), QColor(0xB03636), QColor(0xD9A0A0)},
        {"Green", QColor(0xE2F7E1), QColor(0xEDF8ED), QColor(0x357F35), QColor(0xA0CFA0)},
        {"Light blue", QColor(0xE1F0F7), QColor(0xECF6FA), QColor(0x2A7FA8), QColor(0x9ACDE3)},
    }};
    return skins;
}

bool IsSkinIndex(int index)
{
    // The only valid indexes are 0 to 6.
    return index >= 0 && index < kSkinCount;
}

QString SkinStyleSheet(int index)
{
    if (!IsSkinIndex(index))
        return {};
    const Skin& skin = Skins()[static_cast<std::size_t>(index)];
    // QColor::name() gives the "#rrggbb" form, which a style sheet accepts.
    const QString face = skin.Face.name();
    const QString accent = skin.Accent.name();
    const QString frame = skin.Frame.name();
    // This is a vertical fade from white down to the face colour. It is substituted as %4 and used
    // for the menu bar, toolbars, buttons and headers.
    const QString gradient =
        QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 %1)").arg(face);
    // The markers are %1 face, %2 accent, %3 frame and %4 gradient. The multi-argument arg() fills
    // them all in one pass, so no substituted text is scanned again for markers.
    return QStringLiteral(R"(
QMainWindow, QDialog { background: %1; }
QMenuBar { background: %4; border-bottom: 1px solid %3; }
QMenuBar::item { padding: 3px 8px; background: transparent; }
QMenuBar::item:selected { background: %2; color: white; }
QMenu { background: white; border: 1px solid %3; }
QMenu::item { padding: 3px 24px 3px 24px; }
QMenu::item:selected { background: %2; color: white; }
QMenu::item:disabled { color: #a0a0a0; }
QMenu::separator { height: 1px; background: %3; margin: 3px 6px; }
QToolBar { background: %4; border: none; border-bottom: 1px solid %3; spacing: 2px; padding: 1px; }
QToolBar QToolButton { padding: 2px 9px; border: 1px solid transparent; border-radius: 3px; }
QToolBar QToolButton:hover { border-color: %3; background: white; }
QGroupBox { border: 1px solid %3; border-radius: 4px; margin-top: 7px; padding-top: 3px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: %2; font-weight: bold; }
QPushButton { border: 1px solid %3; border-radius: 3px; padding: 2px 10px; background: %4; }
QPushButton:hover { border-color: %2; }
QPushButton:pressed { background: %1; }
QPushButton:disabled { color: #a0a0a0; }
QHeaderView::section { background: %4; border: none; border-right: 1px solid %3; border-bottom: 1px solid %3; padding: 2px 4px; }
)")
        .arg(face, accent, frame, gradient);
}

void ApplySkin(int index)
{
    // The check keeps an out-of-range index from clearing the current style sheet with the empty
    // string that SkinStyleSheet returns.
    if (IsSkinIndex(index))
        qApp->setStyleSheet(SkinStyleSheet(index));
}

} // namespace varno::ui
