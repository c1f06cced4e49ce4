/*
 * Checks a subtitle file before use by reading it whole, converting it to UTF-8 and parsing its
 * cues. The first problem becomes a message that starts with the file's name and, where known, its
 * line. CheckSubtitleFile runs its steps in a fixed order: encoding name, extension, size,
 * reading, detection, NUL bytes, conversion, emptiness, control characters, cues, then cue times.
 * SubtitleFileCharset and CharsetError offer detection and the name check on their own.
 */
#include "subtitles/subtitle_file.h"

#include "base/text_rules.h"
#include "subtitles/subtitle_charset.h"
#include "subtitles/subtitle_cues.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace varno {

namespace {

// Subtitle files are small; anything far larger is not one, and reading it whole would only cost memory.
constexpr std::uintmax_t kLargestFile = 64u * 1024 * 1024;

bool IsUtf16(const std::string& charset)
{
    return ContainsText(charset, "UTF-16") || ContainsText(charset, "UTF16");
}

// Text has no control characters but tabs, line ends and form feeds.
bool LooksBinary(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || byte == 0x7F;
    });
}

int LineOfOffset(std::string_view bytes, std::size_t offset)
{
    offset = std::min(offset, bytes.size());
    return 1 + static_cast<int>(
                   std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

SubtitleFileCheck Failed(std::string text)
{
    SubtitleFileCheck check;
    check.Error = std::move(text);
    return check;
}

} // namespace

std::string SubtitleFileCharset(const std::string& path, const std::string& charset)
{
    if (!charset.empty())
        return charset;
    std::ifstream file(path, std::ios::binary);
    // The file is read here without a size limit. A file that cannot be opened gives no bytes,
    // which DetectCharset calls UTF-8.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return DetectCharset(bytes, LegacyCharsetOfSystem());
}

std::string CharsetError(const std::string& charset)
{
    // An empty name means "detect", so it is never an error.
    if (charset.empty() || IsKnownCharset(charset))
        return {};
    return "Unknown character encoding: " + charset;
}

SubtitleFileCheck CheckSubtitleFile(const std::string& path, const std::string& charset,
                                    std::int64_t videoEnd)
{
    return CheckSubtitleFile(path, charset, videoEnd, LegacyCharsetOfSystem());
}

SubtitleFileCheck CheckSubtitleFile(const std::string& path, const std::string& charset,
                                    std::int64_t videoEnd, const std::string& legacyCharset)
{
    const std::string name = std::filesystem::path(path).filename().string();
    // The encoding name is checked first, so a bad name fails even when the file itself is fine.
    if (std::string error = CharsetError(charset); !error.empty())
        return Failed(std::move(error));
    const std::optional<SubtitleFormat> format = SubtitleFormatOfFile(path);
    if (!format)
        return Failed(name + ": not a subtitle file (.srt, .ass, .ssa or .vtt)");

    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    // file_size with an error code returns -1 on failure, so the error is checked before the size
    // is compared.
    if (error || !file)
        return Failed(name + ": cannot be read (" + (error ? error.message() : std::strerror(errno)) + ")");
    // The limit is checked before reading, so an oversized file is never loaded.
    if (size > kLargestFile)
        return Failed(name + ": too large for a subtitle file");
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return Failed(name + ": cannot be read");

    const std::string used = charset.empty() ? DetectCharset(bytes, legacyCharset) : charset;
    // NUL bytes are normal in UTF-16, but in any other encoding they mark a binary file. This is
    // caught before conversion.
    if (!IsUtf16(used) && bytes.find('\0') != std::string::npos)
        return Failed(name + ": not a text file");
    std::size_t badOffset = 0;
    const std::optional<std::string> text = ToUtf8(bytes, used, badOffset);
    if (!text) {
        return Failed(name + ", line " + std::to_string(LineOfOffset(bytes, badOffset)) +
                      ": not valid text in the character encoding " + used);
    }
    // Trimmed after conversion, so a file holding only a byte-order mark counts as empty.
    if (Trim(*text).empty())
        return Failed(name + ": the file is empty");
    if (LooksBinary(*text))
        return Failed(name + ": not a text file");

    SubtitleCues cues = ReadCues(*text, *format);
    // Times are checked only when parsing found no fault, so the message is about the first
    // problem.
    if (!cues.Fault)
        cues.Fault = CheckCueTimes(cues.Cues, videoEnd);
    // A file that parses but holds no cue, such as a WebVTT file with only its header, is refused.
    if (!cues.Fault && cues.Cues.empty())
        cues.Fault = CueFault{0, "no subtitles found in the file"};
    if (cues.Fault) {
        const std::string where = cues.Fault->Line > 0 ? ", line " + std::to_string(cues.Fault->Line) : "";
        return Failed(name + where + ": " + cues.Fault->Text);
    }
    SubtitleFileCheck check;
    check.Charset = used;
    check.CueCount = static_cast<int>(cues.Cues.size());
    return check;
}

} // namespace varno
