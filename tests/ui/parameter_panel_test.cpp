/*
 * Drives the main window's parameter panel with real keys and clicks: typed frame sizes and bit
 * rates, key filters that beep or warn, the Default button, which combos each profile enables, and
 * whether every profile's captions, fields and item texts fit without overlap. ShowProfile writes
 * the chosen FormatCode before Show, so the panel opens on that profile, and it remembers that
 * profile's format section. Stored then reads that section back, so each test can tell what the
 * panel wrote and when it wrote it.
 */
#include "main_window_fixture.h"
#include "profiles/catalog_data.h"
#include "profiles/settings_keys.h"
#include "ui/profile_choice/parameter_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

namespace varno::test {
namespace {

class ParameterPanelTest : public MainWindowTest
{
protected:
    // The settings file holds only FormatCode, since the panel takes its profile from the settings
    // at show.
    ui::ParameterPanel& ShowProfile(int code)
    {
        WriteTextFile(SettingsPath(), "[settings]\nFormatCode=" + std::to_string(code) + "\n");
        Show();
        mainWindow->activateWindow();
        // Key events need an active window to reach the focused field. EXPECT is used because
        // ASSERT only works in functions returning void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
        section = settings::FormatSection(code);
        return *mainWindow->Parameters();
    }

    // Types into the field of an editable combo; the first key replaces the whole text.
    void TypeInto(QComboBox* combo, const char* text)
    {
        // Focusing the combo first lets LeaveField later make a real focus change, which is what
        // stores a typed frame size.
        combo->setFocus(Qt::TabFocusReason);
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), text);
    }

    // Clicks into the field and types as a keyboard does: every key goes to the focused widget.
    void TypeOnKeyboard(QComboBox* combo, const char* text)
    {
        // A real click lets the application choose the focused widget, and keys go to whatever it
        // is. A key filter therefore only counts if it sits where the keyboard's keys actually
        // arrive.
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        combo->lineEdit()->selectAll();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    void LeaveField() { Find<QWidget>("cmbVideoEncoder")->setFocus(Qt::TabFocusReason); }

    // "<absent>" marks a key never written in the profile's section.
    std::string Stored(const char* key) const { return Settings().ReadString(section, key, "<absent>"); }

    std::string section;
};

TEST_F(ParameterPanelTest, OddTypedFrameSizeIsRoundedDownToEvenAndStored)
{
    ShowProfile(1);
    auto* sizes = Find<QComboBox>("cmbVideoSize");

    // Both numbers in 321x241 are odd; each is rounded down to the even 320x240.
    TypeInto(sizes, "321x241");
    EXPECT_EQ(Stored("paraVideoSize"), "<absent>") << "typing alone stores nothing";
    // Leaving the field runs the check: one message, the corrected text, and both text and
    // position stored.
    LeaveField();

    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].Text, "Frame Size must be a multiple of 2.\nThe correct value:320x240");
    EXPECT_EQ(prompter.prompts[0].Title, "Input Error!");
    EXPECT_EQ(sizes->currentText(), "320x240");
    EXPECT_EQ(Stored("paraVideoSize"), "320x240");
    EXPECT_EQ(Stored("iVideoSize"), "0");
}

TEST_F(ParameterPanelTest, KeyFiltersRefuseKeysWithABeepOrAMessage)
{
    ShowProfile(1);
    auto* sizes = Find<QComboBox>("cmbVideoSize");
    TypeInto(sizes, "640x480x");
    EXPECT_EQ(sizes->currentText(), "640x480");
    EXPECT_EQ(prompter.beeps, 1);

    auto* bitRates = Find<QComboBox>("cmbVideoBitRate");
    TypeInto(bitRates, "9a");
    EXPECT_EQ(bitRates->currentText(), "9");
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Please enter numerical."});
    // Unlike the frame size, the bit rate is stored while typing, and its position is stored as
    // -1.
    EXPECT_EQ(Stored("paraVideoBitRate"), "9");
    EXPECT_EQ(Stored("iVideoBitRate"), "-1");
}

