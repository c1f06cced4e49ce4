/*
 * Reads and builds the "(CRF N)" quality choices that share the video bit-rate list, and matches a
 * requested word or level against a profile's list.
 */
#include "profiles/quality_choice.h"

#include "base/text_rules.h"

namespace varno {

std::optional<int> QualityLevel(std::string_view choice)
{
    const std::string text = LowerCase(Trim(choice));
    constexpr std::string_view kOpen = "(crf ";
    const std::size_t open = text.rfind(kOpen);
    // An empty text stops here before back() is reached, since rfind gives npos first. Example:
    // "High (CRF 20)" lowers to "high (crf 20)", the last "(crf " starts at 5, and the number is
    // "20".
    if (open == std::string::npos || text.back() != ')')
        return std::nullopt;
    const std::string number = text.substr(open + kOpen.size(), text.size() - 1 - open - kOpen.size());
    const std::optional<int> level = IsInteger(number) ? ParseInteger(number) : std::nullopt;
    if (!level || *level < 0 || *level > kMaxQualityLevel)
        return std::nullopt;
    return level;
}

std::string QualityChoiceText(int level)
{
    return "Quality (CRF " + std::to_string(level) + ")";
}

std::optional<std::string> OfferedQualityChoice(const std::vector<std::string>& items,
                                                std::string_view wanted)
{
    std::optional<std::string> firstQuality;
    const std::string word = LowerCase(Trim(wanted));
    for (const std::string& item : items) {
        if (!QualityLevel(item))
            continue;
        if (!firstQuality)
            firstQuality = item;
        // The first quality entry whose lowered text starts with the word and a space wins, so
        // "high" picks "High (CRF 20)" but not "Higher (CRF 18)".
        if (LowerCase(item).starts_with(word + " "))
            return item;
    }
    // A bare level is offered only when the list holds some quality entry; "24" then gives
    // "Quality (CRF 24)" even when no entry holds 24.
    if (!firstQuality || !IsInteger(word))
        return std::nullopt;
    const std::optional<int> level = ParseInteger(word);
    if (!level || *level < 0 || *level > kMaxQualityLevel)
        return std::nullopt;
    return QualityChoiceText(*level);
}

} // namespace varno
