// The main window's parameter groups and the output settings dialog's share one implementation: the same
// table of edits gives the same messages and the same stored values in both. The main window stores each
// change at once, the dialog when OK is pressed.
#include "main_window_fixture.h"
#include "profiles/settings_keys.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/profile_choice/parameter_panel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace varno::test {
namespace {

// Chooses which panel a case runs on: the main window's own panel, or the panel inside the output
// settings dialog, which the test must show first.
enum class Target
{
    MainWindow,
    SettingsDialog
};

// One row of the table, made of an edit and everything it must leave behind; the same row is
// checked for both targets.
struct EditCase
{
    // Joined to the target's prefix by CaseName to form the test's name, so it must be unique
    // within kCases.
    const char* Name;
    // Works on the parameter panel; `leave` moves the focus out of the field being typed into.
    std::function<void(ui::ParameterPanel& panel, const std::function<void()>& leave)> Edit;
    // Each pair is read back from section formatInfo1, and a key that was never written reads as
    // <absent> and fails. Keys left out of the list go unchecked.
    std::vector<std::pair<std::string, std::string>> Stored; // key of formatInfo1 and its value
    // Compared whole with the prompter's texts, in order, so an empty list demands that no message
    // was shown.
    std::vector<std::string> Messages;
    // The exact number of beeps the prompter recorded; zero unless a case says otherwise.
    int Beeps = 0;
};

// Selecting everything first makes the typed keys replace the field's text instead of adding to
// it. Real key events let the field's input checks see each character.
void TypeInto(QComboBox* combo, const char* text)
{
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), text);
}

// Setting the index alone does not emit activated, the signal for a user's choice, so it is
// emitted here with the same position.
void PickItem(QComboBox* combo, const char* item)
{
    const int position = combo->findText(item);
    // An item that is not in the list ends this helper before any index is set, and the item's
    // text is printed in the failure.
    ASSERT_GE(position, 0) << item;
    combo->setCurrentIndex(position);
    emit combo->activated(position);
}

// Each case runs once per target. In the dialog, the checks on stored values come only after OK.
const EditCase kCases[] = {
    {"OddFrameSizeIsRoundedDown",
     [](ui::ParameterPanel& panel, const std::function<void()>& leave) {
         // The field needs focus before typing, and leave() then takes the focus away so that the
         // size is checked. For example, 321x241 is rounded down to 320x240, and the message names
         // the corrected value.
         panel.Combo(ParamCombo::VideoSize)->setFocus(Qt::TabFocusReason);
         TypeInto(panel.Combo(ParamCombo::VideoSize), "321x241");
         leave();
     },
     {{"paraVideoSize", "320x240"}},
     {"Frame Size must be a multiple of 2.\nThe correct value:320x240"}},
    {"ZeroFrameSizeBecomesTwoByTwo",
     [](ui::ParameterPanel& panel, const std::function<void()>& leave) {
         panel.Combo(ParamCombo::VideoSize)->setFocus(Qt::TabFocusReason);
         TypeInto(panel.Combo(ParamCombo::VideoSize), "0x0");
         leave();
     },
     {{"paraVideoSize", "2x2"}},
     {"Frame Size must be a multiple of 2.\nThe correct value:2x2"}},
    {"ASecondXIsRefusedWithABeep",
     [](ui::ParameterPanel& panel, const std::function<void()>& leave) {
         panel.Combo(ParamCombo::VideoSize)->setFocus(Qt::TabFocusReason);
         // The second x is refused as it is typed, with one beep. What remains, 640x480, is
         // already even, so no message follows.
         TypeInto(panel.Combo(ParamCombo::VideoSize), "640x480x");
         leave();
     },
     {{"paraVideoSize", "640x480"}},
     {},
     1},
    {"LettersInTheBitRateAreRefused",
     [](ui::ParameterPanel& panel, const std::function<void()>&) {
         // The letter is refused with a message and a beep, which leaves 9 in the field;
         // iVideoBitRate is expected to read -1.
         TypeInto(panel.Combo(ParamCombo::VideoBitRate), "9a");
     },
     {{"paraVideoBitRate", "9"}, {"iVideoBitRate", "-1"}},
     {"Please enter numerical."},
     1},
    {"AudioBitRateTakesADecimalNumber",
     [](ui::ParameterPanel& panel, const std::function<void()>&) {
         // setText does not emit textEdited, the signal for a user's edit, so it is emitted by
         // hand to make the panel react as it would to typing.
         panel.Combo(ParamCombo::AudioBitRate)->lineEdit()->setText("96.5");
         emit panel.Combo(ParamCombo::AudioBitRate)->lineEdit()->textEdited("96.5");
     },
     {{"paraAudioBitRate", "96.5"}, {"iAudioBitRate", "-1"}},
     {}},
    {"VolumeIsStoredInTheEnginesTerms",
     [](ui::ParameterPanel& panel, const std::function<void()>&) {
         PickItem(panel.Combo(ParamCombo::Volume), "150%");
     },
     {{"paraVolume", "384"}, {"iVolume", "5"}},
     {}},
    {"ChannelAndAudioEncoderAreMapped",
     [](ui::ParameterPanel& panel, const std::function<void()>&) {
         PickItem(panel.Combo(ParamCombo::Channel), "mono 1 channel");
         PickItem(panel.Combo(ParamCombo::AudioEncoder), "aac");
     },
     {{"paraChannel", "1"}, {"paraAudioEncoder", "libfaac"}},
     {}},
    {"ZoomIsStoredByPosition",
     [](ui::ParameterPanel& panel, const std::function<void()>&) {
         QComboBox* zoom = panel.Combo(ParamCombo::Zoom);
         // The position is set directly rather than by text, and the value stored for position 2
         // is expected to be pan.
         zoom->setCurrentIndex(2);
         emit zoom->activated(2);
     },
     {{"paraZoom", "pan"}},
     {}},
    {"DefaultStoresTheProfilesDefaults",
     [](ui::ParameterPanel& panel, const std::function<void()>&) {
         // A frame rate is picked first so that RestoreDefaults has a change to undo; only the
         // three defaults listed are then checked.
         PickItem(panel.Combo(ParamCombo::FrameRate), "15");
         panel.RestoreDefaults();
     },
     {{"paraZoom", "full"}, {"paraVideoEncoder", "libx264"}, {"iVideoEncoder", "0"}},
     {}},
};