TEST_F(ParameterPanelTest, KeyFiltersActOnTheKeyboardsKeysAfterEveryProfileChange)
{
    ShowProfile(1);
    const int dv = CodeOf("DV - NTSC -Digital Video Format (*.dv)");
    auto* sizes = Find<QComboBox>("cmbVideoSize");
    auto* bitRates = Find<QComboBox>("cmbAudioBitRate");
    for (const int code : {1, dv, 1, dv}) {
        ChooseProfile(code);
        // The prompter is reset each round, so beeps and texts are counted per profile.
        prompter = RecordingPrompter{};

        // 640x480 is taken, then each of x, q, q and x is refused with a beep, giving four beeps.
        TypeOnKeyboard(sizes, "640x480xqqx");
        EXPECT_EQ(sizes->currentText(), "640x480") << code;
        EXPECT_EQ(prompter.beeps, 4) << code;

        TypeOnKeyboard(Find<QComboBox>("cmbVideoBitRate"), "9a");
        EXPECT_EQ(Find<QComboBox>("cmbVideoBitRate")->currentText(), "9") << code;
        EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Please enter numerical."}) << code;
        // The audio bit rate is typed only in profiles that enable it.
        if (bitRates->isEnabled()) {
            TypeOnKeyboard(bitRates, "1x2");
            EXPECT_EQ(bitRates->currentText(), "12") << code;
        }
    }
}

TEST_F(ParameterPanelTest, WithNothingStoredTheCombosShowTheProfilesDefaults)
{
    Show();
    const std::pair<const char*, const char*> shown[] = {
        {"cmbVideoSize", "320x240"}, {"cmbFrameRate", "29.97"},  {"cmbChannel", "stereo 2 channels"},
        {"cmbVolume", "100%"},       {"cmbAudioBitRate", "128"}, {"cmbSamplerate", "44100"},
        {"cmbVideoEncoder", "h264"},
    };
    for (const auto& [name, text] : shown)
        EXPECT_EQ(Find<QComboBox>(name)->currentText().toStdString(), text) << name;

    ChooseProfile(CodeOf("DV - NTSC -Digital Video Format (*.dv)"));
    EXPECT_EQ(Find<QComboBox>("cmbVideoSize")->currentText(), "720x480") << "the profile's only size";
    EXPECT_EQ(Find<QComboBox>("cmbSamplerate")->currentText(), "48000");
    // Neither showing nor switching profile writes anything to the format section.
    EXPECT_EQ(Settings().Load().Entries(settings::FormatSection(1)).size(), 0u) << "showing stores nothing";
}

// The room a combo leaves for its text.
int FieldWidth(const QComboBox& combo)
{
    // An editable combo's room is its line edit. Otherwise the style gives the edit-field
    // rectangle for the combo's current state.
    if (combo.lineEdit())
        return combo.lineEdit()->width();
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    return combo.style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo)
        .width();
}

