/*
 * Tests the output settings dialog that the main window owns: how the settings command opens it,
 * its captions, what Cancel and OK leave in the settings file, and how typed, refused and
 * unstorable values are handled. The fixture helpers open the dialog the way the command does but
 * return at once. They find its widgets by object name, and they pick profiles and combo entries
 * so that the dialog's own handlers run. Each test compares the settings file's raw bytes, or the
 * keys that changed in it, before and after a step. The main window is shown lazily by the first
 * Open.
 */
#include "main_window_fixture.h"
#include "profiles/catalog_data.h"
#include "profiles/settings_keys.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/main_window/unwritable_settings.h"
#include "ui/profile_choice/catalog_popup.h"
#include "ui/profile_choice/output_format_box.h"
#include "ui/profile_choice/parameter_panel.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <set>

namespace varno::test {
namespace {

// Every "section/key" whose value differs between two versions of a file, added and removed ones included.
std::set<std::string> ChangedKeys(const std::string& before, const std::string& after)
{
    // Both versions are walked, so a key present in only one of them is checked as well. For
    // "[a]\nx=1" against "[a]\nx=2\ny=3" the result is {"a/x", "a/y"}.
    const IniDocument first = IniDocument::Parse(before);
    const IniDocument second = IniDocument::Parse(after);
    std::set<std::string> changed;
    for (const IniDocument* document : {&first, &second}) {
        for (const std::string& section : document->SectionNames()) {
            for (const auto& [key, value] : document->Entries(section)) {
                if (first.Value(section, key) != second.Value(section, key))
                    changed.insert(section + "/" + key);
            }
        }
    }
    return changed;
}

class SettingsDialogTest : public MainWindowTest
{
protected:
    // Opens the dialog as the settings command does, but without waiting for it to close.
    ui::SettingsDialog& Open()
    {
        // The main window is shown on first use only.
        if (!mainWindow)
            Show();
        // The window returns the same dialog each time, so widgets looked up before one Open stay
        // valid after the next.
        ui::SettingsDialog& dialog = mainWindow->OutputSettings();
        dialog.PrepareShow();
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        return dialog;
    }

    template <class Widget>
    Widget* InDialog(const char* name)
    {
        // Looks in the main window's settings dialog, whether or not it is showing.
        Widget* found = mainWindow->OutputSettings().findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Picks a profile in the dialog's list as a press on its row does.
    void PickProfile(int code)
    {
        // An unknown code yields an empty profile name. The choice goes straight to the format
        // box's handler, as a press on the row would deliver it.
        const std::string name = FindProfile(BuiltEdition(), code).value_or(ProfileEntry{}).Name;
        mainWindow->OutputSettings().FormatBox()->onProfileChosen(CurrentProfile{name, std::to_string(code)});
    }

    void Pick(const char* comboName, const char* item)
    {
        auto* combo = InDialog<QComboBox>(comboName);
        const int position = combo->findText(item);
        ASSERT_GE(position, 0) << item;
        // QComboBox emits activated only for user choices, not for setCurrentIndex, so it is
        // emitted here to run the dialog's handlers.
        combo->setCurrentIndex(position);
        emit combo->activated(position);
    }

    std::string FileBytes() const
    {
        return std::filesystem::exists(SettingsPath()) ? ReadTextFile(SettingsPath()) : std::string("<none>");
    }

    static std::string ProfileName(int code)
    {
        return FindProfile(BuiltEdition(), code).value_or(ProfileEntry{}).Name;
    }
};

TEST_F(SettingsDialogTest, TheSettingsCommandSavesTheCatalogStateAndOpensTheDialogModally)
{
    ui::MainWindow& window = Show();
    QAction* command = window.findChild<QAction*>("mnuSettings");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isVisible());
    ui::CatalogPopup* mainList = window.FormatBox()->List();
    // Opens the main window's list and presses its first row near the left edge, on the category's
    // expand glyph.
    QTest::mouseClick(Find<QWidget>("imgbtn1"), Qt::LeftButton);
    const QRect first = mainList->visualRect(mainList->model()->index(0, 0));
    QTest::mouseClick(mainList->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, first.center().y()));

