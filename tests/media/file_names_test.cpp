/*
 * Tests how file names that are not valid UTF-8 are wrapped in a "unicode:utf8:" URL for the media
 * libraries and unwrapped again for display. It also tests which names LibraryFileName changes,
 * and the program's own protocol functions and input and output openers, through which such names
 * are read and written.
 */
#include "fixtures/media_fixtures.h"
#include "media/file_names.h"
#include "media/unicode_io.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace varno {
namespace {

using test::TempFolder;

TEST(FileNames, OnlyNamesTheLibrariesCannotTakeBecomeUnicodeUrls)
{
    // Valid UTF-8, drive paths, names with a scheme and names already wrapped stay as they are.
    // Only names that break UTF-8, with a lone 0xff byte or a cut sequence, need the URL.
    const std::pair<std::string, bool> cases[] = {
        {"clip.avi", false},
        {"/home/user/Видео/クリップ.avi", false},
        {"C:\\video.avi", false},
        {"bad\xff.avi", true},
        {"/tmp/half\xe2\x82.avi", true},
        {"http:\xff", false},
        {"udp://239.0.0.1:1234", false},
        {"unicode:utf8:bad\xff", false},
    };
    for (const auto& [name, needed] : cases)
        EXPECT_EQ(NeedsUnicodeUrl(name), needed) << name;
}

TEST(FileNames, UnicodeUrlsWrapAndUnwrap)
{
    const std::string name = "/tmp/Видео/a:b.avi";
    EXPECT_EQ(ToUnicodeUrl(name), "unicode:utf8:" + name);
    EXPECT_TRUE(IsUnicodeUrl(ToUnicodeUrl(name)));
    // The prefix alone is not a URL: a name must follow it, and the encoding must be utf8.
    EXPECT_FALSE(IsUnicodeUrl("unicode:utf8:"));
    EXPECT_TRUE(IsUnicodeUrl("unicode:utf8:x"));
    EXPECT_FALSE(IsUnicodeUrl("unicode:utf9:x"));
    EXPECT_EQ(FromUnicodeUrl(ToUnicodeUrl(name)), name);
    EXPECT_EQ(DisplayFileName(ToUnicodeUrl(name)), name);
    EXPECT_EQ(DisplayFileName("/tmp/clip.avi"), "/tmp/clip.avi");
}

TEST(FileNames, TheLibrariesGetNamesTheyCanOpen)
{
    const std::pair<std::string, std::string> cases[] = {
        {"clip.avi", "clip.avi"},
        {"/tmp/a:b.avi", "/tmp/a:b.avi"},
        {"a:b.avi", "file:a:b.avi"},
        {"file:/tmp/clip.avi", "file:/tmp/clip.avi"},
        {"http://example.invalid/clip.avi", "http://example.invalid/clip.avi"},
        {"bad\xff.avi", "unicode:utf8:bad\xff.avi"},
    };
    for (const auto& [name, given] : cases) {
        EXPECT_EQ(LibraryFileName(name), given) << name;
        // The displayed name drops a "file:" prefix and unwraps a unicode URL, giving back the
        // name typed.
        EXPECT_EQ(DisplayFileName(LibraryFileName(name)), name.starts_with("file:") ? name.substr(5) : name);
    }
}

class UnicodeIoTest : public ::testing::Test
{
protected:
    // Loading the libraries also registers the unicode protocol that these tests use.
    void SetUp() override { test::LoadMediaLibraries(); }
    TempFolder folder;
};

TEST_F(UnicodeIoTest, ProtocolOperationsReadWriteAndSeek)
{
    int handle = -1;
    EXPECT_EQ(ProtocolOpen(ToUnicodeUrl(folder.File("missing.bin")), 0, &handle), AVERROR(ENOENT));
    // The open error is the negated errno, which is -2 for ENOENT here.
    EXPECT_EQ(AVERROR(ENOENT), -2);

    const std::string url = ToUnicodeUrl(folder.File("data.bin"));
    test::WriteTextFile(folder.File("data.bin"), "old content that must go");
    // Flags 1 opens for writing and empties the file first.
    ASSERT_EQ(ProtocolOpen(url, 1, &handle), 0);
    EXPECT_EQ(test::ReadTextFile(folder.File("data.bin")), "") << "writing empties the file";
    const std::uint8_t bytes[] = {'a', 'b', 'c', 'd', 'e'};
    EXPECT_EQ(ProtocolWrite(handle, bytes, 5), 5);
    ProtocolClose(handle);

    ASSERT_EQ(ProtocolOpen(url, 0, &handle), 0);
    // AVSEEK_SIZE gives the size without moving. Seeking 2 back from the end leaves 3, so a read
    // of 8 returns only the two last bytes.
    EXPECT_EQ(ProtocolSeek(handle, 0, AVSEEK_SIZE), 5);
    EXPECT_EQ(ProtocolSeek(handle, -2, SEEK_END), 3);
    std::uint8_t read[8] = {};
    EXPECT_EQ(ProtocolRead(handle, read, 8), 2);
    EXPECT_EQ(read[0], 'd');
    // Reading at the end gives AVERROR_EOF, not 0.
    EXPECT_EQ(ProtocolRead(handle, read, 8), AVERROR_EOF);
    EXPECT_EQ(ProtocolSeek(handle, 1, SEEK_SET), 1);
    EXPECT_EQ(ProtocolSeek(handle, 1, SEEK_CUR), 2);
    // A position before the start is refused with EINVAL.
    EXPECT_EQ(ProtocolSeek(handle, -10, SEEK_SET), AVERROR(EINVAL));
    EXPECT_EQ(ProtocolWrite(handle, bytes, 1), AVERROR(EBADF)) << "opened for reading only";
    ProtocolClose(handle);
}

TEST_F(UnicodeIoTest, MediaFilesOpenThroughTheProgramsOwnIo)
{
    test::MediaFixtures fixtures(folder);
    const std::string url = ToUnicodeUrl(fixtures.VideoWithAudio());
    AVFormatContext* context = nullptr;
    ASSERT_EQ(OpenInputFile(&context, url, nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(context, nullptr), 0);
    EXPECT_EQ(context->nb_streams, 2u);
    // The context uses the program's IO, and its url keeps the wrapped name, which DisplayFileName
    // unwraps.
    EXPECT_NE(context->flags & AVFMT_FLAG_CUSTOM_IO, 0);
    EXPECT_EQ(DisplayFileName(context->url), fixtures.VideoWithAudio());
    CloseInputFile(&context);
    // Closing also sets the pointer to null.
    EXPECT_EQ(context, nullptr);

    // A failed open leaves the context null and returns the reason: ENOENT for a missing file,
    // INVALIDDATA for text named as AVI.
    EXPECT_EQ(OpenInputFile(&context, ToUnicodeUrl(folder.File("missing.avi")), nullptr, nullptr),
              AVERROR(ENOENT));
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(OpenInputFile(&context, ToUnicodeUrl(fixtures.TextAsAvi()), nullptr, nullptr),
              AVERROR_INVALIDDATA);
    EXPECT_EQ(context, nullptr);
}

TEST_F(UnicodeIoTest, OutputFilesAreWrittenThroughTheProgramsOwnIo)
{
    // Both a wrapped and a plain name are written, and each is read back by its displayed name.
    for (const std::string& name : {ToUnicodeUrl(folder.File("out.bin")), folder.File("plain.bin")}) {
        AVIOContext* io = nullptr;
        ASSERT_EQ(OpenOutputFile(&io, name, AVIO_FLAG_WRITE, nullptr), 0) << name;
        avio_write(io, reinterpret_cast<const unsigned char*>("written"), 7);
        CloseOutputFile(&io);
        EXPECT_EQ(io, nullptr);
        EXPECT_EQ(test::ReadTextFile(DisplayFileName(name)), "written");
    }
    AVIOContext* io = nullptr;
    // A missing folder gives ENOENT and leaves no IO context.
    EXPECT_EQ(
        OpenOutputFile(&io, ToUnicodeUrl(folder.File("no/such/folder/out.bin")), AVIO_FLAG_WRITE, nullptr),
        AVERROR(ENOENT));
    EXPECT_EQ(io, nullptr);
}

} // namespace
} // namespace varno
