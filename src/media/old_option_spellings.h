// Option spellings of the older library generation that the built-in presets and disc targets use, in
// today's spelling. Several old generic options became private options of one encoder.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace varno {

using OptionSetting = std::pair<std::string, std::string>;

// The settings that stand for name=value today. Unaffected options come back unchanged; a value that
// only removes moved flags may come back as settings with the value "0".
std::vector<OptionSetting> TranslateOldOption(const std::string& name, const std::string& value);

} // namespace varno
