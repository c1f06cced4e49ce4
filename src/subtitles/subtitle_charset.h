// The character encoding of a subtitle file's text. Files written on other systems are often in the
// writer's legacy code page, so a file that is neither UTF-8 nor UTF-16 is read in the code page usual for
// the user's language, unless the user names another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varno {

// The legacy code page usual for a locale name such as "ru_RU.UTF-8" or "zh_TW"; CP1252 for languages
// without one of their own.
std::string LegacyCharsetForLocale(std::string_view locale);
// The same for this process's locale (LC_ALL, LC_CTYPE, LANG).
std::string LegacyCharsetOfSystem();

// Whether the converter knows the encoding `name` (compared as the conversion library does).
bool IsKnownCharset(const std::string& name);

// Which encoding `bytes` are in when the user names none: UTF-16 LE/BE and UTF-8 by their byte-order
// marks, UTF-8 when the bytes are valid UTF-8, else `legacy`.
std::string DetectCharset(std::string_view bytes, const std::string& legacy);

// The text converted to UTF-8 (without a byte-order mark), or nullopt when a byte sequence is not valid in
// `charset`; `badOffset` then gets the offset of the first bad byte.
std::optional<std::string> ToUtf8(std::string_view bytes, const std::string& charset, std::size_t& badOffset);

// True for the names of UTF-8 (in any spelling the conversion library takes).
bool IsUtf8Name(std::string_view charset);

} // namespace varno
