/*
 * Checks how the engine's option vocabulary handles name and value pairs. Each test feeds options
 * to a fresh TestEngine, then checks the thrown message, the resulting Settings fields, the
 * per-media codec defaults in the option store, or the messages caught by the log capture. Failure
 * turns a throw into its message and an accepted option into an empty string, so bad values can be
 * listed next to their exact text. Options apply in the order given, and later checks, such as the
 * crop ranges, depend on values set by earlier calls.
 */
#include "base/text_rules.h"
#include "engine/options/task_setup.h"
#include "engine/transcode/ffmpeg_exception.h"
#include "fixtures/media_fixtures.h"
#include "support/temp_folder.h"
#include "test_engine.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace varno::test {
namespace {

class VocabularyTest : public ::testing::Test
{
protected:
    void SetUp() override { LoadMediaLibraries(); }

    // The message `name`=`value` fails with, or "" when it is accepted.
    std::string Failure(const std::string& name, const std::string& value)
    {
        // Catches any std::exception, so errors of every type are reduced to their text.
        try {
            engine.ApplyOption(name, value);
            return {};
        } catch (const std::exception& failure) {
            return failure.what();
        }
    }

    TestEngine engine;
    LogCapture log;
};

TEST_F(VocabularyTest, BadValuesFailWithTheirMessages)
{
    // Builds "16,17,...,78", which is 63 values numbered 0 to 62; the expected message names coeff
    // 62, the last one given.
    std::string matrix63;
    for (int index = 0; index < 63; ++index)
        matrix63 += (index ? "," : "") + std::to_string(16 + index);
    // Index limits are exclusive: itsscale index 25 and streamid index 20 are both refused against
    // the limit of 20. With no frame size set yet, croptop 10 is out of range. Presets that name a
    // directory or an empty device are reported as not found, the same as a path that does not
    // exist.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"aspect", "16:0", "Incorrect aspect ratio specification."},
        {"aspect", "wide", "Incorrect aspect ratio specification."},
        {"vtag", "XVIDX", "video tag parameter must be 4 chars"},
        {"atag", "mp", "audio tag parameter must be 4 chars"},
        {"stag", "", "subtitle tag parameter must be 4 chars"},
        {"metadata", "title", "Missing ="},
        {"itsscale", "25:1.5", "stream index over MAX_STREAMS(20)"},
        {"intra_matrix", matrix63, "Syntax error in matrix \"" + matrix63 + "\" at coeff 62"},
        {"threads", "2", "TODO: option - threads"},
        {"pass", "3", "pass number can be only 1 or 2"},
        {"qscale", "0", "qscale must be > 0.0 and <= 255"},
        {"padtop", "10", "Please use vfilters=pad"},
        {"r", "fast", "Incorrect frame rate"},
        {"s", "huge", "Incorrect frame size"},
        {"pix_fmt", "yuv999", "Unknown pixel format requested: yuv999"},
        {"vbsf", "no_such_filter=1", "Unknown bitstream filter no_such_filter=1"},
        {"streamid", "3", "Invalid value \"3\" for option \"streamid\", required syntax is \"index:value\""},
        {"streamid", "20:1", "stream index over MAX_STREAMS(20)"},
        {"t", "1:xx", "Invalid duration specification for t: 1:xx"},
        {"timestamp", "yesterday", "Invalid date specification for timestamp: yesterday"},
        {"v", "loud", "'loud' is not a valid integer value"},
        {"adrift_threshold", "far", "'far' is not a valid floating point value"},
        {"croptop", "10",
         "Vertical crop dimensions are outside the range of the original image.\n"
         "Remember to crop first and scale second."},
        {"newvideo", "", "At least one output file must be specified"},
        {"target", "pal-laserdisc", "Unknown target type"},
        {"fpre", "/no/such/preset.txt", "Preset \"/no/such/preset.txt\" not found"},
        {"fpre", "/", "Preset \"/\" not found"},
        {"fpre", "/dev/null", "Preset \"/dev/null\" not found"},
        {"vhook", "/no/such/hook.so", "Failed to add video hook function: /no/such/hook.so"},
    };
    for (const auto& [name, value, message] : cases)
        EXPECT_EQ(Failure(name, value), message) << name << "=" << value;
}

