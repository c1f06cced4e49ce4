/*
 * Keeps a combo's list, pick and shown text consistent. A pick sets both the index and the text
 * from the list, and typed text drops the pick. The ten-combo set starts with only the four number
 * fields typable, and with the zoom list in its wording from before a profile is loaded.
 */
#include "profiles/parameter_combos.h"

namespace varno {

void ComboState::Select(int index)
{
    // Example: with three items, Select(3) or Select(-1) leaves ItemIndex at -1 and an empty Text
    // instead of reading past the list.
    if (index >= 0 && index < static_cast<int>(Items.size())) {
        ItemIndex = index;
        Text = Items[static_cast<std::size_t>(index)];
    } else {
        ItemIndex = -1;
        Text.clear();
    }
}

void ComboState::SetTypedText(std::string text)
{
    ItemIndex = -1;
    Text = std::move(text);
}

int ComboState::IndexOf(std::string_view text) const
{
    for (std::size_t i = 0; i < Items.size(); ++i) {
        if (Items[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}

void ComboState::Clear()
{
    Items.clear();
    ItemIndex = -1;
    Text.clear();
}

ParameterCombos::ParameterCombos()
{
    for (ParamCombo typed :
         {ParamCombo::VideoSize, ParamCombo::VideoBitRate, ParamCombo::SampleRate, ParamCombo::AudioBitRate})
        (*this)[typed].Editable = true;
    (*this)[ParamCombo::Zoom].Items = DesignZoomItems();
}

const std::vector<std::string>& DesignZoomItems()
{
    static const std::vector<std::string> items{"Full screen", "Letterbox", "Pan and Scan"};
    return items;
}

const std::vector<std::string>& ProfileZoomItems()
{
    static const std::vector<std::string> items{"Full Screen", "Letter Box", "Pan and Scan"};
    return items;
}

} // namespace varno
