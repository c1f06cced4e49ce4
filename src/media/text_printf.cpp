/*
 * Formats printf-style text in two passes: the first measures the length, the second writes into a
 * string of exactly that size.
 */
#include "media/text_printf.h"

#include <cstdio>

namespace varno {

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}

std::string FormatTextV(const char* format, va_list args)
{
    va_list measure;
    // vsnprintf consumes the list it is given, so the measuring pass runs on a copy.
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

} // namespace varno
