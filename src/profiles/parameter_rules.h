// What each parameter change checks and writes: the key filters, the frame-size rule, the number
// checks, and the values stored in the profile's "formatInfo" + code section of the settings file in
// the engine's own terms. The main window and the output settings dialog call these from their
// combo events; "Default" restores a profile's default positions through the same handlers. The main
// window's editor writes every change at once; the dialog's holds them until it commits them together.
#pragma once

#include "devices/prompter.h"
#include "profiles/ini_file.h"
#include "profiles/parameter_combos.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varno {

inline constexpr char kBackspaceKey = '\b';

enum class ChoiceWrites
{
    Immediate, // every stored choice reaches the settings file at once
    Held       // stored choices are kept in memory until the caller commits them
};

class ParameterEditor
{
public:
    ParameterEditor(const IniFile& settings, const IniFile& formatFile, Prompter& prompter,
                    ChoiceWrites writes = ChoiceWrites::Immediate);

    // The profile whose section the handlers write (`CurrentFormatCode`).
    void SetFormatCode(std::string code) { code_ = std::move(code); }
    const std::string& FormatCode() const { return code_; }

    // Fills the combos for the current profile (see LoadProfileParameters).
    void Load(ParameterCombos& combos) const;
    // "Default": the profile's default positions, stored as the user's choices.
    void RestoreDefaults(ParameterCombos& combos) const;
    // Stores what every combo shows through its handler, in the order "Default" does. False when a
    // check refused a value (its message has been shown).
    bool StoreAll(ParameterCombos& combos) const;

    // With held writes: the values stored since the last DiscardHeld, in their sections.
    const IniDocument& Held() const { return held_; }
    void DiscardHeld() const { held_ = IniDocument(); }

    // Key filters: true when `key` may go into the field; a refused key beeps (the digit filter also
    // says "Please enter numerical.").
    bool SizeKeyFilter(const ComboState& field, char key) const;
    bool DigitKeyFilter(char key) const;

    // Handlers. Each does nothing for a disabled combo: its parameter does not apply to the profile.
    void VideoSizePicked(ParameterCombos& combos) const;
    // The checking handlers return false when they refused the value.
    bool VideoSizeLeft(ParameterCombos& combos) const; // also run at Start and by "Default"
    bool VideoBitRateChanged(ParameterCombos& combos) const;
    bool SampleRateChanged(ParameterCombos& combos) const;
    bool AudioBitRateChanged(ParameterCombos& combos) const;
    void FrameRateChanged(ParameterCombos& combos) const;
    void VideoEncoderChanged(ParameterCombos& combos) const;
    void AudioEncoderChanged(ParameterCombos& combos) const;
    void ChannelChanged(ParameterCombos& combos) const;
    void VolumeChanged(ParameterCombos& combos) const;
    void ZoomChanged(ParameterCombos& combos) const;

private:
    std::string Section() const;
    using StoredValues = std::vector<std::pair<std::string_view, std::string>>;
    // Writes the values to the profile's section in one file replacement.
    void Store(const StoredValues& values) const;
    // A position key and, when there is one, its value key.
    void StoreChoice(std::string_view indexKey, int index, std::string_view valueKey,
                     const std::optional<std::string>& value) const;
    void RefuseNumber(ComboState& combo, const char* message) const;
    bool NumberChanged(ComboState& combo, std::string_view indexKey, std::string_view valueKey,
                       const char* message, bool decimalAllowed) const;
    void CopyH264Parameters() const;

    const IniFile& settings_;
    const IniFile& formatFile_;
    Prompter& prompter_;
    ChoiceWrites writes_;
    mutable IniDocument held_;
    std::string code_;
};

} // namespace varno
