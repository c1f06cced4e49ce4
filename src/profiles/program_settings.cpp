/*
 * Reads the "settings" section once into a ProgramSettings record. Each key falls back to its
 * default when missing, and each integer key also falls back when its text does not parse.
 */
#include "profiles/program_settings.h"

#include "base/text_rules.h"
#include "profiles/settings_keys.h"

namespace varno {

ProgramSettings ReadProgramSettings(const IniFile& settingsFile)
{
    using namespace settings;
    const IniDocument document = settingsFile.LoadSection(kSection);
    auto text = [&](std::string_view key, std::string_view fallback) {
        return document.Value(kSection, key).value_or(std::string(fallback));
    };
    auto integer = [&](std::string_view key, int fallback) {
        std::optional<std::string> value = document.Value(kSection, key);
        // Example: a stored "abc" and a missing key both give the fallback.
        return value ? ParseInteger(*value).value_or(fallback) : fallback;
    };
    // The bool default becomes 1 or 0 before the integer read, so one exactly-1 test covers the
    // stored value and the fallback alike.
    auto onlyOne = [&](std::string_view key, bool fallback) {
        return integer(key, fallback ? 1 : 0) == 1;
    };

    ProgramSettings values;
    // Both folder defaults come from DefaultOutputFolder at read time, and no trailing "/" is
    // added here.
    values.OutPutDir = text(kOutputDir, DefaultOutputFolder());
    values.OutPutFormat = integer(kOutputFormat, kOutputFormatDefault);
    values.FormatCode = text(kFormatCode, kFormatCodeDefault);
    values.FormatName = text(kFormatName, kFormatNameShortDefault);
    values.SkinIndex = integer(kSkinIndex, kSkinIndexDefault);
    values.Volume = integer(kVolume, kVolumeDefault);
    values.Mute = integer(kMute, kMuteDefault);
    values.Priority = integer(kPriority, kPriorityDefault);
    values.ParallelJobs = integer(kParallelJobs, kParallelJobsDefault);
    // A stored 0 is kept; only values below it are replaced.
    if (values.ParallelJobs < 0)
        values.ParallelJobs = kParallelJobsDefault;
    values.SnapOutPutDir = text(kSnapOutputDir, DefaultOutputFolder());
    values.SnapFullSize = onlyOne(kSnapFullSize, kSnapFullSizeDefault);
    values.SnapSmallSize = onlyOne(kSnapSmallSize, kSnapSmallSizeDefault);
    values.SnapBmp = onlyOne(kSnapBmp, kSnapBmpDefault);
    values.SnapJpg = onlyOne(kSnapJpg, kSnapJpgDefault);
    values.JpgCmp = integer(kJpgCompression, kJpgCompressionDefault);
    return values;
}

} // namespace varno
