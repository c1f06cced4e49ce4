/*
 * Turns each combo change into stored settings keys. Each handler skips a disabled combo, checks
 * the text where it has a rule, then writes a position key and, when the text maps to an engine
 * value, a value key through StoreChoice and Store. Store either gathers the pairs in held_ or
 * writes them into the profile's section with one settings_.Update call. RestoreDefaults refills
 * the lists, picks the format file's default positions, then runs StoreAll, which calls every
 * handler in a fixed order.
 */
#include "profiles/parameter_rules.h"

#include "base/text_rules.h"
#include "profiles/encoder_tables.h"
#include "profiles/format_parameters.h"
#include "profiles/frame_size_text.h"
#include "profiles/quality_choice.h"
#include "profiles/settings_keys.h"

#include <utility>
#include <vector>

namespace varno {

namespace {

using namespace format_keys;

constexpr const char* kInvalidFrameSize = "Frame Size is not a valid value!";
constexpr const char* kInvalidVideoBitRate = "Video BitRate is not a valid value!";
constexpr const char* kInvalidSampleRate = "Audio SampleRate is not a valid value!";
constexpr const char* kInvalidAudioBitRate = "Audio BitRate is not a valid value!";
constexpr std::string_view kAsSource = "as source";

bool IsDigit(char key)
{
    return key >= '0' && key <= '9';
}

} // namespace

ParameterEditor::ParameterEditor(const IniFile& settings, const IniFile& formatFile, Prompter& prompter,
                                 ChoiceWrites writes)
    : settings_(settings), formatFile_(formatFile), prompter_(prompter), writes_(writes)
{
}

// Rebuilt from code_ on every call, so after SetFormatCode every later write goes to the newly
// named profile's section.
std::string ParameterEditor::Section() const
{
    return settings::FormatSection(code_);
}

void ParameterEditor::Store(const StoredValues& values) const
{
    if (values.empty())
        return;
    const std::string section = Section();
    if (writes_ == ChoiceWrites::Held) {
        for (const auto& [key, value] : values)
            held_.SetValue(section, key, value);
        return;
    }
    // SetValue stands left of `&& ok`, so every pair is still attempted after one fails; the
    // lambda's result reports whether any failed.
    settings_.Update([&](IniDocument& document) {
        bool ok = true;
        for (const auto& [key, value] : values)
            ok = document.SetValue(section, key, value) && ok;
        return ok;
    });
}

void ParameterEditor::StoreChoice(std::string_view indexKey, int index, std::string_view valueKey,
                                  const std::optional<std::string>& value) const
{
    // The position is always written, -1 included for typed text. The value key is written only
    // when a value is present, so a nullopt from an encoder or channel mapping leaves that key as
    // it was.
    StoredValues values{{indexKey, std::to_string(index)}};
    if (value)
        values.emplace_back(valueKey, *value);
    Store(values);
}

void ParameterEditor::Load(ParameterCombos& combos) const
{
    LoadProfileParameters(formatFile_, settings_, code_, combos);
}

bool ParameterEditor::SizeKeyFilter(const ComboState& field, char key) const
{
    // Any first character passes; after that only backspace, digits and a single 'x' do, e.g. in
    // "640x" a second 'x' beeps.
    if (field.Text.empty())
        return true;
    bool hasX = field.Text.find('x') != std::string::npos;
    if (key == kBackspaceKey || IsDigit(key) || (key == 'x' && !hasX))
        return true;
    prompter_.Beep();
    return false;
}

bool ParameterEditor::DigitKeyFilter(char key) const
{
    if (key == kBackspaceKey || IsDigit(key))
        return true;
    prompter_.Show("Please enter numerical.");
    prompter_.Beep();
    return false;
}

void ParameterEditor::VideoSizePicked(ParameterCombos& combos) const
{
    const ComboState& size = combos[ParamCombo::VideoSize];
    if (!size.Enabled)
        return;
    // A pick stores the list text unchecked; the frame-size rules run when the field is left.
    StoreChoice(kIVideoSize, size.ItemIndex, kParaVideoSize, size.Text);
}

void ParameterEditor::RefuseNumber(ComboState& combo, const char* message) const
{
    prompter_.Show(message);
    // Falls back to the second item when the list has one; otherwise the refused text stays in the
    // field.
    if (combo.Items.size() > 1)
        combo.Select(1);
}

bool ParameterEditor::VideoSizeLeft(ParameterCombos& combos) const
{
    ComboState& size = combos[ParamCombo::VideoSize];
    if (!size.Enabled)
        return true;
    const std::string typed = size.Text;
    // Text that merely contains "as source" is accepted without a write; only a field that
    // SameText finds equal to it is stored, at its list position or 0.
    if (ContainsText(typed, kAsSource)) {
        // Stored as well, so that a run converts at the size the field shows: after "Default" picks
        // "as source" no pick event has stored it, and an older stored size would be used instead.
        if (SameText(typed, kAsSource)) {
            int position = size.IndexOf(typed);
            StoreChoice(kIVideoSize, position < 0 ? 0 : position, kParaVideoSize, std::string(kAsSource));
        }
        return true;
    }
    // Example: "abc" fails the parse, shows the message, falls back to item 1 and reports a
    // refusal.
    if (!ParseFrameSizeText(typed)) {
        RefuseNumber(size, kInvalidFrameSize);
        return false;
    }
    if (const std::optional<std::string> corrected = EvenFrameSizeText(typed)) {
        prompter_.Show(EvenFrameSizeMessage(*corrected), "Input Error!");
        size.SetTypedText(*corrected);
    }
    // The position is looked up with the text as typed, before any even-size correction, while the
    // stored value is the corrected field text; a size not in the list stores position 0.
    int position = size.IndexOf(typed);
    StoreChoice(kIVideoSize, position < 0 ? 0 : position, kParaVideoSize, size.Text);
    return true;
}

bool ParameterEditor::NumberChanged(ComboState& combo, std::string_view indexKey, std::string_view valueKey,
                                    const char* message, bool decimalAllowed) const
{
    if (!combo.Enabled)
        return true;
    // Accepts a whole number or the literal "as source", and a decimal only where decimalAllowed
    // is set (the audio bit rate).
    bool valid = IsInteger(combo.Text) || combo.Text == kAsSource || (decimalAllowed && IsNumber(combo.Text));
    if (!valid) {
        RefuseNumber(combo, message);
        return false;
    }
    StoreChoice(indexKey, combo.ItemIndex, valueKey, combo.Text);
    return true;
}

bool ParameterEditor::VideoBitRateChanged(ParameterCombos& combos) const
{
    // A quality choice ("High (CRF 20)") stands in the same list as the bit rates.
    const ComboState& rate = combos[ParamCombo::VideoBitRate];
    // Checked before the number rule, because a quality choice such as "High (CRF 20)" fails
    // IsInteger; a disabled combo falls through to NumberChanged, which returns true without
    // storing.
    if (rate.Enabled && QualityLevel(rate.Text)) {
        StoreChoice(kIVideoBitRate, rate.ItemIndex, kParaVideoBitRate, rate.Text);
        return true;
    }
    return NumberChanged(combos[ParamCombo::VideoBitRate], kIVideoBitRate, kParaVideoBitRate,
                         kInvalidVideoBitRate, false);
}

bool ParameterEditor::SampleRateChanged(ParameterCombos& combos) const
{
    return NumberChanged(combos[ParamCombo::SampleRate], kISampleRate, kParaSampleRate, kInvalidSampleRate,
                         false);
}

bool ParameterEditor::AudioBitRateChanged(ParameterCombos& combos) const
{
    return NumberChanged(combos[ParamCombo::AudioBitRate], kIAudioBitRate, kParaAudioBitRate,
                         kInvalidAudioBitRate, true);
}

void ParameterEditor::FrameRateChanged(ParameterCombos& combos) const
{
    const ComboState& rate = combos[ParamCombo::FrameRate];
    if (!rate.Enabled)
        return;
    StoreChoice(kIFrameRate, rate.ItemIndex, kParaFrameRate, rate.Text);
}

// Copies the h264 tuning keys from the format file's section into the settings: BitExact only when
// "true", Coder when 0 or more, the others only above 0; empty values are skipped. Example: Gop
// "250" and Coder "0" are copied, Level "0" is not.
void ParameterEditor::CopyH264Parameters() const
{
    const std::string section = Section();
    const IniDocument format = formatFile_.LoadSection(section);
    StoredValues copied;
    auto copyAll = [&] {
        for (std::string_view key : {kParaBitExact, kParaMaxBitrate, kParaBufferSize, kParaLevel, kParaQscale,
                                     kParaGop, kParaCoder}) {
            std::string value = format.Value(section, key).value_or(std::string());
            if (value.empty())
                continue;
            bool wanted = key == kParaBitExact ? SameText(value, "true")
                          : key == kParaCoder  ? StrToInt(value) >= 0
                                               : StrToInt(value) > 0;
            if (wanted)
                copied.emplace_back(key, value);
        }
    };
    try {
        copyAll();
    } catch (const ConversionError&) {
        // The values before the bad one are kept; the error goes on to the user.
        Store(copied);
        throw;
    }
    Store(copied);
}

void ParameterEditor::VideoEncoderChanged(ParameterCombos& combos) const
{
    const ComboState& encoder = combos[ParamCombo::VideoEncoder];
    if (!encoder.Enabled)
        return;
    StoreChoice(kIVideoEncoder, encoder.ItemIndex, kParaVideoEncoder, VideoEncoderValue(encoder.Text));
    // The copy is a second Store after the encoder choice, so with immediate writes this handler
    // can replace the file twice.
    if (SameText(encoder.Text, "h264"))
        CopyH264Parameters();
}

void ParameterEditor::AudioEncoderChanged(ParameterCombos& combos) const
{
    const ComboState& encoder = combos[ParamCombo::AudioEncoder];
    if (!encoder.Enabled)
        return;
    StoreChoice(kIAudioEncoder, encoder.ItemIndex, kParaAudioEncoder, AudioEncoderValue(encoder.Text));
}

void ParameterEditor::ChannelChanged(ParameterCombos& combos) const
{
    const ComboState& channel = combos[ParamCombo::Channel];
    if (!channel.Enabled)
        return;
    StoreChoice(kIChannel, channel.ItemIndex, kParaChannel, ChannelValue(channel.Text));
}

void ParameterEditor::VolumeChanged(ParameterCombos& combos) const
{
    const ComboState& volume = combos[ParamCombo::Volume];
    if (!volume.Enabled)
        return;
    // The position is stored even when the text gives no volume. The rest drops the text's last
    // character, reads the remainder as an integer, and stores kParaVolume only when VolumeValue
    // maps it.
    Store({{kIVolume, std::to_string(volume.ItemIndex)}});
    // With no item picked there is no volume to map.
    std::string_view text = volume.Text;
    if (text.empty())
        return;
    text.remove_suffix(1);
    if (std::optional<std::string> value = VolumeValue(StrToInt(text)))
        Store({{kParaVolume, *value}});
}

void ParameterEditor::ZoomChanged(ParameterCombos& combos) const
{
    const ComboState& zoom = combos[ParamCombo::Zoom];
    // Only the first three items map to kZoomValues; no pick or a later index stores nothing, not
    // even a position.
    if (!zoom.Enabled || zoom.ItemIndex < 0 || zoom.ItemIndex > 2)
        return;
    Store({{kParaZoom, std::string(kZoomValues[zoom.ItemIndex])}});
}

void ParameterEditor::RestoreDefaults(ParameterCombos& combos) const
{
    const std::string section = Section();
    const IniDocument format = formatFile_.LoadSection(section);
    FillListCombo(format, section, kVideoSize, false, combos[ParamCombo::VideoSize]);
    FillListCombo(format, section, kVideoBitRate, false, combos[ParamCombo::VideoBitRate]);
    FillListCombo(format, section, kAudioBitRate, true, combos[ParamCombo::AudioBitRate]);
    FillListCombo(format, section, kSampleRate, true, combos[ParamCombo::SampleRate]);
    // A group without encoders stays off, whatever its own lists hold.
    bool hasVideo = !combos[ParamCombo::VideoEncoder].Items.empty();
    bool hasAudio = !combos[ParamCombo::AudioEncoder].Items.empty();
    // ANDed with the current flag, so this step can only switch a combo off, never back on.
    combos[ParamCombo::VideoSize].Enabled = combos[ParamCombo::VideoSize].Enabled && hasVideo;
    combos[ParamCombo::VideoBitRate].Enabled = combos[ParamCombo::VideoBitRate].Enabled && hasVideo;
    combos[ParamCombo::AudioBitRate].Enabled = combos[ParamCombo::AudioBitRate].Enabled && hasAudio;
    combos[ParamCombo::SampleRate].Enabled = combos[ParamCombo::SampleRate].Enabled && hasAudio;

    auto position = [&](std::string_view key) {
        return ReadPosition(format, section, key);
    };
    combos[ParamCombo::VideoSize].Select(position(kIVideoSize));
    combos[ParamCombo::VideoBitRate].Select(position(kIVideoBitRate));
    combos[ParamCombo::FrameRate].Select(position(kIFrameRate));
    combos[ParamCombo::VideoEncoder].Select(position(kIVideoEncoder));
    // Zoom has no stored default position and always returns to its first item.
    combos[ParamCombo::Zoom].Select(0);
    combos[ParamCombo::AudioBitRate].Select(position(kIAudioBitRate));
    combos[ParamCombo::SampleRate].Select(position(kISampleRate));
    combos[ParamCombo::Channel].Select(position(kIChannel));
    combos[ParamCombo::Volume].Select(position(kIVolume));
    combos[ParamCombo::AudioEncoder].Select(position(kIAudioEncoder));
    // Writes every default as if the user had chosen it; the refusal result is not passed on.
    StoreAll(combos);
}

bool ParameterEditor::StoreAll(ParameterCombos& combos) const
{
    // Each checking handler stands left of `&& accepted`, so it still runs and stores after an
    // earlier refusal.
    VideoEncoderChanged(combos);
    bool accepted = VideoSizeLeft(combos);
    FrameRateChanged(combos);
    accepted = VideoBitRateChanged(combos) && accepted;
    ZoomChanged(combos);
    AudioEncoderChanged(combos);
    accepted = AudioBitRateChanged(combos) && accepted;
    accepted = SampleRateChanged(combos) && accepted;
    ChannelChanged(combos);
    VolumeChanged(combos);
    return accepted;
}

} // namespace varno
