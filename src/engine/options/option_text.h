// Option texts: lines of name=value, as tasks, presets and the command line carry them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varno {

struct OptionLine
{
    std::string Name;  // lowercased
    std::string Value; // as written
};

// Trimmed, with CR LF, lone CR and the literal "<CRLF>" turned into LF.
std::string NormalizeOptionText(std::string_view text);

// The lines of a normalised text, each split at its first "=" (a line without one has an empty value).
std::vector<OptionLine> ParseOptionText(std::string_view text);

} // namespace varno
