/*
 * Decides the encoding a subtitle file is read with: the user's choice wins, byte order marks and
 * valid UTF-8 need none, anything else gets its language's legacy code page. SubtitleFileCharset
 * reads the whole file, tests it with StartsWith and ValidUtf8, then hands the message locale or
 * LANG to LegacyCharsetFor.
 */
#include "jobs/subtitle_charset.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace varno {

namespace {

struct LanguageCharset
{
    std::string_view Language;
    const char* Charset;
};

// Searched in order and the first match wins, so "zh_TW" and "zh_HK" must stay ahead of "zh".
constexpr LanguageCharset kLegacyCharsets[] = {
    {"be", "CP1251"},  {"bg", "CP1251"},    {"mk", "CP1251"}, {"ru", "CP1251"},  {"sr", "CP1251"},
    {"uk", "CP1251"},  {"cs", "CP1250"},    {"hr", "CP1250"}, {"hu", "CP1250"},  {"pl", "CP1250"},
    {"ro", "CP1250"},  {"sk", "CP1250"},    {"sl", "CP1250"}, {"bs", "CP1250"},  {"el", "CP1253"},
    {"tr", "CP1254"},  {"az", "CP1254"},    {"he", "CP1255"}, {"ar", "CP1256"},  {"fa", "CP1256"},
    {"ur", "CP1256"},  {"et", "CP1257"},    {"lt", "CP1257"}, {"lv", "CP1257"},  {"vi", "CP1258"},
    {"th", "CP874"},   {"ja", "SHIFT_JIS"}, {"ko", "CP949"},  {"zh_TW", "BIG5"}, {"zh_HK", "BIG5"},
    {"zh", "GB18030"},
};

// Whether `bytes` are well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool ValidUtf8(const std::string& bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int length = 0;
        unsigned least = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            least = 0x10000;
        } else {
            return false;
        }
        if (i + length > bytes.size())
            return false;
        // Keeps the lead byte's payload bits: masks 0x1F, 0x0F and 0x07 for lengths 2, 3 and 4.
        unsigned code = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // A value under the least for its length is an overlong form: C0 80 decodes to 0, below
        // 0x80.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool StartsWith(const std::string& bytes, std::string_view mark)
{
    return bytes.compare(0, mark.size(), mark) == 0;
}

} // namespace

std::string LegacyCharsetFor(std::string_view locale)
{
    for (const LanguageCharset& entry : kLegacyCharsets) {
        const std::string_view language = entry.Language;
        // Two-letter codes match whole or before '_', '.' or '@': "ru_RU.UTF-8" gives CP1251,
        // while "rus" does not match "ru"; longer entries such as "zh_TW" match as a prefix.
        if (locale.substr(0, language.size()) == language &&
            (locale.size() == language.size() || language.size() > 2 || locale[language.size()] == '_' ||
             locale[language.size()] == '.' || locale[language.size()] == '@'))
            return entry.Charset;
    }
    return "CP1252";
}

std::string SubtitleFileCharset(const std::string& file, const std::string& chosen)
{
    if (!chosen.empty())
        return chosen;
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened yields no bytes, which pass as valid UTF-8, so it gets no
    // encoding.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (StartsWith(bytes, "\xEF\xBB\xBF") || StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF") ||
        ValidUtf8(bytes))
        return {};
    // The message locale counts only when it is not "C"; otherwise LANG is used, and with neither
    // the empty locale gives CP1252.
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    const char* lang = std::getenv("LANG");
    std::string_view locale = messages && std::string_view(messages) != "C" ? messages : "";
    if (locale.empty() && lang)
        locale = lang;
    return LegacyCharsetFor(locale);
}

} // namespace varno
