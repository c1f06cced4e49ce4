/*
 * Tests ParameterEditor, which turns changes to the parameter combos into checks, prompts and keys
 * stored in the formatInfo section named by its format code. SetUp writes five profiles to
 * format.ini and loads section 12 into the shared combos. A test then types or picks a value and
 * calls the handler for that combo. Handlers check typed text, map list entries to encoder names
 * or numbers, write para-prefixed values and i-prefixed positions, and copy h264 extras from the
 * profile. RestoreDefaults applies the profile's positions to the enabled combos.
 */
#include "base/text_rules.h"
#include "devices/recording_prompter.h"
#include "profiles/parameter_rules.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

using test::TempFolder;
using test::WriteTextFile;

class ParameterRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Section 12 holds lists, default positions and h264 extras, with a trailing space after
        // pcm_mulaw and a last volume entry that is not a number. Section 13 has a non-numeric
        // buffer size, 14 is audio-only, 15 starts its sizes with as source, and 16 has video
        // lists but a null video encoder.
        WriteTextFile(format.Path(), R"([formatInfo12]
VideoSize=320x240,640x480,720x480
VideoBitRate=384,768
FrameRate=15,25,29.97
VideoEncoder=mpeg-4,h264,xvid,mov,wmv9
AudioBitRate=64,96,128
SampleRate=22050,44100
AudioEncoder=aac,mp3,AC-3,pcm_mulaw ,amr_nb,speex
Channel=as source,mono 1 channel,stereo 2 channels,quad
Volume=25%,50%,75%,100%,125%,150%,175%,200%,250%,300%,350%,400%,lots%
iVideoSize=1
iVideoBitRate=1
iFrameRate=2
iVideoEncoder=1
iAudioBitRate=2
iSampleRate=1
iChannel=2
iVolume=3
iAudioEncoder=1
paraBitExact=TRUE
paraMaxBitrate=768
paraBufferSize=0
paraLevel=13
paraQscale=
paraGop=
paraCoder=0
[formatInfo13]
VideoEncoder=h264
paraMaxBitrate=2000
paraBufferSize=big
paraLevel=30
[formatInfo14]
VideoSize=null
VideoBitRate=null
FrameRate=null
VideoEncoder=null
AudioBitRate=128
SampleRate=44100
AudioEncoder=mp3
Channel=stereo 2 channels
Volume=25%,50%,75%,100%,125%,150%,175%,200%,250%,300%,350%,400%
iVolume=3
[formatInfo15]
VideoSize=as source,640x480
VideoEncoder=mpeg-4
[formatInfo16]
VideoSize=320x240,640x480
VideoBitRate=
VideoEncoder=null
AudioEncoder=mp3
SampleRate=44100
)");
        editor.SetFormatCode("12");
        // Load comes after SetFormatCode so the combos are filled from section 12.
        editor.Load(combos);
    }

    std::string Stored(const std::string& key)
    {
        return settings.ReadString("formatInfo" + editor.FormatCode(), key, "<none>");
    }

    void Pick(ParamCombo which, int index) { combos[which].Select(index); }

    TempFolder folder;
    IniFile format{folder.File("format.ini")};
    IniFile settings{folder.File("settings.ini")};
    RecordingPrompter prompter;
    // Declared after the two files and the prompter, which it is given at construction.
    ParameterEditor editor{settings, format, prompter};
    ParameterCombos combos;
};

