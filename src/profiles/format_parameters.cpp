/*
 * Fills the parameter combos for one profile code from the format-parameter file's section and
 * from the user's choices in the settings file's section of the same name. LoadProfileParameters
 * first fills each list combo from the format file in kListCombos order. It then sets the zoom,
 * restores the typed and picked choices, sizes every drop-down, and enables or greys the video and
 * audio groups. The lists must be filled before the choices are restored, because restoring looks
 * up and selects positions in those lists.
 */
#include "profiles/format_parameters.h"

#include "base/text_rules.h"
#include "profiles/settings_keys.h"

namespace varno {

namespace {

using namespace format_keys;

struct ListCombo
{
    ParamCombo Combo;
    std::string_view ListKey;
    // False for video size, bit rate and frame rate, so an empty value there still counts as a
    // list rather than disabling the combo.
    bool EmptyMeansNull;
};

// The order the lists are read in.
constexpr ListCombo kListCombos[] = {
    {ParamCombo::VideoSize, kVideoSize, false},
    {ParamCombo::VideoBitRate, kVideoBitRate, false},
    {ParamCombo::FrameRate, kFrameRate, false},
    {ParamCombo::VideoEncoder, kVideoEncoder, true},
    {ParamCombo::AudioBitRate, kAudioBitRate, true},
    {ParamCombo::SampleRate, kSampleRate, true},
    {ParamCombo::AudioEncoder, kAudioEncoder, true},
    {ParamCombo::Channel, kChannel, true},
    {ParamCombo::Volume, kVolume, true},
};

// A combo whose stored choice is its text, and the position key of the profile's default.
struct TypedChoice
{
    ParamCombo Combo;
    std::string_view Key;
    std::string_view PositionKey;
};

// These combos take free text: a stored value found in the list is selected, otherwise it is shown
// as typed text.
constexpr TypedChoice kTypedChoices[] = {
    {ParamCombo::VideoSize, kParaVideoSize, kIVideoSize},
    {ParamCombo::VideoBitRate, kParaVideoBitRate, kIVideoBitRate},
    {ParamCombo::SampleRate, kParaSampleRate, kISampleRate},
    {ParamCombo::AudioBitRate, kParaAudioBitRate, kIAudioBitRate},
};

struct PickedChoice
{
    ParamCombo Combo;
    std::string_view Key;
};

// These combos store only a position; the same key names the default position in the format file.
constexpr PickedChoice kPickedChoices[] = {
    {ParamCombo::FrameRate, kIFrameRate},       {ParamCombo::VideoEncoder, kIVideoEncoder},
    {ParamCombo::Channel, kIChannel},           {ParamCombo::Volume, kIVolume},
    {ParamCombo::AudioEncoder, kIAudioEncoder},
};

constexpr ParamCombo kVideoGroup[] = {ParamCombo::VideoSize, ParamCombo::VideoBitRate, ParamCombo::FrameRate,
                                      ParamCombo::VideoEncoder, ParamCombo::Zoom};
constexpr ParamCombo kAudioGroup[] = {ParamCombo::SampleRate, ParamCombo::Channel, ParamCombo::Volume,
                                      ParamCombo::AudioEncoder, ParamCombo::AudioBitRate};

// Disabled members also get grey text, and enabling clears it. Zoom is in the video group, so a
// profile without video encoders disables it even when a zoom is stored.
void EnableGroup(ParameterCombos& combos, const ParamCombo (&group)[5], bool enabled)
{
    for (ParamCombo combo : group) {
        combos[combo].Enabled = enabled;
        combos[combo].GreyText = !enabled;
    }
}

} // namespace

void FillListCombo(const IniDocument& formatFile, const std::string& section, std::string_view listKey,
                   bool emptyMeansNull, ComboState& combo)
{
    combo.Clear();
    // An absent key reads as "null", so a missing list empties and disables the combo.
    std::string value = formatFile.Value(section, listKey).value_or(std::string(kNull));
    bool isNull = value == kNull || (emptyMeansNull && value.empty());
    if (!isNull)
        combo.Items = SplitList(value);
    combo.Enabled = !isNull;
    combo.DropDownCount = static_cast<int>(combo.Items.size());
}

int ReadPosition(const IniDocument& document, const std::string& section, std::string_view key)
{
    std::optional<std::string> value = document.Value(section, key);
    // e.g. "3" gives 3, while "abc" or an absent key gives 0, so a bad position selects the first
    // item.
    return value ? ParseInteger(*value).value_or(0) : 0;
}

ProfileOutput ReadProfileOutput(const IniFile& formatFile, std::string_view code)
{
    std::string section = settings::FormatSection(code);
    IniDocument document = formatFile.LoadSection(section);
    // A missing section or key falls back to "null" and "mp4" rather than failing.
    return {document.Value(section, kFormat).value_or(std::string(kNull)),
            document.Value(section, kFileExt).value_or(std::string(kFileExtDefault))};
}

void LoadProfileParameters(const IniFile& formatFile, const IniFile& settingsFile, std::string_view code,
                           ParameterCombos& combos)
{
    const std::string section = settings::FormatSection(code);
    const IniDocument format = formatFile.LoadSection(section);
    const IniDocument stored = settingsFile.LoadSection(section);

    for (const ListCombo& list : kListCombos)
        FillListCombo(format, section, list.ListKey, list.EmptyMeansNull, combos[list.Combo]);

    ComboState& zoom = combos[ParamCombo::Zoom];
    // Without a stored zoom "full" is used, so position 0 shows by default; a stored "null" or
    // empty value disables the combo.
    std::string zoomValue = stored.Value(section, kParaZoom).value_or(std::string(kParaZoomDefault));
    if (zoomValue != kNull && !zoomValue.empty()) {
        zoom.Items = ProfileZoomItems();
        // The selection is cleared first, so a stored value outside the three, such as "center",
        // leaves nothing selected.
        zoom.Select(-1);
        for (int position = 0; position < 3; ++position) {
            if (zoomValue == kZoomValues[position])
                zoom.Select(position);
        }
    } else {
        zoom.Enabled = false;
    }

    // A choice the user never made shows the profile's default position, the value a run converts with.
    for (const TypedChoice& choice : kTypedChoices) {
        ComboState& combo = combos[choice.Combo];
        const std::optional<std::string> value = stored.Value(section, choice.Key);
        if (!value) {
            // e.g. without a stored value, iVideoSize=2 in the format file selects the third size.
            combo.Select(ReadPosition(format, section, choice.PositionKey));
            continue;
        }
        int position = combo.IndexOf(*value);
        if (position >= 0)
            combo.Select(position);
        else
            combo.SetTypedText(*value);
    }
    // The position comes from the settings file when the key is stored there, otherwise from the
    // format file's default under the same key.
    for (const PickedChoice& choice : kPickedChoices)
        combos[choice.Combo].Select(
            ReadPosition(stored.Value(section, choice.Key) ? stored : format, section, choice.Key));
    for (ComboState& combo : combos.combos)
        combo.DropDownCount = static_cast<int>(combo.Items.size());

    // Each group is usable only when the profile offers its encoder list.
    EnableGroup(combos, kVideoGroup, !combos[ParamCombo::VideoEncoder].Items.empty());
    EnableGroup(combos, kAudioGroup, !combos[ParamCombo::AudioEncoder].Items.empty());
}

} // namespace varno
