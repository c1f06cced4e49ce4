/*
 * Tests the store of default options. SetDefaultOption checks a name and value against the
 * libraries' option tables, writes the value into the per-media-type codec contexts, the format
 * context, the scaler context or the private options, and records the accepted name. ApplyOptions
 * and ApplyPrivateOptions later copy stored values into a real codec context or an encoder's
 * dictionary. TranslateOldOption turns old x264 and MPEG-2 spellings into current options. Each
 * test starts from a store allocated in SetUp and a logger handler that records every line with
 * its level.
 */
#include "fixtures/media_fixtures.h"
#include "media/logger.h"
#include "media/old_option_spellings.h"
#include "media/option_store.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace varno {
namespace {

class OptionStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::LoadMediaLibraries();
        // The store's contexts must exist before any SetDefaultOption; a freed store refuses
        // options, as the freeing test shows.
        ASSERT_TRUE(AllocOptionDefaults(store, SWS_BICUBIC));
        LoggerInstance().SetOnLog(
            [this](const void*, std::uint32_t, LogLevel level, const std::string& text) {
                logged.push_back({level, text});
            });
    }

    void TearDown() override
    {
        LoggerInstance().SetOnLog({});
        // Restores the level, because the debug option raises it on the shared logger.
        LoggerInstance().SetLogLevel(LogLevel::Info);
    }

    // av_opt_get_int returns a negative code for an unknown name; that is reported as a failure
    // here and value stays 0.
    std::int64_t IntOption(void* context, const char* name)
    {
        std::int64_t value = 0;
        EXPECT_GE(av_opt_get_int(context, name, 0, &value), 0) << name;
        return value;
    }

    OptionDefaults store;
    std::vector<std::pair<LogLevel, std::string>> logged;
};

TEST_F(OptionStoreTest, BlankOrUnknownOptionsAreRefusedSilently)
{
    // Blank values, blank names and names no table knows, with or without a media-type letter, are
    // refused without a log line and leave no name recorded.
    const std::pair<const char*, const char*> refused[] = {
        {"b", ""},
        {"b", "   "},
        {"", "100"},
        {"  ", "100"},
        {"no_such_option", "1"},
        {"vno_such_option", "1"},
    };
    for (const auto& [name, value] : refused)
        EXPECT_FALSE(SetDefaultOption(store, name, value)) << name << "=" << value;
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(store.NameCount(), 0);
}

TEST_F(OptionStoreTest, ValuesOutOfRangeAreRefusedWithTheInvalidValueLine)
{
    // Known names with bad values: 500 is outside qmin's range, "many" is not a number and "bogus"
    // is not one of coder's constants.
    for (const auto& [name, value] :
         {std::pair{"qmin", "500"}, std::pair{"g", "many"}, std::pair{"coder", "bogus"}}) {
        logged.clear();
        EXPECT_FALSE(SetDefaultOption(store, name, value)) << name;
        // The libraries may explain the refusal first; the store's own line comes last.
        ASSERT_FALSE(logged.empty()) << name;
        EXPECT_EQ(logged.back().first, LogLevel::Error);
        EXPECT_EQ(logged.back().second,
                  "Invalid value \"" + std::string(value) + "\" for option \"" + name + "\"");
    }
    EXPECT_EQ(store.NameCount(), 0);
}

