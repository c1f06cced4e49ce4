// A drop-down list of the sixteen standard colours, each shown with its swatch and name.
#pragma once

#include <QComboBox>
#include <cstdint>

namespace varno::ui {

class ColourBox : public QComboBox
{
public:
    explicit ColourBox(QWidget* parent = nullptr);

    // 0xRRGGBB of the chosen colour (black when none is chosen).
    std::uint32_t Colour() const;
    // Chooses `colour`; one not in the list is added at its end, named by its hex value.
    void SetColour(std::uint32_t colour);
};

} // namespace varno::ui
