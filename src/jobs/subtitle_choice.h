// Which subtitles a job puts into its output, and how they look when burned into the pictures. Plain
// values, so that a job record can hold them without pulling in the libraries that read subtitles.
#pragma once

#include <string>

namespace varno {

enum class SubtitleSource
{
    None,   // no subtitles
    Stream, // one of the source's own subtitle streams
    File    // a subtitle file (.srt, .ass, .ssa, .vtt)
};

struct SubtitleChoice
{
    SubtitleSource Source = SubtitleSource::None;
    int Stream = 0;           // among the source's subtitle streams, counted from 0 (Source == Stream)
    std::string File;         // full path (Source == File)
    std::string Charset;      // character encoding of a text file; empty = detect
    bool Keep = false;        // keep text subtitles as a subtitle stream instead of burning them in
    bool FoundBeside = false; // the file was picked up by its name when the job was added

    bool operator==(const SubtitleChoice&) const = default;
};

// How burned-in text subtitles look; the user sets it once in the preferences.
struct SubtitleStyle
{
    std::string FontName = "DejaVu Sans";
    int FontSize = 20; // points at a picture height of 288 lines; the text scales with the picture
    int Outline = 1;   // width of the dark outline around the letters, in the same units

    bool operator==(const SubtitleStyle&) const = default;
};

} // namespace varno
