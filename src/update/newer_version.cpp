/*
 * Compares version texts as trimmed numbers, where a larger announced value means newer.
 */
#include "update/newer_version.h"

#include "base/text_rules.h"

namespace varno {

bool IsNewerVersion(std::string_view announced, std::string_view running)
{
    return StrToFloat(Trim(announced)) > StrToFloat(Trim(running));
}

} // namespace varno