TEST_F(VocabularyTest, TablesRejectEntriesBeyondTheirLimits)
{
    // Fills the table up to its limit. The next entry is refused, and the size shows it was not
    // appended.
    for (int map = 0; map < kMaxStreamMaps; ++map)
        engine.ApplyOption("map", "0.0");
    EXPECT_NE(Failure("map", "0.0"), "");
    EXPECT_EQ(engine.Settings().StreamMaps.size(), static_cast<std::size_t>(kMaxStreamMaps));
    for (int map = 0; map < kMaxMetaDataMaps; ++map)
        engine.ApplyOption("map_meta_data", "0.0");
    EXPECT_NE(Failure("map_meta_data", "0.0"), "");
    EXPECT_EQ(engine.Settings().MetaDataMaps.size(), static_cast<std::size_t>(kMaxMetaDataMaps));
}

TEST_F(VocabularyTest, BooleansAreFalseOnlyForZero)
{
    // Only the exact text "0" is false; the empty value and even "no" turn vn on.
    const std::pair<std::string, bool> cases[] = {{"", true}, {"1", true}, {"0", false}, {"no", true}};
    for (const auto& [value, expected] : cases) {
        engine.ApplyOption("vn", value);
        EXPECT_EQ(engine.Settings().VideoDisable, expected) << value;
    }
    // copyts does not follow this rule: it stays true after "0".
    engine.ApplyOption("copyts", "0");
    EXPECT_TRUE(engine.Settings().CopyTs);
}

TEST_F(VocabularyTest, AcceptedValuesSetTheirSettings)
{
    engine.ApplyOption("aspect", "1.7777");
    EXPECT_DOUBLE_EQ(engine.Settings().FrameAspectRatio, 1.7777);
    engine.ApplyOption("aspect", "4:3");
    EXPECT_DOUBLE_EQ(engine.Settings().FrameAspectRatio, 4.0 / 3.0);
    engine.ApplyOption("vtag", "XVID");
    // MKTAG packs the four characters into one integer, with the first character in the lowest
    // byte.
    EXPECT_EQ(engine.Settings().VideoCodecTag, MKTAG('X', 'V', 'I', 'D'));
    // Only the first = separates the name from the value, so the value keeps its own =.
    engine.ApplyOption("metadata", "title=a=b");
    EXPECT_EQ(engine.Settings().Metadata,
              (std::vector<std::pair<std::string, std::string>>{{"title", "a=b"}}));
    // Numbers are read with their base prefix: file 0, stream 1, sync file 0x1 = 1, and sync
    // stream 010, which is octal, = 8.
    engine.ApplyOption("map", "0.1:0x1.010");
    const StreamMap map = engine.Settings().StreamMaps.at(0);
    EXPECT_EQ(std::tie(map.FileIndex, map.StreamIndex, map.SyncFileIndex, map.SyncStreamIndex),
              std::make_tuple(0, 1, 1, 8));
    // With no sync part, the map syncs to its own file, here file 1.
    engine.ApplyOption("map", "1.0");
    EXPECT_EQ(engine.Settings().StreamMaps.at(1).SyncFileIndex, 1);
    engine.ApplyOption("t", "00:01:02.5");
    // 1 minute 2.5 seconds is 62.5 s, held as 62,500,000 microseconds.
    EXPECT_EQ(engine.Settings().RecordingTime, 62'500'000);
    engine.ApplyOption("r", "ntsc");
    // Named rates and sizes resolve through their tables: ntsc becomes 30000/1001 and vga becomes
    // 640 wide.
    EXPECT_EQ(engine.Settings().FrameRate.Num, 30000);
    engine.ApplyOption("s", "vga");
    EXPECT_EQ(engine.Settings().FrameWidth, 640);
    engine.ApplyOption("vcodec", "copy");
    EXPECT_TRUE(engine.Settings().VideoStreamCopy);
    EXPECT_FALSE(engine.Settings().VideoCodecName.has_value());
    engine.ApplyOption("ar", "0");
    EXPECT_EQ(engine.Settings().AudioSampleRate, 44100);
    engine.ApplyOption("f", "pgmyuv");
    EXPECT_EQ(engine.Settings().ForcedFormat, "image2");
    EXPECT_TRUE(log.Has(LogLevel::Info, "pgmyuv format is deprecated, use image2"));
    engine.ApplyOption("version", "");
    EXPECT_TRUE(log.Has(LogLevel::Info, "Do nothing: option - version"));
    engine.ApplyOption("streamid", "2:301");
    EXPECT_EQ(engine.Settings().StreamIdMap[2], 301);
    engine.ApplyOption("vbsf", "h264_mp4toannexb");
    EXPECT_EQ(engine.Settings().BitstreamFilters[MediaKind::Video],
              std::vector<std::string>{"h264_mp4toannexb"});
}

