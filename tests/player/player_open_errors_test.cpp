// Files the player cannot play, and damaged ones: each either fails to open with a message naming it,
// or plays what it can and ends or stops cleanly, never taking the process down or hanging.
#include "fixtures/damaged_copies.h"
#include "media/error_text.h"
#include "player_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

extern "C" {
#include <libavutil/error.h>
}

namespace varno::test {
namespace {

// Returns the file's whole content as raw bytes, so damaged copies can be made from it.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates, so a path that is written again holds only the new bytes.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(PlayerTest, AFileWithNothingToPlayIsRefusedWithItsReason)
{
    DeadlockWatch watch("refused files");
    const std::string missing = folder.File("missing.avi");
    const std::string text = media.TextAsAvi();
    // Each case names a file, the streams switched off for it, and the texts its error may have;
    // the error must equal one of them exactly.
    const struct
    {
        const char* Name;
        std::string File;
        bool DisableAudio;
        bool DisableVideo;
        std::vector<std::string> Messages; // one of them
    } cases[] = {
        {"sound only with the sound off",
         media.AudioOnly(),
         true,
         false,
         {media.AudioOnly() + ": could not open codecs, no stream to play."}},
        {"a picture with the video off",
         media.StreamOnly(),
         false,
         true,
         {media.StreamOnly() + ": could not open codecs, no stream to play."}},
        {"a missing file", missing, false, false, {FormatErrorText(missing, AVERROR(ENOENT))}},
        {"text",
         text,
         false,
         false,
         {text + ": could not find codec parameters", FormatErrorText(text, AVERROR_INVALIDDATA)}},
    };
    // One player serves every case, so each refused open must leave it in Stop, ready for the next
    // one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        player->SetDisableAudio(c.DisableAudio);
        player->SetDisableVideo(c.DisableVideo);
        EXPECT_FALSE(OpenAndWait(c.File, false));
        const std::string error = player->LastErrMsg();
        EXPECT_NE(std::find(c.Messages.begin(), c.Messages.end(), error), c.Messages.end()) << error;
        EXPECT_EQ(player->State(), PlayState::Stop);
    }
    // The switches stay as the last case set them unless reset here, and the closing file needs
    // both its streams.
    player->SetDisableAudio(false);
    player->SetDisableVideo(false);
    // A playable file after the refusals shows that none of them left the player unable to open or
    // show pictures.
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), false)) << player->LastErrMsg();
    EXPECT_TRUE(PumpUntil([&] { return surface.PresentedCount() >= 2; }));
}

using Damage = test::DamagedCopy;

std::vector<Damage> Damages(const std::string& whole)
{
    // Each cut keeps the first part of the file: a 10000-byte file cut at 10 % keeps 10000 x 10 /
    // 100 = 1000 bytes.
    std::vector<std::pair<std::string, std::size_t>> cuts;
    for (const int percent : {1, 10, 50, 90})
        cuts.push_back({std::to_string(percent) + " %", whole.size() * percent / 100});
    // A few flips anywhere, many anywhere, and some among the first bytes, where the header is.
    return test::DamagedCopies(whole, cuts, {{1, 3, 0}, {2, 20, 0}, {3, 4, 4}}, 512);
}

TEST_F(PlayerTest, DamagedFilesPlayWhatTheyCanOrFailWithAReason)
{
    DeadlockWatch watch("damaged files", std::chrono::seconds(300));
    LogCapture log; // the libraries' complaints go here rather than to the test's output
    std::vector<std::pair<std::string, std::string>> files; // label, path
    for (const auto& [name, source] :
         {std::pair<std::string, std::string>{"clip.avi", media.VideoWithAudio()},
          {"tagged.mp4", media.Tagged()}}) {
        // The number keeps every copy of one source on its own path, and the source's name keeps
        // the two sources apart.
        int number = 0;
        for (const Damage& damage : Damages(ReadBytes(source))) {
            const std::string path = folder.File("damaged" + std::to_string(number++) + "_" + name);
            WriteBytes(path, damage.Bytes);
            files.emplace_back(name + ", " + damage.Label, path);
        }
    }
    files.emplace_back("empty", media.Empty());
    files.emplace_back("text", media.TextAsAvi());
    files.emplace_back("truncated mp4", media.TruncatedMp4());

    for (const auto& [label, path] : files) {
        SCOPED_TRACE(label);
        // Only this file's states are checked, so those of the file before it are dropped.
        states.clear();
        // A refused file's error must start with its path and a colon, and must have a reason
        // after them.
        if (!OpenAndWait(path, false)) {
            const std::string error = player->LastErrMsg();
            EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
            EXPECT_GT(error.size(), path.size() + 2) << error;
            continue;
        }
        // A damaged file may play on without reaching End, so after a second it is stopped
        // whatever its state.
        PumpUntil([&] { return Saw(PlayState::End); }, 1.0);
        const auto stopping = std::chrono::steady_clock::now();
        player->Stop(true);
        // Stop must return within three seconds, so damaged data cannot leave a thread hanging.
        EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(3));
        PumpMessages(); // the stop's event was posted before Stop returned
        EXPECT_EQ(player->State(), PlayState::Stop);
        ASSERT_FALSE(states.empty());
        // Opened unpaused, an opened file first reports Play, and its last state comes from the
        // stop, whether or not End came between them.
        EXPECT_EQ(states.front(), PlayState::Play);
        EXPECT_EQ(states.back(), PlayState::Stop);
    }
}

} // namespace
} // namespace varno::test
