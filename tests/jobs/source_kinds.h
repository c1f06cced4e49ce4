// The kinds of source files users convert, each as a short generated file: what a profile has to cope
// with beyond the plain test clip (HD H.264 with AAC, mono and 5.1 sound, no sound, sound alone, odd
// sizes, very low and very high frame rates, interlaced MPEG-2, sound that starts after the pictures and
// ends before them).
#pragma once

#include "fixtures/media_writer.h"

#include <string>
#include <vector>

namespace varno::test {

struct SourceKind
{
    std::string Name; // a test name part
    std::string File; // the file's name, its extension picks the container
    MediaFileRecipe Recipe;
    double Seconds = 0; // from the start of the file to the end of its longest track
};

const std::vector<SourceKind>& SourceKinds();
const SourceKind& FindSourceKind(const std::string& name);

// The kind's file, written once into a folder under the system's temporary folder that all test programs
// share.
std::string SharedSource(const SourceKind& kind);

} // namespace varno::test
