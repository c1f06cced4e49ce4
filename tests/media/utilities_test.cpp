/*
 * Checks the helpers that turn codes and numbers into text for the user: error texts, timestamps,
 * lengths, file sizes, media and codec names, metadata lookups, Result, and reading a file into a
 * zero-terminated buffer. Most tests walk a table of inputs and expected strings, streaming the
 * input on failure so a mismatch names its case.
 */
#include "media/error_text.h"
#include "media/media_names.h"
#include "media/read_whole_file.h"
#include "media/result.h"
#include "media/time_and_size_text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

namespace varno {
namespace {

TEST(ErrorText, KnownCodesHaveTheirTextsSystemCodesTheSystemsOthersTheirNumber)
{
    // Some codes share one text (EINVAL with AVERROR_INVALIDDATA, EPIPE with AVERROR_EOF,
    // EPROTONOSUPPORT with AVERROR_PROTOCOL_NOT_FOUND); a code without a text, 0 and -1 included,
    // prints as its number, and every text starts with the file name and a colon.
    const std::pair<int, const char*> cases[] = {
        {AVERROR(ENOENT), "a.avi: No such file or directory"},
        {AVERROR(EIO), "a.avi: I/O error"},
        {AVERROR(ENOMEM), "a.avi: Not enough memory"},
        {AVERROR(EINVAL), "a.avi: Invalid data found when processing input"},
        {AVERROR_INVALIDDATA, "a.avi: Invalid data found when processing input"},
        {AVERROR(EPIPE), "a.avi: End of file"},
        {AVERROR_EOF, "a.avi: End of file"},
        {AVERROR(EDOM), "a.avi: Number syntax expected in filename"},
        {AVERROR(EILSEQ), "a.avi: Unknown format"},
        {AVERROR(EPROTONOSUPPORT), "a.avi: Unsupported network protocol"},
        {AVERROR_PROTOCOL_NOT_FOUND, "a.avi: Unsupported network protocol"},
        {-1163346256, "a.avi: Not yet implemented in FFmpeg"},
        {AVERROR(EACCES), "a.avi: Permission denied"},
        {AVERROR(ENOSPC), "a.avi: No space left on device"},
        {AVERROR(EMFILE), "a.avi: Too many open files"},
        {AVERROR(EISDIR), "a.avi: Is a directory"},
        {-4000, "a.avi: Error number -4000 occurred"},
        {-1, "a.avi: Error number -1 occurred"},
        {AVERROR_BUG, "a.avi: Error number -558323010 occurred"},
        {0, "a.avi: Error number 0 occurred"},
    };
    // The system-code rows only match where AVERROR(ENOENT) is -2, so this pins the errno
    // numbering the table relies on.
    EXPECT_EQ(AVERROR(ENOENT), -2);
    for (const auto& [code, text] : cases)
        EXPECT_EQ(FormatErrorText("a.avi", code), text) << code;
}

TEST(Timestamps, PrintHoursMinutesSecondsAndMilliseconds)
{
    // Microseconds are cut, not rounded: 1999999 gives 01.999 and 999 gives .000; 3723456789 is
    // 3723 s, so 01:02:03 plus .456. Hours grow past two digits.
    const std::pair<std::int64_t, const char*> cases[] = {
        {3723456789LL, "01:02:03.456"}, {0, "00:00:00.000"},        {AV_NOPTS_VALUE, "N/A"},
        {999, "00:00:00.000"},          {1999999, "00:00:01.999"},  {360000000000LL, "100:00:00.000"},
        {59999999, "00:00:59.999"},     {60000000, "00:01:00.000"},
    };
    for (const auto& [microseconds, text] : cases)
        EXPECT_EQ(FormatTimestamp(microseconds), text) << microseconds;
}

TEST(Lengths, PrintUnpaddedHoursThenMinutesAndSeconds)
{
    // Hours are unpadded, minutes and seconds two digits each; a negative length prints as zero.
    const std::pair<std::int64_t, const char*> cases[] = {
        {3723, "1:02:03"}, {59, "0:00:59"},       {0, "0:00:00"},
        {-5, "0:00:00"},   {360000, "100:00:00"}, {600, "0:10:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(FormatLength(seconds), text) << seconds;
}

TEST(FileSizes, PickTheUnitAboveEachBoundary)
{
    // A unit is taken only above 1024 of the one below: 1024 stays Byte, 1025 is 1.00 KB, 1048576
    // is 1024.00 KB. GB is the largest, so 5 << 40 shows as 5120.00 GB.
    const std::pair<std::int64_t, const char*> cases[] = {
        {1073741824LL, "1024.00 MB"}, {1073741825LL, "1.00 GB"}, {1025, "1.00 KB"},
        {1024, "1024 Byte"},          {-1, "-1 Byte"},           {0, "0 Byte"},
        {1048576, "1024.00 KB"},      {1048577, "1.00 MB"},      {5LL << 40, "5120.00 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(FormatFileSize(bytes), text) << bytes;
}

TEST(MediaNames, TypeNames)
{
    // Only 0 to 4 have names; anything else, negatives too, is Unknown.
    const std::pair<int, const char*> cases[] = {{0, "Video"},    {1, "Audio"},      {2, "Data"},
                                                 {3, "Subtitle"}, {4, "Attachment"}, {5, "Unknown"},
                                                 {-1, "Unknown"}};
    for (const auto& [type, name] : cases)
        EXPECT_EQ(MediaTypeName(type), name);
}

TEST(MediaNames, CodecDescriptions)
{
    // Known codecs print as name(long name); with AV_CODEC_ID_NONE a tag prints as its characters
    // and hex value, and 0x0001 as hex alone.
    EXPECT_EQ(CodecDescription(AV_CODEC_ID_MPEG4, 0, false), "mpeg4(MPEG-4 part 2)");
    EXPECT_EQ(CodecDescription(AV_CODEC_ID_MP2, 0, true), "mp2(MP2 (MPEG audio layer 2))");
    EXPECT_EQ(CodecDescription(AV_CODEC_ID_MPEG2TS, 0, false), "mpeg2ts");
    EXPECT_EQ(CodecDescription(AV_CODEC_ID_NONE, MKTAG('X', 'V', 'I', 'D'), false), "XVID / 0x44495658");
    EXPECT_EQ(CodecDescription(AV_CODEC_ID_NONE, 0x0001, false), "0x0001");

    AVCodecContext* context = avcodec_alloc_context3(nullptr);
    context->codec_id = AV_CODEC_ID_PCM_S16LE;
    EXPECT_EQ(CodecDescription(context, false), "pcm_s16le(PCM signed 16-bit little-endian)");
    avcodec_free_context(&context);
}

TEST(MediaNames, MetadataValuesIgnoreLetterCase)
{
    AVDictionary* metadata = nullptr;
    av_dict_set(&metadata, "Title", "Holiday", 0);
    av_dict_set(&metadata, "language", "eng", 0);
    // Keys match whatever their letter case; a missing key or a null dictionary gives the default
    // passed in.
    EXPECT_EQ(MetadataValue(metadata, "title"), "Holiday");
    EXPECT_EQ(MetadataValue(metadata, "LANGUAGE"), "eng");
    EXPECT_EQ(MetadataValue(metadata, "album", "none"), "none");
    EXPECT_EQ(MetadataValue(nullptr, "title", "none"), "none");
    av_dict_free(&metadata);
}

TEST(Result, IsASuccessOrAFailureWithItsText)
{
    // Failure is false even with an empty text, so an empty Error() cannot stand in for success.
    const Result success;
    EXPECT_TRUE(success);
    EXPECT_TRUE(success.Error().empty());
    const Result failure = Result::Failure("clip.avi: No such file or directory");
    EXPECT_FALSE(failure);
    EXPECT_EQ(failure.Error(), "clip.avi: No such file or directory");
    EXPECT_FALSE(Result::Failure("")) << "a failure without a text is still a failure";
}

TEST(ReadWholeFile, AddsAZeroByteAndCountsIt)
{
    test::TempFolder folder;
    test::WriteTextFile(folder.File("stats.log"), "frame 1\nframe 2\n");
    char* buffer = nullptr;
    std::int64_t size = 0;
    ASSERT_EQ(ReadWholeFile(folder.File("stats.log"), &buffer, &size), 0);
    // The size counts the zero byte added after the 16 bytes of text, so an empty file reads as
    // size 1.
    EXPECT_EQ(size, 17);
    EXPECT_STREQ(buffer, "frame 1\nframe 2\n");
    av_free(buffer);

    test::WriteTextFile(folder.File("empty.log"), "");
    ASSERT_EQ(ReadWholeFile(folder.File("empty.log"), &buffer, &size), 0);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(buffer[0], '\0');
    av_free(buffer);

    // A missing file or a folder returns -1, and the missing file leaves the buffer null.
    EXPECT_EQ(ReadWholeFile(folder.File("missing.log"), &buffer, &size), -1);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(ReadWholeFile(folder.Path(), &buffer, &size), -1) << "a folder is not a file";
}

} // namespace
} // namespace varno
