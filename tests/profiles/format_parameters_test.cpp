/*
 * Checks how a profile's lists in one INI file and the user's stored choices in another become the
 * states of the parameter combos. SetUp writes format.ini. Each test may store choices in
 * settings.ini, then calls LoadProfileParameters through Load and inspects the resulting
 * ComboState entries. Each expected value traces back to one of four sources: the profile's comma
 * lists, its i-prefixed default positions, the stored para-prefixed texts and i-prefixed
 * positions, or whether a group's encoder list is null or empty.
 */
#include "profiles/format_parameters.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

using test::TempFolder;
using test::WriteTextFile;

class FormatParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Section 7 has full lists with default positions. Section 8 is audio-only because its
        // video encoder is null. Section 9 has an empty size list, a trailing comma after its bit
        // rates and an empty audio encoder list.
        WriteTextFile(format.Path(), R"([formatInfo7]
Format=psp
FileExt=mp4
VideoSize=320x240,368x208,480x272
VideoBitRate=384,512,768
FrameRate=15,25,29.97
VideoEncoder=h264,mpeg-4
AudioBitRate=64,96,128
SampleRate=24000,48000
AudioEncoder=aac
Channel=mono 1 channel,stereo 2 channels
Volume=25%,50%,75%,100%,125%,150%,175%,200%,250%,300%,350%,400%
iVideoBitRate=2
iVideoEncoder=1
iSampleRate=1
iChannel=1
iVolume=3
[formatInfo8]
Format=mp3
FileExt=mp3
VideoSize=320x240
VideoBitRate=
FrameRate=
VideoEncoder=null
AudioBitRate=128,192
SampleRate=44100
AudioEncoder=mp3
Channel=stereo 2 channels
Volume=
[formatInfo9]
VideoSize=
VideoBitRate=320x240,640x480,
VideoEncoder=mpeg-4
AudioEncoder=
)");
    }

    // Starts from default-constructed combos on every call, so nothing carries over between loads
    // of different sections.
    ParameterCombos Load(const std::string& code)
    {
        ParameterCombos combos;
        LoadProfileParameters(format, settings, code, combos);
        return combos;
    }

    // Declared before the two files because members are built in declaration order and both paths
    // come from this folder.
    TempFolder folder;
    IniFile format{folder.File("format.ini")};
    IniFile settings{folder.File("settings.ini")};
};

TEST_F(FormatParametersTest, ListsFillTheCombosStoredChoicesAreRestoredAndTheRestShowTheProfilesDefaults)
{
    settings.WriteString("formatInfo7", "paraVideoSize", "480x272");
    settings.WriteString("formatInfo7", "paraAudioBitRate", "80");
    settings.WriteString("formatInfo7", "iFrameRate", "2");
    settings.WriteString("formatInfo7", "iVolume", "12");
    settings.WriteString("formatInfo7", "paraZoom", "pan");
    ParameterCombos combos = Load("7");

    EXPECT_EQ(combos[ParamCombo::VideoSize].Items,
              (std::vector<std::string>{"320x240", "368x208", "480x272"}));
    // 480x272 is the third list entry, so the stored text also sets position 2.
    EXPECT_EQ(combos[ParamCombo::VideoSize].ItemIndex, 2);
    EXPECT_EQ(combos[ParamCombo::AudioBitRate].ItemIndex, -1);
    EXPECT_EQ(combos[ParamCombo::AudioBitRate].Text, "80") << "a value not in the list shows as typed";
    // The stored position 2 picks the third frame rate.
    EXPECT_EQ(combos[ParamCombo::FrameRate].Text, "29.97");
    EXPECT_EQ(combos[ParamCombo::Volume].ItemIndex, -1) << "a position beyond the list selects nothing";
    // Nothing stored: the profile's default position, which is what a run converts with.
    EXPECT_EQ(combos[ParamCombo::VideoBitRate].ItemIndex, 2);
    // In the same way, the profile's positions 1 pick 48000, mpeg-4 and the stereo entry.
    EXPECT_EQ(combos[ParamCombo::SampleRate].Text, "48000");
    EXPECT_EQ(combos[ParamCombo::VideoEncoder].Text, "mpeg-4");
    EXPECT_EQ(combos[ParamCombo::Channel].Text, "stereo 2 channels");
    EXPECT_EQ(combos[ParamCombo::Zoom].Items, ProfileZoomItems());
    // The stored code pan shows as its display text.
    EXPECT_EQ(combos[ParamCombo::Zoom].Text, "Pan and Scan");
    // Here this equals the channel list's two entries.
    EXPECT_EQ(combos[ParamCombo::Channel].DropDownCount, 2);
    for (const ComboState& combo : combos.combos) {
        EXPECT_TRUE(combo.Enabled);
        EXPECT_FALSE(combo.GreyText);
    }
    // Five keys were written above, so any key added by loading would raise the count.
    EXPECT_EQ(settings.Load().Entries("formatInfo7").size(), 5u) << "loading writes nothing";
}

