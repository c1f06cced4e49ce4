/*
 * Turns stored choice texts into engine numbers, giving nothing for "as source", for non-numbers
 * and for results at or below zero.
 */
#include "jobs/choice_values.h"

#include "base/text_rules.h"

#include <limits>

namespace varno {

std::optional<int> PositiveInteger(std::string_view text)
{
    if (SameText(text, kAsSource))
        return std::nullopt;
    std::optional<int> value = ParseInteger(text);
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

std::optional<int> KilobitsToBits(std::string_view text)
{
    if (SameText(text, kAsSource))
        return std::nullopt;
    std::optional<double> kilobits = ParseNumber(text);
    if (!kilobits)
        return std::nullopt;
    const double bits = *kilobits * 1000;
    // Negated so that a NaN, which fails every comparison, is refused too; 1.5 kbit/s gives 1500
    // and passes, while 0.0005 gives 0.5 and fails.
    if (!(bits >= 1) || bits > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(bits);
}

} // namespace varno