    bool opened = false;
    // Queued on a zero timer, so it runs from the event loop while the dialog is shown. It ends by
    // cancelling, so that trigger() can return.
    QTimer::singleShot(0, &window, [&] {
        ui::SettingsDialog& dialog = window.OutputSettings();
        opened = dialog.isVisible() && dialog.isModal();
        EXPECT_EQ(Settings().ReadString("lstformat", "0", ""), "0") << "saved before the dialog opened";
        EXPECT_EQ(dialog.windowTitle(), "Settings");
        EXPECT_EQ(dialog.size(), QSize(ui::SettingsDialog::kWidth, ui::SettingsDialog::kHeight));
        EXPECT_EQ(dialog.FormatBox()->List()->count(), window.FormatBox()->List()->count())
            << "its list shows the expand state the main list left";
        dialog.CancelClicked();
    });
    command->trigger();
    EXPECT_TRUE(opened);
}

TEST_F(SettingsDialogTest, CaptionsAreAsSpelled)
{
    ui::SettingsDialog& dialog = Open();
    std::set<std::string> captions;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        captions.insert(button->text().toStdString());
    // The set means exactly these three buttons exist. "&" marks each caption's mnemonic letter.
    EXPECT_EQ(captions, (std::set<std::string>{"&Default", "&Ok", "&Cancel"}));
    EXPECT_EQ(dialog.Parameters()->VideoGroup()->title(), "Video Options");
    EXPECT_EQ(dialog.Parameters()->AudioGroup()->title(), "Audio Options");
    EXPECT_EQ(InDialog<QComboBox>("cmbZoom")->itemText(1), "Letterbox") << "design captions stay";
    EXPECT_EQ(InDialog<QLineEdit>("edt1")->text().toStdString(), dialog.Profile().CurrentFormatName);
}

TEST_F(SettingsDialogTest, CancelLeavesTheSettingsFileAsItWasByteForByte)
{
    // CRLF line endings and a comment line, so any rewrite of the file would change its bytes.
    WriteTextFile(SettingsPath(), "[settings]\r\nFormatName=" + ProfileName(1) +
                                      "\r\nFormatCode=1\r\n[formatInfo1]\r\niVideoBitRate=4\r\n; note\r\n");
    ui::SettingsDialog& dialog = Open();
    const std::string before = FileBytes();

    // Several changes, including Default, a press in the name box and a key press in the list, are
    // all undone by Cancel.
    PickProfile(CodeOf("WMV Video (*.wmv)"));
    Pick("cmbVolume", "150%");
    QTest::mouseClick(InDialog<QPushButton>("btnDefault"), Qt::LeftButton);
    QTest::mouseClick(dialog.NameBox(), Qt::LeftButton);
    QTest::keyClick(dialog.FormatBox()->List(), Qt::Key_Right);
    QTest::mouseClick(InDialog<QPushButton>("btnCancel"), Qt::LeftButton);

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(mainWindow->Profile().CurrentFormatCode, "1");
}

TEST_F(SettingsDialogTest, OkWritesExactlyTheChosenProfileItsChoicesAndItsDescription)
{
    ui::SettingsDialog& dialog = Open();
    // A missing file counts as empty text for the comparison.
    const std::string before = FileBytes() == "<none>" ? std::string() : FileBytes();
    const int code = CodeOf("WMV Video (*.wmv)");
    const std::string section = settings::FormatSection(code);

    PickProfile(code);
    Pick("cmbVolume", "150%");
    QTest::mouseClick(InDialog<QPushButton>("btnOk"), Qt::LeftButton);

    EXPECT_FALSE(dialog.isVisible());
    std::set<std::string> expected = {"settings/FormatName", "settings/FormatCode", section + "/Description",
                                      section + "/paraZoom"};
    // For each of these nine parameters, both the i-key and the para-key of the chosen profile's
    // section change, e.g. "iVolume" and "paraVolume".
    for (const char* key : {"VideoSize", "VideoBitRate", "VideoEncoder", "FrameRate", "SampleRate",
                            "AudioBitRate", "Channel", "Volume", "AudioEncoder"}) {
        expected.insert(section + "/i" + key);
        expected.insert(section + "/para" + key);
    }
    std::set<std::string> changed = ChangedKeys(before, FileBytes());
    // Before the first save the catalog's state is new as well.
    std::erase_if(changed, [](const std::string& key) { return key.rfind("lstformat/", 0) == 0; });
    EXPECT_EQ(changed, expected);

    const IniFile settings = Settings();
    EXPECT_EQ(settings.ReadString(section, "Description", ""), ProfileName(code));
    EXPECT_EQ(settings.ReadString(section, "paraVolume", ""), "384");
    EXPECT_EQ(settings.ReadString("settings", "FormatName", ""), ProfileName(code));
    EXPECT_EQ(settings.ReadString("settings", "FormatCode", ""), std::to_string(code));

    EXPECT_EQ(Find<QLineEdit>("edt1")->text().toStdString(), ProfileName(code)) << "the main window follows";
    EXPECT_EQ(mainWindow->Profile().CurrentFormatCode, std::to_string(code));
    EXPECT_EQ(mainWindow->Parameters()->Combo(ParamCombo::Volume)->currentText(), "150%");
}

TEST_F(SettingsDialogTest, OkWithH264CopiesItsExtraParameters)
{
    Open();
    // Picking "h264" is stored as the encoder name "libx264".
    Pick("cmbVideoEncoder", "h264");
    QTest::mouseClick(InDialog<QPushButton>("btnOk"), Qt::LeftButton);
    const std::string section = settings::FormatSection(1);
    EXPECT_EQ(Settings().ReadString(section, "paraVideoEncoder", ""), "libx264");
    const std::string gop = FormatFile().ReadString(section, "paraGop", "");
    // Extra parameters are compared only when the format file gives this profile a GOP value.
    if (!gop.empty()) {
        EXPECT_EQ(Settings().ReadString(section, "paraGop", ""), gop);
    }
}

TEST_F(SettingsDialogTest, ATypedBitRateSurvivesASwitchToAnotherProfileAndBack)
{
    WriteTextFile(SettingsPath(),
                  "[settings]\nFormatCode=1\n[formatInfo1]\niVideoBitRate=-1\nparaVideoBitRate=1200\n");
    ui::SettingsDialog& dialog = Open();
    auto* bitRate = InDialog<QComboBox>("cmbVideoBitRate");
    EXPECT_EQ(bitRate->currentText(), "1200");
    // Index -1: the shown value is typed text, not one of the list's entries.
    EXPECT_EQ(bitRate->currentIndex(), -1);

    PickProfile(CodeOf("WMV Video (*.wmv)"));
    PickProfile(1);
    EXPECT_EQ(bitRate->currentText(), "1200") << "the stored choice is shown again, not lost";

    QTest::mouseClick(InDialog<QPushButton>("btnOk"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Settings().ReadString("formatInfo1", "paraVideoBitRate", ""), "1200");
    EXPECT_EQ(Settings().ReadString("formatInfo1", "iVideoBitRate", ""), "-1");
}

TEST_F(SettingsDialogTest, OkWithATypedFrameSizeStoresPositionMinusOne)
{
    ui::SettingsDialog& dialog = Open();
    auto* sizes = InDialog<QComboBox>("cmbVideoSize");
    sizes->lineEdit()->selectAll();
    QTest::keyClicks(sizes->lineEdit(), "400x300");
    QTest::mouseClick(InDialog<QPushButton>("btnOk"), Qt::LeftButton);

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(prompter.prompts.empty());
    // A typed size is stored as position -1, with the text itself as the value.
    EXPECT_EQ(Settings().ReadString("formatInfo1", "iVideoSize", ""), "-1");
    EXPECT_EQ(Settings().ReadString("formatInfo1", "paraVideoSize", ""), "400x300");
}

TEST_F(SettingsDialogTest, ARefusedValueKeepsTheDialogOpenAndWritesNothing)
{
    ui::SettingsDialog& dialog = Open();
    const std::string before = FileBytes();
    auto* sizes = InDialog<QComboBox>("cmbVideoSize");
    sizes->lineEdit()->selectAll();
    // A size without its second dimension is refused.
    QTest::keyClicks(sizes->lineEdit(), "640");
    QTest::mouseClick(InDialog<QPushButton>("btnOk"), Qt::LeftButton);

    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Frame Size is not a valid value!"});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(FileBytes(), before);
    // Closed by hand, because the refusal leaves the dialog open.
    dialog.CancelClicked();
}

TEST_F(SettingsDialogTest, ATargetSizeIsStoredWithItsProfileAndOneThatIsNoSizeIsRefused)
{
    ui::SettingsDialog& dialog = Open();
    auto* size = InDialog<QLineEdit>("edtTargetSize");
    EXPECT_TRUE(size->text().isEmpty());
    // The target size box sits in the video options group.
    EXPECT_EQ(size->parentWidget(), mainWindow->OutputSettings().Parameters()->VideoGroup());

    QTest::keyClicks(size, "abc");
    const std::string before = FileBytes();
    QTest::mouseClick(InDialog<QPushButton>("btnOk"), Qt::LeftButton);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Target size is not a valid value!"});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(FileBytes(), before);

    size->clear();
    QTest::keyClicks(size, "25");
    QTest::mouseClick(InDialog<QPushButton>("btnOk"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Settings().ReadString("formatInfo1", "paraTargetSize", ""), "25");

    // Shown again with its profile, not with another, and cleared by "Default".
    Open();
    EXPECT_EQ(size->text(), "25");
    PickProfile(CodeOf("WMV Video (*.wmv)"));
    EXPECT_TRUE(size->text().isEmpty());
    PickProfile(1);
    EXPECT_EQ(size->text(), "25");
    QTest::mouseClick(InDialog<QPushButton>("btnDefault"), Qt::LeftButton);
    QTest::mouseClick(InDialog<QPushButton>("btnOk"), Qt::LeftButton);
    // The default "none" sets a missing key apart from an empty one: after Default and OK the key
    // exists with an empty value.
    EXPECT_EQ(Settings().ReadString("formatInfo1", "paraTargetSize", "none"), "");
}

TEST_F(SettingsDialogTest, AnUnwritableSettingsFileKeepsTheDialogWorkingAndTheStoredValues)
{
    WriteTextFile(SettingsPath(), "[settings]\nFormatCode=1\n");
    // Read-only for the owner, so the dialog's save fails.
    std::filesystem::permissions(SettingsPath(), std::filesystem::perms::owner_read);
    ui::SettingsDialog& dialog = Open();
    const std::string before = FileBytes();

    PickProfile(CodeOf("WMV Video (*.wmv)"));
    QTest::mouseClick(InDialog<QPushButton>("btnOk"), Qt::LeftButton);

    ASSERT_EQ(prompter.Texts().size(), 1u);
    // The message ends with the settings file's path.
    EXPECT_EQ(prompter.Texts()[0], ui::kUnwritableSettingsMessage + SettingsPath());
    EXPECT_TRUE(dialog.isVisible()) << "the choices are still there to try again or cancel";
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(mainWindow->Profile().CurrentFormatCode, "1");
    Pick("cmbVolume", "50%");
    EXPECT_EQ(InDialog<QComboBox>("cmbVolume")->currentText(), "50%");
    QTest::mouseClick(InDialog<QPushButton>("btnCancel"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SettingsDialogTest, TheListOpensDownwardsOnTheDialogsProfileAndAPressOnlyChoosesIt)
{
    ui::SettingsDialog& dialog = Open();
    ui::CatalogPopup* list = dialog.FormatBox()->List();
    const std::string before = FileBytes();
    QTest::mouseClick(InDialog<QWidget>("imgbtn1"), Qt::LeftButton);
    ASSERT_TRUE(list->isVisible());
    const QLineEdit* box = dialog.NameBox();
    // The list's top edge sits one pixel above the bottom of the name box, in the dialog's
    // coordinates.
    EXPECT_EQ(list->geometry().top(), box->mapTo(&dialog, QPoint(0, 0)).y() + box->height() - 1);
    EXPECT_LE(list->height(), 247);

    // Expand the first category with a press on its glyph, then press its first profile.
    const int collapsedHeight = list->height();
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, first.center().y()));
    // Each profile row adds 20 pixels, and the height is capped at 247. A 100-pixel collapsed list
    // with 5 profiles would grow to 200.
    EXPECT_EQ(
        list->height(),
        std::min(collapsedHeight + 20 * static_cast<int>(Catalog(BuiltEdition())[0].Profiles.size()), 247))
        << "the open list grows with its rows";
    // With the first category expanded at row 0, row 1 is its first profile. Pressing at x=80
    // lands past the glyph, on the name.
    const QRect profile = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(80, profile.center().y()));

    const CatalogCategory& category = Catalog(BuiltEdition())[0];
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(dialog.NameBox()->text().toStdString(), category.Profiles[0]);
    EXPECT_EQ(dialog.Profile().CurrentFormatCode, std::to_string(FormatCode(0, 0)));
    EXPECT_EQ(FileBytes(), before) << "nothing is written before OK";
    dialog.CancelClicked();
}

} // namespace
} // namespace varno::test
