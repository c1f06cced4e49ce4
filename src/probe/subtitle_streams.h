// The subtitle streams of an opened container, as a user picks among them: by number, language, codec
// and whether they are text or pictures.
#pragma once

#include <string>
#include <vector>

struct AVFormatContext;

namespace varno {

struct SubtitleStreamInfo
{
    int Number = 0;       // among the container's subtitle streams, counted from 0
    int Index = 0;        // among all its streams
    std::string Language; // as the container tags it; empty when untagged or "und"
    std::string Codec;    // the decoder's short name, "subrip", "ass", "dvd_subtitle", ...
    bool Bitmap = false;  // pictures, not text: they are blended, never kept as text
};

std::vector<SubtitleStreamInfo> SubtitleStreams(const AVFormatContext& container);

} // namespace varno
