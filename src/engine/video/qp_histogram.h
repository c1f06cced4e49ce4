// The report's quantiser histogram: how often each rounded quantiser was the latest one at a report.
#pragma once

#include <array>
#include <string>

namespace varno {

using QuantiserHistogram = std::array<int, 52>;

// Counts `quality` (the report's, in quantiser units) rounded to a whole quantiser (outside 0..51 it is
// not counted) and returns one hexadecimal digit "%X" of log2(count + 1), rounded, for each quantiser 0
// to 31.
std::string CountQuantiser(QuantiserHistogram& histogram, float quality);

} // namespace varno
