/*
 * Decides whether the desktop may open an address or file, returning its kind and resolved
 * location or a refusal with the reason. A web address needs only an http or https scheme and a
 * host without spaces or backslashes. A file address is decoded to a path and then judged like a
 * plain path, which must be absolute and resolve through links to an existing folder. Log files
 * and the manual share one check: an absolute, existing, non-executable regular file that then
 * passes a kind test each caller supplies.
 */
#include "devices/desktop_address.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>

namespace varno {

namespace {

namespace fs = std::filesystem;

DesktopTarget Refuse(const std::string& given, const std::string& why)
{
    return {DesktopTarget::Kind::Refused, {}, "Not opened: \"" + given + "\" " + why};
}

// Bytes below 0x20 and the delete byte count; bytes of 0x80 and above pass.
bool HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

std::optional<std::string_view> WebAddressRest(std::string_view address)
{
    for (std::string_view scheme : {"http://", "https://"}) {
        if (StartsWithNoCase(address, scheme))
            return address.substr(scheme.size());
    }
    return std::nullopt;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of a file address ("file:///a%20b/" or "file://localhost/a/"); nothing for another host, a
// malformed escape or an escaped control character.
std::optional<std::string> FileAddressPath(std::string_view rest)
{
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    // An empty host or "localhost" in any case, exactly nine characters, means this machine;
    // "localhost2" is refused.
    if (!host.empty() && (host.size() != 9 || !StartsWithNoCase(host, "localhost")))
        return std::nullopt;
    std::string path;
    for (std::size_t i = slash; i < rest.size(); ++i) {
        // A query or fragment refuses the address rather than being cut off.
        if (rest[i] == '?' || rest[i] == '#')
            return std::nullopt;
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // An escape needs two hex digits after '%': "%20" adds a space, while "%zz" or a "%2" at
        // the end refuses.
        const int high = i + 2 < rest.size() ? HexDigit(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? HexDigit(rest[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Checked after decoding, so an escaped "%0A" is refused although the raw address passed the
    // earlier check.
    if (HasControlCharacter(path))
        return std::nullopt;
    return path;
}

std::optional<fs::path> ResolvedAbsolute(const std::string& path)
{
    // canonical follows every link and fails when any part of the path does not exist.
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    if (error)
        return std::nullopt;
    return resolved;
}

DesktopTarget JudgeFolder(const std::string& given, const std::string& path)
{
    // Also reached for anything that is neither a web nor a file address, so other schemes and
    // relative paths get this message.
    if (path.empty() || path.front() != '/')
        return Refuse(given, "is neither a web address (http, https) nor an absolute folder path");
    const std::optional<fs::path> resolved = ResolvedAbsolute(path);
    if (!resolved)
        return Refuse(given, "does not exist");
    std::error_code error;
    if (!fs::is_directory(*resolved, error))
        return Refuse(given, "is not a folder");
    // The location is the resolved path, not the text given.
    return {DesktopTarget::Kind::Folder, resolved->string(), {}};
}

// One of the files the program keeps or ships: an absolute path naming an existing regular file of the
// given kind once links are resolved, that nobody may execute.
template <class IsOfKind>
DesktopTarget JudgeOwnFile(const std::string& file, DesktopTarget::Kind kind, const std::string& notOfKind,
                           IsOfKind isOfKind)
{
    // This input does not pass through JudgeAddress, so control characters are checked here.
    if (HasControlCharacter(file))
        return Refuse(file, "contains control characters");
    if (file.empty() || file.front() != '/')
        return Refuse(file, "is not an absolute path");
    const std::optional<fs::path> resolved = ResolvedAbsolute(file);
    if (!resolved)
        return Refuse(file, "does not exist");
    std::error_code error;
    const fs::file_status status = fs::status(*resolved, error);
    if (error || !fs::is_regular_file(status))
        return Refuse(file, "is not a regular file");
    // The kind test sees the resolved path, so a link named "x.log" is judged by its target's
    // name.
    if (!isOfKind(*resolved))
        return Refuse(file, notOfKind);
    constexpr fs::perms kExecutable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // An execute bit for the owner, group or others is enough to refuse.
    if ((status.permissions() & kExecutable) != fs::perms::none)
        return Refuse(file, "is executable");
    return {kind, resolved->string(), {}};
}

} // namespace

DesktopTarget JudgeAddress(const std::string& address)
{
    if (HasControlCharacter(address))
        return Refuse(address, "contains control characters");
    if (const std::optional<std::string_view> rest = WebAddressRest(address)) {
        const std::string_view host = rest->substr(0, rest->find_first_of("/?#"));
        if (host.empty() || host.find_first_of(" \\") != std::string_view::npos)
            return Refuse(address, "has no valid host");
        // The web address is returned unchanged.
        return {DesktopTarget::Kind::WebPage, address, {}};
    }
    if (StartsWithNoCase(address, "file://")) {
        const std::optional<std::string> path = FileAddressPath(std::string_view(address).substr(7));
        if (!path)
            return Refuse(address, "is not a local file address");
        // The refusal keeps the address as given, not the decoded path.
        return JudgeFolder(address, *path);
    }
    return JudgeFolder(address, address);
}

DesktopTarget JudgeLogFile(const std::string& file)
{
    // The extension comparison is case-sensitive, so "x.LOG" is refused.
    return JudgeOwnFile(file, DesktopTarget::Kind::LogFile, "is not a log file (*.log)",
                        [](const fs::path& resolved) { return resolved.extension() == ".log"; });
}

DesktopTarget JudgeManual(const std::string& file)
{
    return JudgeOwnFile(file, DesktopTarget::Kind::Manual, "is not the program's manual (manual/index.html)",
                        [](const fs::path& resolved) {
                            // Any file named index.html in a folder named manual passes, wherever
                            // that folder is.
                            return resolved.filename() == "index.html" &&
                                   resolved.parent_path().filename() == "manual";
                        });
}

} // namespace varno