TEST_F(ParameterPanelTest, EveryChoiceOfEveryProfileFitsItsFieldAndNoCaptionOrFieldOverlapsAnother)
{
    ui::ParameterPanel& panel = ShowProfile(1);
    for (const ProfileEntry& profile : CatalogProfiles(BuiltEdition())) {
        ChooseProfile(profile.Code);
        // The profile switch changes the layout through pending events, so they are processed
        // before geometry is measured.
        QApplication::processEvents();
        std::vector<QWidget*> parts;
        for (QGroupBox* group : {panel.VideoGroup(), panel.AudioGroup()}) {
            for (QWidget* part : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                parts.push_back(part);
                EXPECT_TRUE(group->contentsRect().contains(part->geometry()))
                    << profile.Name << ": " << part->objectName().toStdString();
            }
        }
        for (std::size_t a = 0; a < parts.size(); ++a) {
            for (std::size_t b = a + 1; b < parts.size(); ++b) {
                // Only widgets of the same group share coordinates, so only those pairs are
                // compared.
                if (parts[a]->parentWidget() == parts[b]->parentWidget()) {
                    EXPECT_FALSE(parts[a]->geometry().intersects(parts[b]->geometry()))
                        << profile.Name << ": " << parts[a]->objectName().toStdString() << " / "
                        << parts[b]->objectName().toStdString();
                }
            }
        }
        for (std::size_t index = 0; index < kParamComboCount; ++index) {
            const QComboBox& combo = *panel.Combo(static_cast<ParamCombo>(index));
            for (int item = 0; item < combo.count(); ++item) {
                // Each item's text width, in the combo's own font, must not exceed the field's
                // room.
                EXPECT_LE(combo.fontMetrics().horizontalAdvance(combo.itemText(item)), FieldWidth(combo))
                    << profile.Name << ": " << combo.itemText(item).toStdString();
            }
        }
    }
}

TEST_F(ParameterPanelTest, PickingAnItemStoresPositionAndValue)
{
    ShowProfile(1);
    auto* volume = Find<QComboBox>("cmbVolume");
    const int position = volume->findText("150%");
    ASSERT_GE(position, 0);
    volume->setCurrentIndex(position);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
    // emitted by hand to run the storing.
    emit volume->activated(position);
    EXPECT_EQ(Stored("iVolume"), std::to_string(position));
    // The stored value is the item's value, not its caption: 150% stores 384.
    EXPECT_EQ(Stored("paraVolume"), "384");
}

TEST_F(ParameterPanelTest, DefaultStoresTheProfilesDefaultPositions)
{
    ShowProfile(1);
    QTest::mouseClick(Find<QPushButton>("btnDefault"), Qt::LeftButton);

    const IniFile format = FormatFile();
    // The expected position is read from the format file's own defaults instead of being fixed
    // here.
    const int frameRate = format.ReadInteger(section, "iFrameRate", 0);
    EXPECT_EQ(Stored("iFrameRate"), std::to_string(frameRate));
    EXPECT_EQ(Find<QComboBox>("cmbFrameRate")->currentIndex(), frameRate);
    EXPECT_EQ(Stored("paraZoom"), "full");
    EXPECT_EQ(Stored("paraVideoEncoder"), "libx264");
}

TEST_F(ParameterPanelTest, AudioOnlyProfileDisablesAndGreysTheVideoGroup)
{
    // The audio-only profiles are the first entry of the last catalog category.
    const int audioCategory = static_cast<int>(Catalog(BuiltEdition()).size()) - 1;
    ui::ParameterPanel& panel = ShowProfile(FormatCode(audioCategory, 0));
    for (ParamCombo combo : {ParamCombo::VideoSize, ParamCombo::VideoBitRate, ParamCombo::FrameRate,
                             ParamCombo::VideoEncoder, ParamCombo::Zoom}) {
        EXPECT_FALSE(panel.Combo(combo)->isEnabled());
        EXPECT_TRUE(panel.State()[combo].GreyText);
    }
    EXPECT_TRUE(panel.Combo(ParamCombo::AudioEncoder)->isEnabled());
}

TEST_F(ParameterPanelTest, MissingFormatFileSectionDisablesEveryCombo)
{
    // 4242 names a profile with no section in the format file.
    ui::ParameterPanel& panel = ShowProfile(4242);
    for (std::size_t combo = 0; combo < kParamComboCount; ++combo)
        EXPECT_FALSE(panel.Combo(static_cast<ParamCombo>(combo))->isEnabled()) << combo;
    QTest::mouseClick(Find<QPushButton>("btnDefault"), Qt::LeftButton);
    // With no section, Default has nothing to apply and shows no message.
    EXPECT_TRUE(prompter.prompts.empty());
}

} // namespace
} // namespace varno::test
