/*
 * Finds the encoding of a subtitle file's bytes and converts them to UTF-8 through iconv.
 * DetectCharset goes by byte-order marks, then by whether the bytes are valid UTF-8, and otherwise
 * takes the caller's legacy code page. LegacyCharsetForLocale picks that code page from a locale
 * name through a language table. ToUtf8 converts with a Converter that owns one iconv handle, so
 * each call opens and closes its own handle.
 */
#include "subtitles/subtitle_charset.h"

#include "base/text_rules.h"

#include <cerrno>
#include <cstdlib>
#include <iconv.h>

namespace varno {

namespace {

// One row of the table below. Locale is in lower case with '_' before the country, the form
// LegacyCharsetForLocale turns its input into before comparing.
struct LocaleCharset
{
    std::string_view Locale; // a language, or a language with its country
    std::string_view Charset;
};

// Longer entries (language with country) come before their language alone.
constexpr LocaleCharset kLegacyCharsets[] = {
    {"zh_tw", "BIG5"}, {"zh_hk", "BIG5"}, {"zh", "GB18030"}, {"ja", "SHIFT_JIS"}, {"ko", "CP949"},
    {"ru", "CP1251"},  {"uk", "CP1251"},  {"be", "CP1251"},  {"bg", "CP1251"},    {"sr", "CP1251"},
    {"mk", "CP1251"},  {"pl", "CP1250"},  {"cs", "CP1250"},  {"sk", "CP1250"},    {"hu", "CP1250"},
    {"sl", "CP1250"},  {"hr", "CP1250"},  {"ro", "CP1250"},  {"el", "CP1253"},    {"tr", "CP1254"},
    {"he", "CP1255"},  {"ar", "CP1256"},  {"fa", "CP1256"},  {"et", "CP1257"},    {"lv", "CP1257"},
    {"lt", "CP1257"},  {"vi", "CP1258"},  {"th", "CP874"},
};

constexpr std::string_view kFallbackCharset = "CP1252";

class Converter
{
public:
    explicit Converter(const std::string& from) : handle_(iconv_open("UTF-8", from.c_str())) {}
    ~Converter()
    {
        if (Opened())
            iconv_close(handle_);
    }
    // Not copyable, so the handle is closed exactly once.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure by returning (iconv_t)-1 rather than throwing, so that value
    // means no handle.
    bool Opened() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle() const { return handle_; }

private:
    iconv_t handle_;
};

bool StartsWith(std::string_view bytes, std::string_view mark)
{
    return bytes.substr(0, mark.size()) == mark;
}

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int follow = 0;
        if (lead < 0x80)
            follow = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            follow = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            follow = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            follow = 3;
        else
            return false;
        // A lead byte needs all its continuation bytes inside the buffer: with i + follow equal to
        // the size, the last one would be past the end.
        if (i + follow >= bytes.size() && follow > 0)
            return false;
        for (int k = 1; k <= follow; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += follow + 1;
    }
    return true;
}

} // namespace

std::string LegacyCharsetForLocale(std::string_view locale)
{
    // Drops the codeset and modifier and lowers the case. "ru_RU.UTF-8" becomes "ru_ru", which
    // matches "ru" by its language and gives CP1251. "zh-TW" becomes "zh_tw", which meets its own
    // entry before "zh". "C" matches nothing and gives CP1252.
    std::string name = LowerCase(locale.substr(0, locale.find_first_of(".@")));
    for (char& c : name) {
        if (c == '-')
            c = '_';
    }
    for (const LocaleCharset& entry : kLegacyCharsets) {
        const bool sameCountry = name == entry.Locale;
        // Only two-letter entries match by language, so "zh_cn" takes GB18030 through "zh" while
        // "zh_tw" can only match itself.
        const bool sameLanguage = entry.Locale.size() == 2 && name.substr(0, name.find('_')) == entry.Locale;
        if (sameCountry || sameLanguage)
            return std::string(entry.Charset);
    }
    return std::string(kFallbackCharset);
}

std::string LegacyCharsetOfSystem()
{
    // The first non-empty variable wins, in the order POSIX gives them precedence.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return LegacyCharsetForLocale(value);
    }
    return std::string(kFallbackCharset);
}

bool IsKnownCharset(const std::string& name)
{
    // Opening a conversion to UTF-8 is the test; the temporary Converter closes the handle again.
    return !name.empty() && Converter(name).Opened();
}

bool IsUtf8Name(std::string_view charset)
{
    return SameText(charset, "UTF-8") || SameText(charset, "UTF8");
}

std::string DetectCharset(std::string_view bytes, const std::string& legacy)
{
    if (StartsWith(bytes, "\xEF\xBB\xBF"))
        return "UTF-8";
    if (StartsWith(bytes, "\xFF\xFE"))
        return "UTF-16LE";
    if (StartsWith(bytes, "\xFE\xFF"))
        return "UTF-16BE";
    // Empty input is valid UTF-8 and so gives UTF-8.
    return IsValidUtf8(bytes) ? "UTF-8" : legacy;
}

std::optional<std::string> ToUtf8(std::string_view bytes, const std::string& charset, std::size_t& badOffset)
{
    // A byte-order mark says which encoding the file is in; it is no part of the text.
    std::string_view text = bytes;
    // A mark is stripped only when it matches the named encoding; a UTF-8 mark in a file read as
    // CP1252 stays and is converted as text.
    if (IsUtf8Name(charset) && StartsWith(text, "\xEF\xBB\xBF"))
        text.remove_prefix(3);
    else if ((SameText(charset, "UTF-16LE") && StartsWith(text, "\xFF\xFE")) ||
             (SameText(charset, "UTF-16BE") && StartsWith(text, "\xFE\xFF")))
        text.remove_prefix(2);

    Converter converter(charset);
    if (!converter.Opened()) {
        // An unknown encoding fails at offset 0, before any byte is read.
        badOffset = 0;
        return std::nullopt;
    }
    std::string result;
    std::string chunk(4096, '\0');
    // iconv takes a non-const char** for its input but only reads through it.
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (true) {
        char* out = chunk.data();
        std::size_t outLeft = chunk.size();
        const std::size_t done =
            iconv(converter.Handle(), inLeft > 0 ? &in : nullptr, &inLeft, &out, &outLeft);
        result.append(chunk.data(), chunk.size() - outLeft);
        if (done != static_cast<std::size_t>(-1)) {
            if (inLeft == 0)
                break;
            continue;
        }
        // E2BIG only means the chunk is full: its bytes are already appended, so the loop goes on
        // with the rest. Otherwise iconv has left `in` at the first byte of the bad sequence, and
        // adding back the stripped mark's length makes the offset count from the start of `bytes`.
        // For example, a bad byte 5 bytes into the text after a UTF-8 mark is reported at 8.
        if (errno == E2BIG)
            continue;
        // EILSEQ, or EINVAL for a sequence cut off at the end.
        badOffset = static_cast<std::size_t>(in - text.data()) + (bytes.size() - text.size());
        return std::nullopt;
    }
    return result;
}

} // namespace varno