TEST_F(OptionStoreTest, GenericOptionsGoToEveryContextOfTheirMediaTypes)
{
    // A name without a type letter is written into every context whose media type the option's
    // flags allow.
    ASSERT_TRUE(SetDefaultOption(store, "b", "900000"));
    EXPECT_EQ(store.CodecOptions[0]->bit_rate, 900000); // video
    EXPECT_EQ(store.CodecOptions[1]->bit_rate, 900000); // audio
    EXPECT_EQ(store.CodecOptions[2]->bit_rate, 900000); // data takes any option
    EXPECT_NE(store.CodecOptions[3]->bit_rate, 900000); // not a subtitle option
    EXPECT_EQ(store.CodecOptions[4]->bit_rate, 900000); // attachment takes any option

    // "g" is a video option, so only the video context takes it.
    ASSERT_TRUE(SetDefaultOption(store, "g", "30"));
    EXPECT_EQ(store.CodecOptions[0]->gop_size, 30);
    EXPECT_NE(store.CodecOptions[1]->gop_size, 30);

    ASSERT_TRUE(SetDefaultOption(store, "fflags", "+genpts"));
    EXPECT_NE(store.FormatOptions->flags & AVFMT_FLAG_GENPTS, 0);
    ASSERT_TRUE(SetDefaultOption(store, "sws_flags", "lanczos"));
    EXPECT_EQ(IntOption(store.ScalerOptions.get(), "sws_flags"), SWS_LANCZOS);

    EXPECT_EQ(store.Names, (std::vector<std::string>{"b", "g", "fflags", "sws_flags"}));
}

TEST_F(OptionStoreTest, ALeadingLetterNamesTheMediaType)
{
    // A leading 'v' or 'a' limits the option to that type. The last check shows the recorded
    // names: "vb" becomes "b" and "abt" becomes "bt", while "ab" stays as given.
    ASSERT_TRUE(SetDefaultOption(store, "vb", "700000"));
    EXPECT_EQ(store.CodecOptions[0]->bit_rate, 700000);
    EXPECT_NE(store.CodecOptions[1]->bit_rate, 700000);
    ASSERT_TRUE(SetDefaultOption(store, "ab", "64000"));
    EXPECT_EQ(store.CodecOptions[1]->bit_rate, 64000);
    ASSERT_TRUE(SetDefaultOption(store, "abt", "8000"));
    EXPECT_EQ(store.CodecOptions[1]->bit_rate_tolerance, 8000);
    EXPECT_EQ(store.Names, (std::vector<std::string>{"b", "ab", "bt"}));
}

TEST_F(OptionStoreTest, TheDebugOptionRaisesTheLogLevel)
{
    // "debug" with any value here sets the shared logger to Debug, which TearDown undoes.
    ASSERT_TRUE(SetDefaultOption(store, "debug", "pict"));
    EXPECT_EQ(LoggerInstance().Level(), LogLevel::Debug);
}

