// The two shipped format-parameter files against the catalogs and against the media library in use.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "base/text_rules.h"
#include "devices/recording_prompter.h"
#include "profiles/catalog_data.h"
#include "profiles/encoder_tables.h"
#include "profiles/format_parameters.h"
#include "profiles/parameter_rules.h"
#include "profiles/settings_keys.h"
#include "support/temp_folder.h"

namespace varno {
namespace {

using namespace format_keys;

// A test parameter: the edition and the name of its shipped format-parameter data file.
struct ShippedFile
{
    Edition edition;
    const char* name;
};

// GoogleTest uses this to print the parameter as the file's name in failure messages.
void PrintTo(const ShippedFile& file, std::ostream* stream)
{
    *stream << file.name;
}

// The instantiated tests are named after the edition instead of a running index.
std::string PrintName(const ::testing::TestParamInfo<ShippedFile>& info)
{
    return std::string(EditionName(info.param.edition));
}

class ShippedFormatFile : public ::testing::TestWithParam<ShippedFile>
{
protected:
    // Each test loads the parameter's shipped file from the test data folder.
    IniFile format{test::DataFile(GetParam().name)};
};

// The encoder the run will really open for a stored "paraVideoEncoder"/"paraAudioEncoder" value.
const AVCodec* EncoderFor(const std::string& value)
{
    // A container name stored as the video encoder stands for that muxer's default video codec.
    // Any other value is looked up through CurrentEncoderName.
    if (IsContainerVideoEncoder(value)) {
        const AVOutputFormat* muxer = av_guess_format(value.c_str(), nullptr, nullptr);
        return muxer ? avcodec_find_encoder(muxer->video_codec) : nullptr;
    }
    return avcodec_find_encoder_by_name(CurrentEncoderName(value).c_str());
}

TEST_P(ShippedFormatFile, HasExactlyOneSectionPerProfile)
{
    IniDocument document = format.Load();
    std::set<std::string> expected;
    for (const ProfileEntry& profile : CatalogProfiles(GetParam().edition))
        expected.insert(settings::FormatSection(profile.Code));
    std::vector<std::string> names = document.SectionNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    // Comparing the counts as well catches a section name given twice, which the set comparison
    // alone would fold into one.
    EXPECT_EQ(names.size(), expected.size());
}

TEST_P(ShippedFormatFile, EveryProfileOffersWhatThisLibraryCanProduce)
{
    IniDocument document = format.Load();
    for (const ProfileEntry& profile : CatalogProfiles(GetParam().edition)) {
        SCOPED_TRACE(profile.Name);
        const std::string section = settings::FormatSection(profile.Code);
        ParameterCombos combos;
        // The settings path does not exist, so every list comes from the format file alone.
        LoadProfileParameters(format, IniFile("/nonexistent/settings.ini"), std::to_string(profile.Code),
                              combos);

        // The container: a recognised tag names the muxer, anything else leaves it to the extension.
        std::string tag = LowerCase(document.Value(section, kFormat).value_or("null"));
        std::string extension = document.Value(section, kFileExt).value_or("");
        EXPECT_FALSE(extension.empty());
        const AVOutputFormat* muxer = av_guess_format(nullptr, ("out." + extension).c_str(), nullptr);
        EXPECT_NE(muxer, nullptr) << "no muxer for ." << extension;
        static const std::set<std::string> containerTags{"ipod", "3gp", "3g2", "avi",    "psp",
                                                         "mov",  "vcd", "flv", "mpegts", "vob"};
        if (containerTags.count(tag) != 0) {
            EXPECT_NE(av_guess_format(tag.c_str(), nullptr, nullptr), nullptr) << tag;
        }

        const ComboState& video = combos[ParamCombo::VideoEncoder];
        for (const std::string& name : video.Items) {
            std::optional<std::string> value = VideoEncoderValue(name);
            ASSERT_TRUE(value) << "unknown video encoder " << name;
            EXPECT_NE(EncoderFor(*value), nullptr) << "no encoder for " << name;
        }
        const ComboState& audio = combos[ParamCombo::AudioEncoder];
        for (const std::string& name : audio.Items) {
            std::optional<std::string> value = AudioEncoderValue(name);
            ASSERT_TRUE(value) << "unknown audio encoder " << name;
            const AVCodec* encoder = EncoderFor(*value);
            ASSERT_NE(encoder, nullptr) << "no encoder for " << name;
            for (const std::string& rate : combos[ParamCombo::SampleRate].Items) {
                ASSERT_TRUE(IsInteger(rate)) << rate;
                // An encoder that lists no sample rates is not checked for any rate. A listed
                // one's rates end at a zero entry.
                if (encoder->supported_samplerates == nullptr)
                    continue;
                bool supported = false;
                for (const int* r = encoder->supported_samplerates; *r != 0; ++r)
                    supported = supported || *r == std::stoi(rate);
                EXPECT_TRUE(supported) << name << " cannot encode " << rate << " Hz";
            }
        }
        EXPECT_TRUE(!video.Items.empty() || !audio.Items.empty()) << "a profile produces something";

        // Sizes are "WxH" with both sides positive and even, for example 320x240. Only "as source"
        // is exempt.
        for (const std::string& size : combos[ParamCombo::VideoSize].Items) {
            if (size == "as source")
                continue;
            std::size_t x = size.find('x');
            ASSERT_NE(x, std::string::npos) << size;
            std::optional<int> w = ParseInteger(size.substr(0, x));
            std::optional<int> h = ParseInteger(size.substr(x + 1));
            ASSERT_TRUE(w && h) << size;
            EXPECT_TRUE(*w > 0 && *h > 0 && *w % 2 == 0 && *h % 2 == 0) << size;
        }
        for (ParamCombo numbers :
             {ParamCombo::VideoBitRate, ParamCombo::FrameRate, ParamCombo::AudioBitRate}) {
            for (const std::string& item : combos[numbers].Items)
                EXPECT_TRUE(item == "as source" || IsNumber(item)) << item;
        }
        for (const std::string& channel : combos[ParamCombo::Channel].Items)
            EXPECT_TRUE(ChannelValue(channel)) << channel;
        // Every profile with audio offers the same fixed volume list, from 25% to 400%.
        if (!audio.Items.empty()) {
            EXPECT_EQ(combos[ParamCombo::Volume].Items,
                      SplitList("25%,50%,75%,100%,125%,150%,175%,200%,250%,300%,350%,400%"));
        }
    }
}

// "Default" on every profile picks valid positions: no message, no conversion error, and every stored
// choice is one the library accepts.
TEST_P(ShippedFormatFile, DefaultPositionsAreValidForEveryProfile)
{
    test::TempFolder folder;
    IniFile settings(folder.File("settings.ini"));
    RecordingPrompter prompter;
    // The editor writes the chosen defaults into the temporary settings file and reports any
    // message through the recording prompter.
    ParameterEditor editor(settings, format, prompter);
    for (const ProfileEntry& profile : CatalogProfiles(GetParam().edition)) {
        SCOPED_TRACE(profile.Name);
        editor.SetFormatCode(std::to_string(profile.Code));
        ParameterCombos combos;
        editor.Load(combos);
        ASSERT_NO_THROW(editor.RestoreDefaults(combos));
        EXPECT_TRUE(prompter.prompts.empty()) << (prompter.prompts.empty() ? "" : prompter.prompts[0].Text);
        // Prompts are cleared per profile, so one failure is reported against its own profile
        // only.
        prompter.prompts.clear();

        const std::string section = settings::FormatSection(profile.Code);
        for (ParamCombo picked : {ParamCombo::VideoSize, ParamCombo::VideoBitRate, ParamCombo::FrameRate,
                                  ParamCombo::VideoEncoder, ParamCombo::AudioBitRate, ParamCombo::SampleRate,
                                  ParamCombo::AudioEncoder, ParamCombo::Channel, ParamCombo::Volume}) {
            const ComboState& combo = combos[picked];
            if (!combo.Items.empty()) {
                // A negative ItemIndex would mean the default chose no entry of a non-empty list.
                EXPECT_GE(combo.ItemIndex, 0) << "default position outside its list";
            }
        }
        // The stored video encoder is read back from the settings file under the profile's
        // section. Profiles without video must store none.
        std::string videoEncoder = settings.ReadString(section, kParaVideoEncoder, "");
        if (!combos[ParamCombo::VideoEncoder].Items.empty()) {
            EXPECT_NE(EncoderFor(videoEncoder), nullptr) << videoEncoder;
        } else {
            EXPECT_EQ(videoEncoder, "") << "audio profiles store no video encoder";
        }
    }
}

// Each test runs once per edition, against that edition's shipped file.
INSTANTIATE_TEST_SUITE_P(Editions, ShippedFormatFile,
                         ::testing::Values(ShippedFile{Edition::General, "varnovideoformat.ini"},
                                           ShippedFile{Edition::Zune, "varnozuneformat.ini"}),
                         PrintName);

} // namespace
} // namespace varno
