// Every built-in preset and every disc target must be taken whole by this library's encoders and
// muxers: an option that reaches no codec or format, or that the encoder leaves unused, fails.
#include "engine/options/builtin_presets.h"
#include "engine/options/option_text.h"
#include "fixtures/media_fixtures.h"
#include "media/old_option_spellings.h"
#include "media/option_store.h"
#include "support/temp_folder.h"
#include "test_engine.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace varno::test {
namespace {

// Options still in `dictionary` were not taken by whatever it was handed to.
std::string Leftovers(AVDictionary* dictionary)
{
    // av_dict_get with an empty key and AV_DICT_IGNORE_SUFFIX walks every entry in turn. Each
    // entry adds "key=value ", so a non-empty result names the leftovers in the failure message.
    std::string names;
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)))
        names += std::string(entry->key) + "=" + entry->value + " ";
    return names;
}

// With AV_OPT_SEARCH_FAKE_OBJ, av_opt_find2 searches a class without an object; it gets the
// address of a class pointer, hence the local copy. A null class, as for a codec without private
// options, knows no name.
bool Knows(const AVClass* options, const std::string& name)
{
    const AVClass* owner = options;
    return options && av_opt_find2(&owner, name.c_str(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ, nullptr);
}

// Holds the context, so it is freed when the holder goes out of scope, even after an ASSERT has
// returned early from OpenEncoder.
struct OpenedEncoder
{
    ~OpenedEncoder() { avcodec_free_context(&context); }
    AVCodecContext* context = nullptr;
};

// Opens `codecName` with everything the engine's store and settings hold for it.
void OpenEncoder(TestEngine& engine, const char* codecName, OpenedEncoder& opened)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
    ASSERT_NE(codec, nullptr) << codecName;
    opened.context = avcodec_alloc_context3(codec);
    AVCodecContext* context = opened.context;
    const OptionDefaults& store = engine.OptionStore();
    const EngineSettings& settings = engine.Settings();
    const bool video = codec->type == AVMEDIA_TYPE_VIDEO;
    // Generic codec options for the codec's media type, limited to encoding options of that type.
    ApplyOptions(store, context, store.CodecOptions[codec->type].get(),
                 AV_OPT_FLAG_ENCODING_PARAM | (video ? AV_OPT_FLAG_VIDEO_PARAM : AV_OPT_FLAG_AUDIO_PARAM));
    if (video) {
        // When the settings leave a value unset, 320x240 and 25 pictures a second are used.
        context->width = settings.FrameWidth > 0 ? settings.FrameWidth : 320;
        context->height = settings.FrameHeight > 0 ? settings.FrameHeight : 240;
        const Rational rate = settings.FrameRate.Den > 0 ? settings.FrameRate : Rational{25, 1};
        // The time base is the inverse of the rate; 30000/1001 gives 1001/30000.
        context->time_base = {rate.Den, rate.Num};
        context->framerate = {rate.Num, rate.Den};
        // A negative FramePixFmt means unset, and then the codec's first listed pixel format is
        // used.
        context->pix_fmt =
            settings.FramePixFmt >= 0 ? static_cast<AVPixelFormat>(settings.FramePixFmt) : codec->pix_fmts[0];
        if (settings.FrameAspectRatio > 0) {
            // Turns the display aspect into a sample aspect: 4/3 at 720x576 gives 4/3 * 576 / 720
            // = 16/15, with numerator and denominator at most 255.
            context->sample_aspect_ratio =
                av_d2q(settings.FrameAspectRatio * context->height / context->width, 255);
        }
    } else {
        context->sample_fmt = codec->sample_fmts[0];
        context->sample_rate = settings.AudioSampleRate;
        av_channel_layout_default(&context->ch_layout, settings.AudioChannels);
        // One time-base tick per audio sample.
        context->time_base = {1, context->sample_rate};
    }
    AVDictionary* privateOptions = nullptr;
    // Private options go in a dictionary; avcodec_open2 removes the ones it takes, so whatever
    // remains was unused.
    ApplyPrivateOptions(store, codec->priv_class, &privateOptions);
    const int result = avcodec_open2(context, codec, &privateOptions);
    EXPECT_GE(result, 0) << codecName;
    EXPECT_EQ(Leftovers(privateOptions), "") << codecName << " left options unused";
    av_dict_free(&privateOptions);
}

