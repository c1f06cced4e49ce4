// The frame size a job is encoded at, from the stored size text, the source picture and the encoder.
#pragma once

#include "devices/prompter.h"
#include "jobs/source_video.h"

#include <string>

namespace varno {

struct FrameSize
{
    int Width = 0;
    int Height = 0;

    bool operator==(const FrameSize&) const = default;
};

inline constexpr const char* kFrameSizeQuestion = "Error output Video Size.Use the default size 320x240?";

// "as source" keeps the source's size, rounded down to even sides; "WxH" gives that size, where a side that
// is not an integer keeps the source's side; any other text asks whether 320x240 should be used instead ("No"
// keeps the source's size). The H.263 encoder only takes a few sizes: for it, a width above 176 becomes
// 352x288 and one above 352 becomes 704x576, unless the text is one of the sizes it takes.
FrameSize TargetFrameSize(const std::string& sizeText, const SourceVideo& source, bool h263Encoder,
                          Prompter& prompter);

} // namespace varno