class SharedParameterRulesTest : public MainWindowTest,
                                 public ::testing::WithParamInterface<std::tuple<Target, EditCase>>
{
};

TEST_P(SharedParameterRulesTest, TheSameEditStoresTheSameValues)
{
    const auto& [target, edit] = GetParam();
    // Every case reads back section formatInfo1, which matches the FormatCode of 1 written here.
    WriteTextFile(SettingsPath(), "[settings]\nFormatCode=1\n");
    ui::MainWindow& window = Show();
    window.activateWindow();
    // setFocus only takes effect in an active window, so the cases that move the focus depend on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ui::SettingsDialog* dialog = nullptr;
    ui::ParameterPanel* panel = window.Parameters();
    if (target == Target::SettingsDialog) {
        dialog = &window.OutputSettings();
        dialog->PrepareShow();
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // From here on, the edit goes to the dialog's own panel instead of the main window's.
        panel = dialog->Parameters();
    }
    // Giving focus to the video encoder combo is what takes it away from the field just typed
    // into.
    auto leave = [panel] {
        panel->Combo(ParamCombo::VideoEncoder)->setFocus(Qt::TabFocusReason);
    };

    edit.Edit(*panel, leave);
    if (dialog) {
        // Checked before OK, so any value the dialog wrote early would fail here.
        EXPECT_FALSE(Settings().SectionExists("formatInfo1")) << "the dialog holds its changes until OK";
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
        // Pressing OK also closes the dialog.
        EXPECT_FALSE(dialog->isVisible());
    }

    for (const auto& [key, value] : edit.Stored)
        EXPECT_EQ(Settings().ReadString("formatInfo1", key, "<absent>"), value) << key;
    EXPECT_EQ(prompter.Texts(), edit.Messages);
    EXPECT_EQ(prompter.beeps, edit.Beeps);
}

// Gives names such as MainWindow_ZoomIsStoredByPosition and Dialog_ZoomIsStoredByPosition.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Target, EditCase>>& testCase)
{
    const auto& [target, edit] = testCase.param;
    return std::string(target == Target::MainWindow ? "MainWindow_" : "Dialog_") + edit.Name;
}

// Combine forms every pairing of the two lists: 2 targets times 9 cases gives 18 tests.
INSTANTIATE_TEST_SUITE_P(BothEditors, SharedParameterRulesTest,
                         ::testing::Combine(::testing::Values(Target::MainWindow, Target::SettingsDialog),
                                            ::testing::ValuesIn(kCases)),
                         CaseName);

} // namespace
} // namespace varno::test
