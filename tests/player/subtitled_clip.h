// A Matroska clip whose subtitles are pictures: the player decodes them on a thread of their own and
// keeps only a few ready, so that thread spends most of its time waiting for the display to use one.
#pragma once

#include <string>

namespace varno::test {

struct SubtitledClip
{
    double Seconds = 3.0;    // of the moving test picture, 176 x 144 at 25 fps
    double CueSpacing = 0.1; // a cue starts every so many seconds, from the first picture on
    double CueDuration = 0.08;
};

// Every cue is an opaque magenta box over the middle of the picture. Throws std::runtime_error naming
// the step that failed.
void WriteSubtitledClip(const std::string& path, const SubtitledClip& clip);

} // namespace varno::test