TEST_F(VocabularyTest, CropBandsAreCutFromTheKnownFrameSize)
{
    engine.ApplyOption("s", "640x480");
    engine.ApplyOption("croptop", "10");
    // Cropping takes the band off the known height: 480 - 10 = 470.
    EXPECT_EQ(engine.Settings().FrameHeight, 470);
    EXPECT_EQ(engine.Settings().FrameTopBand, 10);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "CropTop is deprecated in favor of the crop avfilter"));
    // A right band of 640 leaves no width, and a top band of 470 equals the height left after the
    // first crop, so both are refused.
    EXPECT_EQ(Failure("cropright", "640"), "Horizontal crop dimensions are outside the range of the original "
                                           "image.\nRemember to crop first and scale second.");
    EXPECT_EQ(Failure("croptop", "470"), "Vertical crop dimensions are outside the range of the original "
                                         "image.\nRemember to crop first and scale second.");
    // A negative band is accepted and leaves the width unchanged.
    engine.ApplyOption("cropleft", "-4");
    EXPECT_EQ(engine.Settings().FrameWidth, 640);
}

TEST_F(VocabularyTest, BitRatesGoToTheCodecDefaultsAndLowOnesAreWarnedOf)
{
    engine.ApplyOption("ab", "128000");
    EXPECT_EQ(engine.OptionStore().CodecOptions[AVMEDIA_TYPE_AUDIO]->bit_rate, 128000);
    EXPECT_FALSE(
        log.Has(LogLevel::Warning,
                "WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s"));
    // 768 is taken as given, in bits/s, and triggers the low-rate warning that 128000 did not.
    engine.ApplyOption("vb", "768");
    EXPECT_EQ(engine.OptionStore().CodecOptions[AVMEDIA_TYPE_VIDEO]->bit_rate, 768);
    EXPECT_TRUE(
        log.Has(LogLevel::Warning,
                "WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s"));
}

TEST_F(VocabularyTest, UnknownNamesGoToTheOptionStoreWithoutFailing)
{
    // g is not in the vocabulary, yet the codec options accept it and set the video GOP size.
    // Unknown names and an empty name are both accepted without a throw.
    EXPECT_EQ(Failure("g", "12"), "");
    EXPECT_EQ(engine.OptionStore().CodecOptions[AVMEDIA_TYPE_VIDEO]->gop_size, 12);
    EXPECT_EQ(Failure("no_such_option", "1"), "");
    EXPECT_EQ(Failure("", ""), "");
}

