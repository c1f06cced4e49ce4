/*
 * Decides how a user's file name is handed to the media libraries, and maps a library name back to
 * the file-system name for display. LibraryFileName tries its cases in a fixed order. Invalid
 * UTF-8 outside the pass-through schemes becomes a "unicode:utf8:" URL. A relative existing file
 * with a ":" becomes an absolute "file:" URL. A name whose leading scheme-like text is no protocol
 * the libraries register gets "file:" in front. DisplayFileName removes the "unicode:utf8:" or
 * "file:" prefix again. The only shared state is the constant scheme list.
 */
#include "media/file_names.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

extern "C" {
#include <libavformat/avio.h>
}

namespace varno {

namespace {

// Each scheme sits between colons, so looking up ":name:" matches whole entries only; ":tp:" is
// not found inside ":rtp:", and a name starting with ":" looks up "::", which is absent.
constexpr std::string_view kPassThroughSchemes = ":unicode:stream:gopher:http:pipe:rtp:tcp:udp:";

bool IsValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length: below 0x80 one byte, 110xxxxx two, 1110xxxx
        // three, 11110xxx four; a continuation byte (10xxxxxx) or a higher lead gives 0.
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xe  ? 3
                     : (lead >> 3) == 0x1e ? 4
                                           : 0;
        // 0xC0 and 0xC1 could only start overlong forms of ASCII, and leads above 0xF4 go past
        // U+10FFFF; a sequence cut off by the end of the text fails too.
        if (length == 0 || lead == 0xc0 || lead == 0xc1 || lead > 0xf4 || i + length > text.size())
            return false;
        for (int k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        }
        i += static_cast<std::size_t>(length);
    }
    return true;
}

bool HasPassThroughScheme(const std::string& name)
{
    // Only the text before the first colon is the scheme: "http:a:b" looks up ":http:".
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos)
        return false;
    std::string scheme = ":";
    scheme.append(name, 0, colon).append(":");
    return kPassThroughSchemes.find(scheme) != std::string_view::npos;
}

bool IsSchemeCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool IsLibraryProtocol(const std::string& scheme)
{
    // avio_enum_protocols lists input protocols when its second argument is 0 and output protocols
    // when it is 1; a name found in either list counts, and `opaque` restarts for each pass.
    for (int output = 0; output <= 1; ++output) {
        void* opaque = nullptr;
        while (const char* protocol = avio_enum_protocols(&opaque, output)) {
            if (scheme == protocol)
                return true;
        }
    }
    return false;
}

// The libraries read "<scheme>:..." as a URL of that protocol and fail when they have no such protocol.
bool LooksLikeUnknownProtocol(const std::string& name)
{
    const std::size_t colon = name.find(':');
    // A leading colon means an empty scheme, which is never taken for a protocol.
    if (colon == std::string::npos || colon == 0)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!IsSchemeCharacter(name[i]))
            return false;
    }
    return !IsLibraryProtocol(name.substr(0, colon));
}

// A relative name with a ":" that names an existing local file: the libraries would read its beginning as
// a protocol ("http:x.mp4", "concat:x.mp4") and open something else than the file the user named.
bool IsLocalNameWithColon(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find(':') == std::string::npos)
        return false;
    struct stat facts
    {
    };
    return ::stat(name.c_str(), &facts) == 0;
}

std::string AbsoluteFileUrl(const std::string& name)
{
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(name, failure);
    // When absolute() fails, the name stays relative; "http:x.mp4" in /home/u becomes
    // "file:/home/u/http:x.mp4".
    return "file:" + (failure ? name : absolute.string());
}

} // namespace

bool NeedsUnicodeUrl(const std::string& name)
{
    // Pass-through URLs go to the libraries unchanged even when they hold bytes that are not
    // UTF-8.
    return !HasPassThroughScheme(name) && !IsValidUtf8(name);
}

std::string ToUnicodeUrl(const std::string& name)
{
    return kUnicodeUrlPrefix + name;
}

bool IsUnicodeUrl(const std::string& url)
{
    const std::size_t prefixLength = std::strlen(kUnicodeUrlPrefix);
    // Strictly longer, so the bare prefix is no unicode URL.
    return url.size() > prefixLength && url.compare(0, prefixLength, kUnicodeUrlPrefix) == 0;
}

std::string FromUnicodeUrl(const std::string& url)
{
    std::string name = url;
    // Each pass erases through the next colon: "unicode:utf8:a:b" gives "utf8:a:b", then "a:b". If
    // no colon is left, npos + 1 wraps to 0 and nothing is erased.
    for (int i = 0; i < 2; ++i)
        name.erase(0, name.find(':') + 1);
    return name;
}

std::string LibraryFileName(const std::string& name)
{
    // The unicode case comes first, so names that are not UTF-8 never reach stat. "clip:1.avi"
    // with no such local file falls through to the third case and becomes "file:clip:1.avi".
    if (NeedsUnicodeUrl(name))
        return ToUnicodeUrl(name);
    if (IsLocalNameWithColon(name))
        return AbsoluteFileUrl(name);
    // Pass-through schemes such as "unicode" or "stream" must keep their scheme even when the
    // libraries list no such protocol.
    if (!HasPassThroughScheme(name) && LooksLikeUnknownProtocol(name))
        return "file:" + name;
    return name;
}

std::string DisplayFileName(const std::string& url)
{
    if (IsUnicodeUrl(url))
        return FromUnicodeUrl(url);
    // Five characters: the length of "file:".
    if (url.starts_with("file:"))
        return url.substr(5);
    return url;
}

} // namespace varno
