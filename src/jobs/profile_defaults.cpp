/*
 * Works out a profile's starting choices by loading its section of the format-parameter file once
 * into a DefaultPicker. For each list it takes the item at the stored default position and, for
 * some lists, turns it into the engine's value through a mapping function. The video lists are
 * read only when the profile lists some video encoder, and the audio lists only when it lists some
 * audio encoder, so a group without encoders leaves all of its choices empty.
 */
#include "jobs/profile_defaults.h"

#include "base/text_rules.h"
#include "profiles/encoder_tables.h"
#include "profiles/format_parameters.h"
#include "profiles/settings_keys.h"

namespace varno {

namespace {

using namespace format_keys;

class DefaultPicker
{
public:
    // The section is named from the profile code and loaded once; section_ is declared before
    // format_, so it is already set when format_'s initializer reads it.
    DefaultPicker(const IniFile& formatFile, int code)
        : section_(settings::FormatSection(code)), format_(formatFile.LoadSection(section_))
    {
    }

    // The items of a list; none for "null" and for an empty value.
    std::vector<std::string> Items(std::string_view listKey) const
    {
        const std::string value = format_.Value(section_, listKey).value_or(std::string(kNull));
        return value == kNull ? std::vector<std::string>{} : SplitList(value);
    }

    // The item at the list's default position; nothing when the position is outside the list.
    std::optional<std::string> Pick(std::string_view listKey, std::string_view positionKey) const
    {
        const std::vector<std::string> items = Items(listKey);
        const int position = ReadPosition(format_, section_, positionKey);
        // A negative position, or one past the end such as position 3 in a list of 3 items, gives
        // nothing instead of an out-of-range read.
        if (position < 0 || position >= static_cast<int>(items.size()))
            return std::nullopt;
        return items[static_cast<std::size_t>(position)];
    }

    // The picked item in the engine's terms; nothing when it has none.
    template <typename Map>
    std::optional<std::string> Pick(std::string_view listKey, std::string_view positionKey, Map map) const
    {
        std::optional<std::string> item = Pick(listKey, positionKey);
        // When nothing is picked, the map is not called at all.
        return item ? map(*item) : std::nullopt;
    }

private:
    std::string section_;
    IniDocument format_;
};

// "100%" is stored as "256": the number before the last character, mapped.
std::optional<std::string> VolumeOfItem(const std::string& item)
{
    if (item.empty())
        return std::nullopt;
    // The last character is dropped, so "100%" parses as 100 and goes to VolumeValue; an item
    // whose remaining text is not an integer gives nothing.
    std::optional<int> percent = ParseInteger(std::string_view(item).substr(0, item.size() - 1));
    return percent ? VolumeValue(*percent) : std::nullopt;
}

} // namespace

StoredChoices DefaultChoices(const IniFile& formatFile, int code)
{
    const DefaultPicker picker(formatFile, code);
    StoredChoices choices;
    // Items is read here only to test for emptiness; each Pick below reads its list again.
    if (!picker.Items(kVideoEncoder).empty()) {
        choices.VideoEncoder = picker.Pick(kVideoEncoder, kIVideoEncoder, VideoEncoderValue);
        choices.VideoSize = picker.Pick(kVideoSize, kIVideoSize);
        choices.VideoBitRate = picker.Pick(kVideoBitRate, kIVideoBitRate);
        choices.FrameRate = picker.Pick(kFrameRate, kIFrameRate);
        // Zoom has no position key of its own: it takes the first of kZoomValues whenever the
        // profile has video encoders.
        choices.Zoom = std::string(kZoomValues[0]);
    }
    if (!picker.Items(kAudioEncoder).empty()) {
        choices.AudioEncoder = picker.Pick(kAudioEncoder, kIAudioEncoder, AudioEncoderValue);
        choices.AudioBitRate = picker.Pick(kAudioBitRate, kIAudioBitRate);
        choices.SampleRate = picker.Pick(kSampleRate, kISampleRate);
        choices.Channel = picker.Pick(kChannel, kIChannel, ChannelValue);
        choices.Volume = picker.Pick(kVolume, kIVolume, VolumeOfItem);
    }
    return choices;
}

} // namespace varno
