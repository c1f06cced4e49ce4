// The ten parameter combos as data: items, selection, text and enabled state. The main window and the
// output settings dialog mirror these into their widgets and report user changes back.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace varno {

enum class ParamCombo
{
    VideoSize,
    VideoBitRate,
    FrameRate,
    VideoEncoder,
    Zoom,
    SampleRate,
    AudioBitRate,
    AudioEncoder,
    Channel,
    Volume
};

inline constexpr std::size_t kParamComboCount = 10;

struct ComboState
{
    std::vector<std::string> Items;
    int ItemIndex = -1;    // the picked item, -1 when none (or the text was typed)
    std::string Text;      // what the field shows
    bool Editable = false; // accepts typed text
    bool Enabled = true;
    bool GreyText = false; // drawn in the system's grey-text colour
    int DropDownCount = 8;

    // Picks the item at `index`; an index outside the list picks nothing and empties the field.
    void Select(int index);
    // Typed text: no item is picked.
    void SetTypedText(std::string text);
    // Position of `text` among the items, or -1.
    int IndexOf(std::string_view text) const;
    void Clear();
};

struct ParameterCombos
{
    ParameterCombos();

    ComboState& operator[](ParamCombo combo) { return combos[static_cast<std::size_t>(combo)]; }
    const ComboState& operator[](ParamCombo combo) const { return combos[static_cast<std::size_t>(combo)]; }

    std::array<ComboState, kParamComboCount> combos;
};

// Zoom items before any profile is loaded, and once one is.
const std::vector<std::string>& DesignZoomItems();
const std::vector<std::string>& ProfileZoomItems();

} // namespace varno
