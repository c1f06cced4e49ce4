// A long path shortened in its middle for a one-line caption.
#pragma once

#include <cstddef>
#include <string>

namespace varno {

// The path itself when it has at most `longestWhole` characters, otherwise `kept` of its characters with
// "…" in the middle: the first half of them and the last (so the name and its extension stay). The
// information window keeps 45 whole and cuts to 40.
std::string ShortSourceName(const std::string& path, std::size_t longestWhole = 45, std::size_t kept = 40);

} // namespace varno