TEST_F(OptionStoreTest, ApplyCopiesStoredOptionsWithAllFlags)
{
    ASSERT_TRUE(SetDefaultOption(store, "g", "30"));
    ASSERT_TRUE(SetDefaultOption(store, "ab", "64000"));
    ASSERT_TRUE(SetDefaultOption(store, "flags", "+qscale"));

    AVCodecContext* video = avcodec_alloc_context3(nullptr);
    // Copies the stored video context's options that carry both flags; the audio-only "ab" is left
    // out.
    ApplyOptions(store, video, store.CodecOptions[0].get(),
                 AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    EXPECT_EQ(video->gop_size, 30);
    EXPECT_NE(video->flags & AV_CODEC_FLAG_QSCALE, 0);
    EXPECT_NE(video->bit_rate, 64000) << "\"ab\" is an audio option";

    AVCodecContext* audio = avcodec_alloc_context3(nullptr);
    ApplyOptions(store, audio, store.CodecOptions[1].get(),
                 AV_OPT_FLAG_AUDIO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    EXPECT_EQ(audio->bit_rate, 64000);
    EXPECT_NE(audio->gop_size, 30);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
}

TEST_F(OptionStoreTest, FreeingEmptiesTheStoreAndAFreedStoreRefusesOptions)
{
    ASSERT_TRUE(SetDefaultOption(store, "g", "30"));
    // "preset" is not a generic option, so it goes to PrivateOptions, which freeing empties as
    // well.
    ASSERT_TRUE(SetDefaultOption(store, "preset", "slow"));
    FreeOptionDefaults(store);
    EXPECT_EQ(store.NameCount(), 0);
    EXPECT_TRUE(store.PrivateOptions.empty());
    EXPECT_EQ(store.FormatOptions, nullptr);
    EXPECT_FALSE(SetDefaultOption(store, "g", "30"));
}

// Opens `codecName` for a small picture with the store's private options for it; the dictionary must come
// back empty, so the encoder took every option it was given.
void ExpectEncoderTakesPrivateOptions(const OptionDefaults& store, const char* codecName,
                                      const std::vector<std::pair<std::string, std::string>>& expected)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
    // Skips when this build lacks the encoder.
    if (codec == nullptr)
        GTEST_SKIP() << codecName << " is not in this build of the libraries";
    AVDictionary* options = nullptr;
    // Fills the dictionary only with stored private options that the encoder's private class
    // knows.
    ApplyPrivateOptions(store, codec->priv_class, &options);
    for (const auto& [name, value] : expected) {
        const AVDictionaryEntry* entry = av_dict_get(options, name.c_str(), nullptr, AV_DICT_MATCH_CASE);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->value, value) << name;
    }
    // The count check makes sure nothing beyond the expected entries was added.
    EXPECT_EQ(av_dict_count(options), static_cast<int>(expected.size()));

    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    // A 64x48 YUV 4:2:0 picture at 25 fps is enough for avcodec_open2. That call removes the
    // options the encoder used from the dictionary, so any entry left was not taken.
    encoder->width = 64;
    encoder->height = 48;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = {1, 25};
    encoder->framerate = {25, 1};
    EXPECT_GE(avcodec_open2(encoder, codec, &options), 0);
    EXPECT_EQ(av_dict_count(options), 0) << "an option the encoder did not take";
    av_dict_free(&options);
    avcodec_free_context(&encoder);
}

TEST_F(OptionStoreTest, H264PrivateOptionsInOldAndNewSpellingsReachTheEncoder)
{
    // Old spellings such as flags2 "+wpred" or "directpred" are translated into x264 private
    // options as they are stored (weightb=1, direct-pred=1), and nothing is logged.
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"preset", "slow"},
             {"partitions", "+parti8x8+parti4x4+partp8x8+partb8x8"},
             {"flags2", "+mixed_refs+wpred+dct8x8+fastpskip"},
             {"directpred", "1"},
             {"coder", "1"},
             {"me_method", "umh"},
             {"wpredp", "2"},
             {"b_strategy", "1"},
             {"sc_threshold", "40"},
         })
        EXPECT_TRUE(SetDefaultOption(store, name, value)) << name;
    EXPECT_TRUE(logged.empty()) << (logged.empty() ? "" : logged[0].second);
    ExpectEncoderTakesPrivateOptions(store, "libx264",
                                     {{"preset", "slow"},
                                      {"partitions", "i8x8,i4x4,p8x8,b8x8"},
                                      {"mixed-refs", "1"},
                                      {"weightb", "1"},
                                      {"8x8dct", "1"},
                                      {"fast-pskip", "1"},
                                      {"direct-pred", "1"},
                                      {"coder", "1"},
                                      {"me_method", "umh"},
                                      {"wpredp", "2"},
                                      {"b_strategy", "1"},
                                      {"sc_threshold", "40"}});
}

