// Reading a subtitle file the user chose or that was found beside a source, and checking it before a job
// starts, so that a bad file fails that job's set-up with the file's name and line instead of a run
// that ends without subtitles.
#pragma once

#include <cstdint>
#include <string>

namespace varno {

struct SubtitleFileCheck
{
    std::string Error;   // "film.srt, line 14: the cue ends before it starts"; empty when usable
    std::string Charset; // the encoding the text is in (the user's, or the detected one)
    int CueCount = 0;

    bool Ok() const { return Error.empty(); }
};

// Reads `path` in `charset` (empty: detect, falling back to the system's legacy code page) and checks its
// cues against a video of `videoEnd` µs (0 or less when unknown).
SubtitleFileCheck CheckSubtitleFile(const std::string& path, const std::string& charset,
                                    std::int64_t videoEnd);

// The same with the legacy code page given, for callers (and tests) that do not go by the locale.
SubtitleFileCheck CheckSubtitleFile(const std::string& path, const std::string& charset,
                                    std::int64_t videoEnd, const std::string& legacyCharset);

// The encoding `path` is read in: `charset` when given, else the detected one (see DetectCharset) with the
// system's legacy code page; UTF-8 when the file cannot be read.
std::string SubtitleFileCharset(const std::string& path, const std::string& charset);

// "Unknown character encoding: NAME" when the conversion library does not know `charset`; empty otherwise.
std::string CharsetError(const std::string& charset);

} // namespace varno