TEST_F(ParameterRulesTest, FrameSizeCheckCorrectsAndStores)
{
    // Odd sides are rounded down to even with 2 as the smallest: 321x241 becomes 320x240, and 0x0
    // or 1x2 become 2x2. A size found in the list stores its position (640x480 stores 1), and any
    // other accepted size stores 0. Text that is not a size restores 640x480, the profile's
    // position 1, and stores nothing.
    struct Case
    {
        std::string typed;
        std::string field;      // the field after the check
        std::string storedSize; // "<none>" when nothing is written
        std::string storedIndex;
        std::string message; // empty when none
    } cases[] = {
        {"321x241", "320x240", "320x240", "0",
         "Frame Size must be a multiple of 2.\nThe correct value:320x240"},
        {"0x0", "2x2", "2x2", "0", "Frame Size must be a multiple of 2.\nThe correct value:2x2"},
        {"1x2", "2x2", "2x2", "0", "Frame Size must be a multiple of 2.\nThe correct value:2x2"},
        {"640x480", "640x480", "640x480", "1", ""},
        {"800x600", "800x600", "800x600", "0", ""},
        {"640x", "640x480", "<none>", "<none>", "Frame Size is not a valid value!"},
        {"640", "640x480", "<none>", "<none>", "Frame Size is not a valid value!"},
        {"-4x-6", "640x480", "<none>", "<none>", "Frame Size is not a valid value!"},
        {"99999999999x2", "640x480", "<none>", "<none>", "Frame Size is not a valid value!"},
        {"1x2x4", "640x480", "<none>", "<none>", "Frame Size is not a valid value!"},
        {"as source", "as source", "as source", "0", ""},
        {"As Source", "As Source", "as source", "0", ""},
        {"keep as source please", "keep as source please", "<none>", "<none>", ""},
    };
    // Each case gets an empty settings file and its own editor, so keys stored by one case cannot
    // satisfy the next. The combos are shared, but each case types fresh text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TempFolder fresh;
        IniFile freshSettings(fresh.File("s.ini"));
        ParameterEditor check(freshSettings, format, prompter);
        check.SetFormatCode("12");
        prompter.prompts.clear();
        combos[ParamCombo::VideoSize].SetTypedText(c.typed);

        check.VideoSizeLeft(combos);

        // as source in any case is stored lower-cased while the field keeps the typed spelling.
        // Longer text containing it stays as typed, with nothing stored and no message.
        EXPECT_EQ(combos[ParamCombo::VideoSize].Text, c.field);
        EXPECT_EQ(freshSettings.ReadString("formatInfo12", "paraVideoSize", "<none>"), c.storedSize);
        EXPECT_EQ(freshSettings.ReadString("formatInfo12", "iVideoSize", "<none>"), c.storedIndex);
        if (c.message.empty()) {
            EXPECT_TRUE(prompter.prompts.empty());
        } else {
            ASSERT_EQ(prompter.prompts.size(), 1u);
            EXPECT_EQ(prompter.prompts[0].Text, c.message);
            // Corrections carry the title Input Error! and refusals an empty title, and the
            // stored-size column tells the two apart.
            EXPECT_EQ(prompter.prompts[0].Title, c.storedSize == "<none>" ? "" : "Input Error!");
        }
    }
}

TEST_F(ParameterRulesTest, KeyFilters)
{
    ComboState field;
    field.SetTypedText("320x240");
    EXPECT_FALSE(editor.SizeKeyFilter(field, 'x')) << "a second x";
    EXPECT_TRUE(editor.SizeKeyFilter(field, '7'));
    EXPECT_TRUE(editor.SizeKeyFilter(field, kBackspaceKey));
    field.SetTypedText("320");
    EXPECT_TRUE(editor.SizeKeyFilter(field, 'x'));
    EXPECT_FALSE(editor.SizeKeyFilter(field, 'a'));
    field.SetTypedText("");
    EXPECT_TRUE(editor.SizeKeyFilter(field, 'a')) << "an empty field takes any key; leaving it checks";
    // Only the two refused keys beep, and the size filter shows no message for them.
    EXPECT_EQ(prompter.beeps, 2);
    EXPECT_TRUE(prompter.prompts.empty());

    for (char key : std::string("abc")) {
        EXPECT_FALSE(editor.DigitKeyFilter(key));
    }
    EXPECT_TRUE(editor.DigitKeyFilter('5'));
    EXPECT_TRUE(editor.DigitKeyFilter(kBackspaceKey));
    // Each refused letter both prompts and beeps, which takes the beep count from 2 to 5.
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>(3, "Please enter numerical."));
    EXPECT_EQ(prompter.beeps, 5);
}

