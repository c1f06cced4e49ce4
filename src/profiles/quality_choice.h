// A constant-quality choice offered in the video bit-rate list: "High (CRF 20)" converts at quality 20 on
// the encoder's own scale instead of at a bit rate.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varno {

// Constant-quality levels the encoders take: 0 to 63 (x264 and x265 stop at 51 and refuse more).
inline constexpr int kMaxQualityLevel = 63;

// The level of a choice ending in "(CRF N)" (letter case aside), or nothing.
std::optional<int> QualityLevel(std::string_view choice);

// The choice text for a level given alone, as the command line's "--quality 24": "Quality (CRF 24)".
std::string QualityChoiceText(int level);

// The entry of a profile's bit-rate list `items` that `wanted` names: a word picks the quality entry that
// starts with it ("high" picks "High (CRF 20)"), a level from 0 to 63 gives its own choice text. Nothing
// when the profile offers no quality entry, or none of that word.
std::optional<std::string> OfferedQualityChoice(const std::vector<std::string>& items,
                                                std::string_view wanted);

} // namespace varno