TEST_F(FormatParametersTest, AudioOnlyProfileDisablesTheVideoGroup)
{
    settings.WriteString("formatInfo8", "paraZoom", "center");
    ParameterCombos combos = Load("8");
    for (ParamCombo video : {ParamCombo::VideoSize, ParamCombo::VideoBitRate, ParamCombo::FrameRate,
                             ParamCombo::VideoEncoder, ParamCombo::Zoom}) {
        // The null video encoder of section 8 turns off every video combo, Zoom included, and
        // greys it.
        EXPECT_FALSE(combos[video].Enabled);
        EXPECT_TRUE(combos[video].GreyText);
    }
    EXPECT_EQ(combos[ParamCombo::VideoSize].Items.size(), 1u) << "a list is read even when its group is off";
    EXPECT_EQ(combos[ParamCombo::Zoom].ItemIndex, -1) << "\"center\" selects nothing";
    EXPECT_TRUE(combos[ParamCombo::AudioEncoder].Enabled);
    EXPECT_TRUE(combos[ParamCombo::Volume].Enabled) << "the audio group follows its encoder list";
    EXPECT_TRUE(combos[ParamCombo::Volume].Items.empty()) << "an empty audio list counts as null";
}

TEST_F(FormatParametersTest, EmptyVideoListsStayEnabledAndTrailingCommaAddsAnEmptyItem)
{
    settings.WriteString("formatInfo9", "paraVideoSize", "400x300");
    settings.WriteString("formatInfo9", "paraZoom", "null");
    ParameterCombos combos = Load("9");
    EXPECT_TRUE(combos[ParamCombo::VideoSize].Items.empty());
    EXPECT_EQ(combos[ParamCombo::VideoSize].Text, "400x300");
    // The trailing comma after 640x480 yields a third, empty entry.
    EXPECT_EQ(combos[ParamCombo::VideoBitRate].Items, (std::vector<std::string>{"320x240", "640x480", ""}));
    EXPECT_TRUE(combos[ParamCombo::Zoom].Enabled) << "the video group follows its encoder list";
    EXPECT_EQ(combos[ParamCombo::Zoom].Items, DesignZoomItems()) << "\"null\" leaves the zoom items alone";
    // An empty audio encoder list turns the audio group off. By contrast, the empty Volume list of
    // section 8 only left that combo without entries.
    EXPECT_FALSE(combos[ParamCombo::SampleRate].Enabled);
    EXPECT_FALSE(combos[ParamCombo::AudioEncoder].Enabled);
}

TEST_F(FormatParametersTest, MissingCorruptFileOrSectionDisablesEverything)
{
    IniFile garbage(folder.File("garbage.ini"));
    static const char kBytes[] = "\x89PNG\r\n\x1a\n\0\0[formatInfo4242\n=\n]]][[\xff\xfe";
    // The length drops only the terminating null, so the embedded null bytes reach the file.
    WriteTextFile(garbage.Path(), std::string(kBytes, sizeof kBytes - 1));
    // The three files are one that does not exist, a valid file without section 4242, and a file
    // of binary bytes.
    for (const IniFile& file : {IniFile(folder.File("missing.ini")), format, garbage}) {
        ParameterCombos combos;
        LoadProfileParameters(file, settings, "4242", combos);
        for (const ComboState& combo : combos.combos)
            EXPECT_FALSE(combo.Enabled);
    }
    ProfileOutput output = ReadProfileOutput(format, "4242");
    // Without the section, the output reads as Format null with the mp4 extension.
    EXPECT_EQ(output.Format, "null");
    EXPECT_EQ(output.FileExt, "mp4");
    EXPECT_EQ(ReadProfileOutput(format, "8").FileExt, "mp3");
}

} // namespace
} // namespace varno