TEST_F(ParameterRulesTest, NumberChecksStoreValidTextAndRefuseTheRest)
{
    combos[ParamCombo::VideoBitRate].SetTypedText("abc");
    editor.VideoBitRateChanged(combos);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Video BitRate is not a valid value!"});
    EXPECT_EQ(combos[ParamCombo::VideoBitRate].Text, "768") << "the second item is selected";
    EXPECT_EQ(Stored("paraVideoBitRate"), "<none>");

    combos[ParamCombo::VideoBitRate].SetTypedText("1500");
    editor.VideoBitRateChanged(combos);
    EXPECT_EQ(Stored("paraVideoBitRate"), "1500");
    EXPECT_EQ(Stored("iVideoBitRate"), "-1") << "typed values have no position";

    Pick(ParamCombo::VideoBitRate, 0);
    editor.VideoBitRateChanged(combos);
    EXPECT_EQ(Stored("iVideoBitRate"), "0");

    combos[ParamCombo::AudioBitRate].SetTypedText("96.5");
    editor.AudioBitRateChanged(combos);
    EXPECT_EQ(Stored("paraAudioBitRate"), "96.5") << "audio bit rates may be decimal";
    combos[ParamCombo::SampleRate].SetTypedText("44.1");
    editor.SampleRateChanged(combos);
    // The decimal 44.1 is refused here, though an audio bit rate accepts a decimal.
    EXPECT_EQ(prompter.Texts().back(), "Audio SampleRate is not a valid value!");
    combos[ParamCombo::SampleRate].SetTypedText("as source");
    editor.SampleRateChanged(combos);
    EXPECT_EQ(Stored("paraSampleRate"), "as source");
    combos[ParamCombo::AudioBitRate].SetTypedText("");
    editor.AudioBitRateChanged(combos);
    // Empty text counts as invalid rather than as nothing to store.
    EXPECT_EQ(prompter.Texts().back(), "Audio BitRate is not a valid value!");
}

