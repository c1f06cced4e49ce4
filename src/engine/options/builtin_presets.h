// The built-in presets: named H.264 encoder option sets, one key=value per line.
#pragma once

#include <string>
#include <vector>

namespace varno {

struct OptionsPreset
{
    std::string Name;
    std::string Text;
};

// The 40 presets in table order.
const std::vector<OptionsPreset>& BuiltinPresets();
// The preset named `name` without regard to letter case, or nullptr.
const OptionsPreset* FindBuiltinPreset(const std::string& name);

} // namespace varno