TEST_F(VocabularyTest, PresetsByNameCodecAndFile)
{
    engine.ApplyOption("vcodec", "libx264");
    // A preset named while a video codec is already chosen sets the codec level to 13.
    engine.ApplyOption("vpre", "ipod320");
    EXPECT_EQ(engine.OptionStore().CodecOptions[AVMEDIA_TYPE_VIDEO]->level, 13);

    TempFolder folder;
    // A leading CR LF, indented lines, trailing spaces and blank lines are all tolerated. A vcodec
    // line sets the engine setting, not just a codec option.
    WriteTextFile(folder.File("good.txt"), "\r\n  vcodec=mpeg4\nqmin=3 \n\n");
    engine.ApplyOption("fpre", folder.File("good.txt"));
    EXPECT_EQ(engine.Settings().VideoCodecName, "mpeg4");
    EXPECT_EQ(engine.OptionStore().CodecOptions[AVMEDIA_TYPE_VIDEO]->qmin, 3);

    WriteTextFile(folder.File("comment.txt"), "# a comment\nqmin=3\n");
    // A # line is not skipped as a comment; it fails the preset with the file's path and the
    // offending line.
    EXPECT_EQ(Failure("fpre", folder.File("comment.txt")),
              folder.File("comment.txt") + ": Invalid syntax: \"# a comment\"");
    WriteTextFile(folder.File("bad.txt"), "qmin=lots\n");
    // A value the named option cannot parse is reported with the name and value split at =.
    EXPECT_EQ(Failure("fpre", folder.File("bad.txt")),
              folder.File("bad.txt") +
                  ": Invalid option or argument: \"qmin=lots\", parsed as \"qmin\" = \"lots\"");
    EXPECT_EQ(Failure("apre", "no-such-preset"), "Preset \"no-such-preset\" not found");
}

TEST_F(VocabularyTest, TargetsTakeTheirNormFromThePrefixTheFrameRateOrTheDefault)
{
    // The film- prefix picks the 24000/1001 rate. The DVD target also sets 720x480, a GOP of 18
    // and 16:9 aspect.
    engine.ApplyOption("target", "film-dvd");
    EXPECT_EQ(std::make_pair(engine.Settings().FrameWidth, engine.Settings().FrameHeight),
              std::make_pair(720, 480));
    EXPECT_EQ(engine.Settings().FrameRate.Num, 24000);
    EXPECT_EQ(engine.Settings().FrameRate.Den, 1001);
    EXPECT_EQ(engine.OptionStore().CodecOptions[AVMEDIA_TYPE_VIDEO]->gop_size, 18);
    EXPECT_DOUBLE_EQ(engine.Settings().FrameAspectRatio, 16.0 / 9.0);
    EXPECT_TRUE(log.Has(LogLevel::Info, "Assuming 16:9 for aspect ratio"));

    TestEngine detected;
    // With no rate set and no input rates, the norm cannot be chosen, so the target throws.
    EXPECT_THROW(detected.ApplyOption("target", "dvd"), FFmpegException) << "no frame rate known yet";
    detected.ApplyOption("r", "25");
    // Surrounding spaces are trimmed. A rate of 25 pictures a second picks PAL, with 576 lines and
    // 48 kHz audio. The fixture's log also sees messages from this engine.
    detected.ApplyOption("target", " dvd ");
    EXPECT_TRUE(log.Has(LogLevel::Verbose, "Assuming PAL for target."));
    EXPECT_EQ(detected.Settings().FrameHeight, 576);
    EXPECT_EQ(detected.Settings().AudioSampleRate, 48000);

    TestEngine fromInput;
    fromInput.ApplyOption("r", "12");
    // A rate of 12 matches neither norm, so the input rates decide: 30000/1001 picks NTSC, which
    // gives 240 lines for this target.
    fromInput.inputRates = {{30000, 1001}};
    fromInput.ApplyOption("target", "vcd");
    EXPECT_EQ(fromInput.Settings().FrameHeight, 240);
    EXPECT_FLOAT_EQ(fromInput.Settings().MuxPreload, 0.44f);

    TestEngine fallback;
    fallback.ApplyOption("r", "12");
    // With no input rates, "auto" falls back to the third argument, pal, which gives 4:2:0; naming
    // ntsc gives 4:1:1.
    fallback.SetTarget("dv", "auto", "pal");
    EXPECT_EQ(fallback.Settings().FramePixFmt, AV_PIX_FMT_YUV420P);
    fallback.SetTarget("dv", "ntsc", "pal");
    EXPECT_EQ(fallback.Settings().FramePixFmt, AV_PIX_FMT_YUV411P);
}

} // namespace
} // namespace varno::test