TEST_F(ParameterRulesTest, PickOnlyCombosStoreMappedValues)
{
    // Volume stores 256 per 100 percent: entry 5 is 150% and gives 384, and entry 11 is 400% and
    // gives 1024. Zoom stores only its code, so both of its keys are paraZoom.
    struct Case
    {
        ParamCombo combo;
        int index;
        void (ParameterEditor::*handler)(ParameterCombos&) const;
        std::string indexKey;
        std::string expectedIndex;
        std::string valueKey;
        std::string expectedValue;
    } cases[] = {
        {ParamCombo::FrameRate, 2, &ParameterEditor::FrameRateChanged, "iFrameRate", "2", "paraFrameRate",
         "29.97"},
        {ParamCombo::VideoEncoder, 0, &ParameterEditor::VideoEncoderChanged, "iVideoEncoder", "0",
         "paraVideoEncoder", "mpeg4"},
        {ParamCombo::VideoEncoder, 2, &ParameterEditor::VideoEncoderChanged, "iVideoEncoder", "2",
         "paraVideoEncoder", "libxvid"},
        {ParamCombo::VideoEncoder, 3, &ParameterEditor::VideoEncoderChanged, "iVideoEncoder", "3",
         "paraVideoEncoder", "mov"},
        {ParamCombo::VideoEncoder, 4, &ParameterEditor::VideoEncoderChanged, "iVideoEncoder", "4",
         "paraVideoEncoder", "mov"}, // unknown name: the previous value stays
        {ParamCombo::AudioEncoder, 0, &ParameterEditor::AudioEncoderChanged, "iAudioEncoder", "0",
         "paraAudioEncoder", "libfaac"},
        {ParamCombo::AudioEncoder, 2, &ParameterEditor::AudioEncoderChanged, "iAudioEncoder", "2",
         "paraAudioEncoder", "ac3"},
        {ParamCombo::AudioEncoder, 3, &ParameterEditor::AudioEncoderChanged, "iAudioEncoder", "3",
         "paraAudioEncoder", "pcm_mulaw"},
        {ParamCombo::AudioEncoder, 4, &ParameterEditor::AudioEncoderChanged, "iAudioEncoder", "4",
         "paraAudioEncoder", "libopencore_amrnb"},
        {ParamCombo::Channel, 0, &ParameterEditor::ChannelChanged, "iChannel", "0", "paraChannel",
         "as source"},
        {ParamCombo::Channel, 1, &ParameterEditor::ChannelChanged, "iChannel", "1", "paraChannel", "1"},
        {ParamCombo::Channel, 3, &ParameterEditor::ChannelChanged, "iChannel", "3", "paraChannel", "1"},
        {ParamCombo::Volume, 5, &ParameterEditor::VolumeChanged, "iVolume", "5", "paraVolume", "384"},
        {ParamCombo::Volume, 11, &ParameterEditor::VolumeChanged, "iVolume", "11", "paraVolume", "1024"},
        {ParamCombo::Zoom, 1, &ParameterEditor::ZoomChanged, "paraZoom", "lbox", "paraZoom", "lbox"},
        {ParamCombo::Zoom, 2, &ParameterEditor::ZoomChanged, "paraZoom", "pan", "paraZoom", "pan"},
    };
    // Rows run in order against one settings file, so each row sees what earlier rows stored. wmv9
    // has no mapped name and leaves mov from the row before. quad stores 1, the value the mono row
    // left.
    for (const Case& c : cases) {
        SCOPED_TRACE(combos[c.combo].Items[static_cast<std::size_t>(c.index)]);
        Pick(c.combo, c.index);
        (editor.*c.handler)(combos);
        EXPECT_EQ(Stored(c.indexKey), c.expectedIndex);
        EXPECT_EQ(Stored(c.valueKey), c.expectedValue);
    }
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(ParameterRulesTest, H264CopiesItsExtraParameters)
{
    // Position 1 of section 12's encoder list is h264, and picking it also copies the profile's
    // extra para keys into the settings.
    Pick(ParamCombo::VideoEncoder, 1);
    editor.VideoEncoderChanged(combos);
    EXPECT_EQ(Stored("paraVideoEncoder"), "libx264");
    EXPECT_EQ(Stored("paraBitExact"), "TRUE");
    EXPECT_EQ(Stored("paraMaxBitrate"), "768");
    EXPECT_EQ(Stored("paraBufferSize"), "<none>") << "0 is not above 0";
    EXPECT_EQ(Stored("paraLevel"), "13");
    EXPECT_EQ(Stored("paraQscale"), "<none>") << "empty values are skipped";
    // Coder's 0 is copied, so the above-zero rule seen for the buffer size does not cover every
    // key.
    EXPECT_EQ(Stored("paraCoder"), "0");

    // A value that is not a number stops the copy with a conversion error; earlier values are kept.
    editor.SetFormatCode("13");
    editor.Load(combos);
    Pick(ParamCombo::VideoEncoder, 0);
    // Section 13's buffer size is big. The checks below show the maximum bit rate copied before
    // the failure and the level not reached.
    EXPECT_THROW(editor.VideoEncoderChanged(combos), ConversionError);
    EXPECT_EQ(Stored("paraVideoEncoder"), "libx264");
    EXPECT_EQ(Stored("paraMaxBitrate"), "2000");
    EXPECT_EQ(Stored("paraLevel"), "<none>");
}

TEST_F(ParameterRulesTest, VolumeThatIsNotANumberRaisesAConversionError)
{
    // Entry 12 is lots%, the last volume entry in section 12.
    Pick(ParamCombo::Volume, 12);
    try {
        editor.VolumeChanged(combos);
        FAIL() << "no conversion error";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), "'lots' is not a valid integer value");
    }
    // The position is written before the percentage is converted, so it survives the failure.
    EXPECT_EQ(Stored("iVolume"), "12");
    EXPECT_EQ(Stored("paraVolume"), "<none>");
}

