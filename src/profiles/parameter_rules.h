// What each parameter change checks and writes: the key filters, the frame-size rule, the number
// checks, and the values stored in the profile's "formatInfo" + code section of the settings file in
// the engine's own terms. The main window and the output settings dialog call these from their
// combo events; "Default" restores a profile's default positions through the same handlers.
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

class ParameterEditor
{
public:
    ParameterEditor(const IniFile& settings, const IniFile& formatFile, Prompter& prompter);

    // The profile whose section the handlers write (`CurrentFormatCode`).
    void SetFormatCode(std::string code) { code_ = std::move(code); }
    const std::string& FormatCode() const { return code_; }

    // Fills the combos for the current profile (see LoadProfileParameters).
    void Load(ParameterCombos& combos) const;
    // "Default": the profile's default positions, stored as the user's choices.
    void RestoreDefaults(ParameterCombos& combos) const;

    // Key filters: true when `key` may go into the field; a refused key beeps (the digit filter also
    // says "Please enter numerical.").
    bool SizeKeyFilter(const ComboState& field, char key) const;
    bool DigitKeyFilter(char key) const;

    // Handlers. Each does nothing for a disabled combo: its parameter does not apply to the profile.
    void VideoSizePicked(ParameterCombos& combos) const;
    void VideoSizeLeft(ParameterCombos& combos) const; // also run at Start and by "Default"
    void VideoBitRateChanged(ParameterCombos& combos) const;
    void SampleRateChanged(ParameterCombos& combos) const;
    void AudioBitRateChanged(ParameterCombos& combos) const;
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
    void NumberChanged(ComboState& combo, std::string_view indexKey, std::string_view valueKey,
                       const char* message, bool decimalAllowed) const;
    void CopyH264Parameters() const;

    const IniFile& settings_;
    const IniFile& formatFile_;
    Prompter& prompter_;
    std::string code_;
};

} // namespace varno
