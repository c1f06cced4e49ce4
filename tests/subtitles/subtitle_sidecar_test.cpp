/*
 * Checks which subtitle files beside a video the sidecar lookup returns, and in what order.
 */
#include "subtitles/subtitle_sidecar.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

TEST(SubtitleSidecar, ExactNamesFirstThenLanguageTagsByName)
{
    test::TempFolder folder;
    // Each file holds only "x". The names vary the extension's case, add language tags, lengthen
    // the stem, use another stem, add a suffix and use a tag of many words; only four of them are
    // expected back.
    for (const char* name : {"film.mkv", "film.vtt", "film.SRT", "film.fr.srt", "film.en.ass", "film2.srt",
                             "other.srt", "film.srt.bak", "film.a-title-much-too-long-for-a-tag.srt"})
        test::WriteTextFile(folder.File(name), "x");
    // Untagged names come first, then tagged ones in name order, "en" before "fr".
    const std::vector<std::string> expected = {folder.File("film.SRT"), folder.File("film.vtt"),
                                               folder.File("film.en.ass"), folder.File("film.fr.srt")};
    EXPECT_EQ(SidecarSubtitleFiles(folder.File("film.mkv")), expected);
    // A video name with no files beside it gives an empty list.
    EXPECT_TRUE(SidecarSubtitleFiles(folder.File("none.mkv")).empty());
}

} // namespace
} // namespace varno