TEST_F(OptionStoreTest, TheLinesOfTheSelectedPresetsAndOfTheDiscTargetsAreAccepted)
{
    const std::pair<const char*, const char*> lines[] = {
        // H.264 presets for portable players, in their older spellings
        {"coder", "1"},
        {"flags", "+loop"},
        {"level", "30"},
        {"cmp", "+chroma"},
        {"partitions", "+parti4x4+parti8x8+partp8x8+partb8x8"},
        {"me_method", "umh"},
        {"subq", "7"},
        {"me_range", "16"},
        {"g", "250"},
        {"keyint_min", "25"},
        {"sc_threshold", "40"},
        {"i_qfactor", "0.71"},
        {"b_strategy", "1"},
        {"qcomp", "0.6"},
        {"qmin", "10"},
        {"qmax", "51"},
        {"qdiff", "4"},
        {"bf", "3"},
        {"refs", "1"},
        {"directpred", "1"},
        {"trellis", "2"},
        {"b", "1250000"},
        {"maxrate", "1500000"},
        {"bufsize", "4000000"},
        {"bt", "256000"},
        {"flags2", "-wpred-dct8x8"},
        {"wpredp", "0"},
        {"cqp", "0"},
        // disc targets
        {"minrate", "1150000"},
        {"ab", "224000"},
        {"packetsize", "2324"},
        {"muxrate", "1411200"},
        {"flags", "+scan_offset"},
    };
    for (const auto& [name, value] : lines)
        EXPECT_TRUE(SetDefaultOption(store, name, value)) << name << "=" << value;
    // Every preset and disc-target line, old spellings included, must be accepted without a single
    // log line.
    EXPECT_TRUE(logged.empty()) << (logged.empty() ? "" : logged[0].second);
}

TEST_F(OptionStoreTest, MovedMpeg2FlagReachesOnlyTheMpeg2Encoder)
{
    // "+scan_offset" becomes a private option that only the MPEG-2 encoder's class knows, so
    // libx264 receives an empty dictionary.
    ASSERT_TRUE(SetDefaultOption(store, "flags", "+scan_offset"));
    ExpectEncoderTakesPrivateOptions(store, "mpeg2video", {{"scan_offset", "1"}});
    ExpectEncoderTakesPrivateOptions(store, "libx264", {});
}

TEST(OldOptionSpellings, TranslateToTodaysOptions)
{
    using Settings = std::vector<OptionSetting>;
    // Flag strings are split flag by flag. Known old flags become their own options, 1 for '+' and
    // 0 for '-'. Other flags stay under the original name, so "+bpyramid+fast" keeps "+fast" and
    // adds b-pyramid=normal. Partitions are renamed and joined by commas in the given order,
    // "-parti4x4" alone gives "none", and names like "g" pass through unchanged.
    const std::tuple<const char*, const char*, Settings> cases[] = {
        {"flags2",
         "+mixed_refs+wpred+dct8x8+fastpskip",
         {{"mixed-refs", "1"}, {"weightb", "1"}, {"8x8dct", "1"}, {"fast-pskip", "1"}}},
        {"flags2", "-wpred-dct8x8", {{"weightb", "0"}, {"8x8dct", "0"}}},
        {"flags2", "+bpyramid+fast", {{"flags2", "+fast"}, {"b-pyramid", "normal"}}},
        {"flags2", "+fast", {{"flags2", "+fast"}}},
        {"flags", "+scan_offset", {{"scan_offset", "1"}}},
        {"flags", "+loop+alt", {{"flags", "+loop"}, {"alternate_scan", "1"}}},
        {"flags", "mv4", {{"flags", "mv4"}}},
        {"partitions", "+parti8x8+parti4x4+partp8x8+partb8x8", {{"partitions", "i8x8,i4x4,p8x8,b8x8"}}},
        {"partitions", "+parti4x4+parti8x8+partp8x8", {{"partitions", "i4x4,i8x8,p8x8"}}},
        {"partitions", "-parti4x4", {{"partitions", "none"}}},
        {"partitions", "all", {{"partitions", "all"}}},
        {"directpred", "3", {{"direct-pred", "3"}}},
        {"cqp", "26", {{"qp", "26"}}},
        {"g", "250", {{"g", "250"}}},
    };
    for (const auto& [name, value, expected] : cases)
        EXPECT_EQ(TranslateOldOption(name, value), expected) << name << "=" << value;
}

} // namespace
} // namespace varno