TEST_F(ParameterRulesTest, DefaultSelectsAndStoresTheProfilePositions)
{
    combos[ParamCombo::VideoSize].SetTypedText("100x100");
    // The expectations trace the profile's positions. Frame rate 2 is 29.97, and audio encoder 1
    // is mp3, stored as libmp3lame. Channel 2 is stereo, stored as 2, and volume 3 is 100%, stored
    // as 256. The default encoder h264 also brings its extras, such as level 13.
    editor.RestoreDefaults(combos);
    EXPECT_TRUE(prompter.prompts.empty());
    EXPECT_EQ(combos[ParamCombo::FrameRate].Text, "29.97");
    EXPECT_EQ(Stored("iFrameRate"), "2");
    EXPECT_EQ(Stored("paraFrameRate"), "29.97");
    EXPECT_EQ(Stored("paraVideoSize"), "640x480");
    EXPECT_EQ(Stored("iVideoSize"), "1");
    EXPECT_EQ(Stored("paraVideoEncoder"), "libx264");
    EXPECT_EQ(Stored("paraLevel"), "13");
    // Zoom gets full although the profile names no zoom.
    EXPECT_EQ(Stored("paraZoom"), "full");
    EXPECT_EQ(Stored("paraAudioEncoder"), "libmp3lame");
    EXPECT_EQ(Stored("paraAudioBitRate"), "128");
    EXPECT_EQ(Stored("paraSampleRate"), "44100");
    EXPECT_EQ(Stored("paraChannel"), "2");
    EXPECT_EQ(Stored("paraVolume"), "256");
}

TEST_F(ParameterRulesTest, DefaultAsSourceSizeReplacesAnOlderStoredSize)
{
    editor.SetFormatCode("15");
    settings.WriteString("formatInfo15", "paraVideoSize", "400x300");
    editor.Load(combos);
    // Load shows the stored 400x300 rather than a profile entry.
    EXPECT_EQ(combos[ParamCombo::VideoSize].Text, "400x300");
    // Section 15 has no iVideoSize, and Default lands on its first entry, as source, which
    // overwrites the stored 400x300.
    editor.RestoreDefaults(combos);
    EXPECT_EQ(combos[ParamCombo::VideoSize].Text, "as source");
    EXPECT_EQ(Stored("paraVideoSize"), "as source");
    EXPECT_TRUE(prompter.prompts.empty());
}

// The video combos of an audio profile are off: neither "Default" nor the frame-size commit at Start
// complains about their empty fields.
TEST_F(ParameterRulesTest, DisabledCombosAreLeftAlone)
{
    editor.SetFormatCode("14");
    editor.Load(combos);
    editor.RestoreDefaults(combos);
    editor.VideoSizeLeft(combos);
    EXPECT_TRUE(prompter.prompts.empty());
    EXPECT_EQ(Stored("paraVideoSize"), "<none>");
    EXPECT_EQ(Stored("paraVideoEncoder"), "<none>");
    // The enabled audio combos are still stored.
    EXPECT_EQ(Stored("paraAudioEncoder"), "libmp3lame");
    EXPECT_EQ(Stored("paraVolume"), "256");

    // Video lists with values in a profile without video encoders stay off after "Default" too.
    editor.SetFormatCode("16");
    editor.Load(combos);
    editor.RestoreDefaults(combos);
    EXPECT_FALSE(combos[ParamCombo::VideoSize].Enabled);
    EXPECT_FALSE(combos[ParamCombo::VideoBitRate].Enabled);
    EXPECT_TRUE(combos[ParamCombo::SampleRate].Enabled);
    EXPECT_TRUE(prompter.prompts.empty());
    // Nothing is stored for the disabled size even though its list has entries.
    EXPECT_EQ(Stored("paraVideoSize"), "<none>");
    EXPECT_EQ(Stored("paraSampleRate"), "44100");
}

} // namespace
} // namespace varno