// Each preset line, in today's spelling, is known to the generic codec options or to the H.264 encoder.
TEST(LibraryAcceptance, EveryBuiltinPresetConfiguresTheH264Encoder)
{
    LoadMediaLibraries();
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    ASSERT_NE(x264, nullptr);
    // A fixed count, so that adding or dropping a preset fails here until the test is updated.
    ASSERT_EQ(BuiltinPresets().size(), 40u);
    for (const OptionsPreset& preset : BuiltinPresets()) {
        SCOPED_TRACE(preset.Name);
        for (const OptionLine& line : ParseOptionText(preset.Text)) {
            // One old line may become several names in today's spelling, and each of them is
            // checked.
            for (const auto& [name, value] : TranslateOldOption(line.Name, line.Value)) {
                EXPECT_TRUE(Knows(avcodec_get_class(), name) || Knows(x264->priv_class, name))
                    << line.Name << " as " << name;
            }
        }
        // A fresh engine for each preset, so that no preset's settings carry over into the next.
        TestEngine engine;
        engine.ApplyOption("vcodec", "libx264");
        engine.ApplyOption("vpre", preset.Name);
        OpenedEncoder opened;
        OpenEncoder(engine, "libx264", opened);
    }
}

struct TargetCase
{
    const char* Target;
    const char* Muxer;
    const char* AudioEncoder; // nullptr: the target names none
};

TEST(LibraryAcceptance, EveryTargetOpensItsEncodersAndWritesItsContainer)
{
    LoadMediaLibraries();
    const TargetCase cases[] = {
        {"pal-vcd", "vcd", "mp2"},    {"ntsc-vcd", "vcd", "mp2"}, {"pal-svcd", "svcd", "mp2"},
        {"ntsc-svcd", "svcd", "mp2"}, {"pal-dvd", "dvd", "ac3"},  {"ntsc-dvd", "dvd", "ac3"},
        {"film-dvd", "dvd", "ac3"},   {"pal-dv", "dv", nullptr},  {"ntsc-dv", "dv", nullptr},
        {"pal-dv50", "dv", nullptr},
    };
    TempFolder folder;
    for (const TargetCase& target : cases) {
        SCOPED_TRACE(target.Target);
        TestEngine engine;
        engine.ApplyOption("target", target.Target);
        const EngineSettings& settings = engine.Settings();
        EXPECT_EQ(settings.ForcedFormat, target.Muxer);

        // DV targets name no video codec, so dvvideo is opened for them.
        const char* videoEncoder = settings.VideoCodecName ? settings.VideoCodecName->c_str() : "dvvideo";
        OpenedEncoder video;
        OpenEncoder(engine, videoEncoder, video);
        OpenedEncoder audio;
        if (target.AudioEncoder) {
            EXPECT_EQ(settings.AudioCodecName, target.AudioEncoder);
            OpenEncoder(engine, target.AudioEncoder, audio);
        }
        // HasFailure covers the whole test, so after any failed target the remaining ones are
        // skipped rather than muxed with broken encoders.
        if (::testing::Test::HasFailure())
            return;

        AVFormatContext* output = nullptr;
        const std::string path = folder.File(std::string(target.Target) + ".mpg");
        ASSERT_GE(avformat_alloc_output_context2(&output, nullptr, target.Muxer, path.c_str()), 0);
        const OptionDefaults& store = engine.OptionStore();
        ApplyOptions(store, output, store.FormatOptions.get(), AV_OPT_FLAG_ENCODING_PARAM);
        // audio.context stays null for the DV targets, which therefore get only a video stream.
        for (AVCodecContext* encoder : {video.context, audio.context}) {
            if (!encoder)
                continue;
            AVStream* stream = avformat_new_stream(output, nullptr);
            avcodec_parameters_from_context(stream->codecpar, encoder);
            stream->time_base = encoder->time_base;
        }
        // Seconds become AV_TIME_BASE units, for example 0.7 becomes 700000.
        output->max_delay = static_cast<int>(settings.MuxMaxDelay * AV_TIME_BASE);
        AVDictionary* muxerOptions = nullptr;
        ApplyPrivateOptions(store, output->oformat->priv_class, &muxerOptions);
        // Set only for muxers whose class lists preload; for others the entry would stay behind
        // and fail the leftover check.
        if (Knows(output->oformat->priv_class, "preload")) {
            av_dict_set_int(&muxerOptions, "preload",
                            static_cast<std::int64_t>(settings.MuxPreload * AV_TIME_BASE), 0);
        }
        // The header is written before the trailer, and pb is closed before the context is freed.
        ASSERT_GE(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
        EXPECT_GE(avformat_write_header(output, &muxerOptions), 0);
        EXPECT_EQ(Leftovers(muxerOptions), "");
        av_write_trailer(output);
        av_dict_free(&muxerOptions);
        avio_closep(&output->pb);
        avformat_free_context(output);
    }
}

} // namespace
} // namespace varno::test
