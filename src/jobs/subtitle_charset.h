// The character encoding a subtitle file is read with when the user leaves it to detection: files that
// announce UTF-8 or UTF-16 by a byte order mark, and files that are valid UTF-8, need none named; any
// other is taken to be in the legacy encoding of the user's language.
#pragma once

#include <string>
#include <string_view>

namespace varno {

// The encodings the user may choose, as the converter names them, with the description shown.
struct SubtitleCharset
{
    const char* Name;
    const char* Description;
};
inline constexpr SubtitleCharset kSubtitleCharsets[] = {
    {"UTF-8", "Unicode (UTF-8)"},
    {"UTF-16LE", "Unicode (UTF-16 little endian)"},
    {"UTF-16BE", "Unicode (UTF-16 big endian)"},
    {"CP1252", "Western European (Windows-1252)"},
    {"ISO-8859-1", "Western European (ISO-8859-1)"},
    {"ISO-8859-15", "Western European (ISO-8859-15)"},
    {"CP1250", "Central European (Windows-1250)"},
    {"ISO-8859-2", "Central European (ISO-8859-2)"},
    {"CP1251", "Cyrillic (Windows-1251)"},
    {"KOI8-R", "Cyrillic (KOI8-R)"},
    {"CP1253", "Greek (Windows-1253)"},
    {"CP1254", "Turkish (Windows-1254)"},
    {"CP1255", "Hebrew (Windows-1255)"},
    {"CP1256", "Arabic (Windows-1256)"},
    {"CP1257", "Baltic (Windows-1257)"},
    {"CP1258", "Vietnamese (Windows-1258)"},
    {"CP874", "Thai (Windows-874)"},
    {"SHIFT_JIS", "Japanese (Shift JIS)"},
    {"GB18030", "Chinese Simplified (GB18030)"},
    {"BIG5", "Chinese Traditional (Big5)"},
    {"CP949", "Korean (Windows-949)"},
};

// The legacy encoding of the language of `locale` (as in LANG: "ru_RU.UTF-8"); Windows-1252 for the
// languages written in Latin letters and for any not known.
std::string LegacyCharsetFor(std::string_view locale);

// The encoding to read `file` with: `chosen` when not empty; otherwise none (empty) for a byte order
// mark or valid UTF-8, else the legacy encoding of the process's locale.
std::string SubtitleFileCharset(const std::string& file, const std::string& chosen);

} // namespace varno
