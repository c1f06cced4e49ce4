/*
 * Exercises the Preference dialog that the main window owns. It covers the dialog's captions and
 * defaults, how stored [settings] keys are shown and written, the paired snapshot boxes, the link
 * between JPG and quality, folder browsing, Cancel, an unwritable settings file and the subtitle
 * style stored under [Subtitles]. Each test opens the dialog through Open and changes fields by
 * real clicks or setters. It then reads the file back through Stored or the program's own readers,
 * such as ReadProgramSettings and StoredParallelTasks. Modal steps, namely the command that opens
 * the dialog and the folder picker, are driven by zero-delay timers queued before the blocking
 * call. FileBytes compares the whole file to show that a step wrote nothing.
 */
#include "jobs/run_setup.h"
#include "jobs/subtitle_style_settings.h"
#include "main_window_fixture.h"
#include "profiles/program_settings.h"
#include "profiles/settings_keys.h"
#include "ui/dialogs/preference_dialog.h"
#include "ui/main_window/unwritable_settings.h"
#include "ui/widgets/folder_picker.h"

#include <QAction>
#include <QCheckBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <set>

namespace varno::test {
namespace {

class PreferenceDialogTest : public MainWindowTest
{
protected:
    // Shows the main window only on the first call; later calls reopen the same dialog.
    // PrepareShow refills its fields from the settings file, so each opening shows what the file
    // holds now.
    ui::PreferenceDialog& Open()
    {
        if (!mainWindow)
            Show();
        ui::PreferenceDialog& dialog = mainWindow->Preferences();
        dialog.PrepareShow();
        dialog.show();
        return dialog;
    }

    void Click(const char* name)
    {
        QWidget* widget = mainWindow->Preferences().findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr) << name;
        // Pressing 4 pixels from the left edge, halfway down, lands on the indicator of a check
        // box or radio button.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, widget->height() / 2));
    }

    std::string Stored(std::string_view key) const
    {
        return Settings().ReadString("settings", key, "<absent>");
    }

    std::string FileBytes() const
    {
        return std::filesystem::exists(SettingsPath()) ? ReadTextFile(SettingsPath()) : std::string("<none>");
    }
};

TEST_F(PreferenceDialogTest, ThePreferenceCommandOpensItModally)
{
    ui::MainWindow& window = Show();
    bool opened = false;
    // The command opens the dialog modally, so trigger blocks. This zero-delay timer runs inside
    // the dialog's event loop, records its state and cancels the dialog so trigger can return.
    QTimer::singleShot(0, &window, [&] {
        ui::PreferenceDialog& dialog = window.Preferences();
        opened = dialog.isVisible() && dialog.isModal();
        dialog.CancelClicked();
    });
    window.findChild<QAction*>("mnuPreference")->trigger();
    EXPECT_TRUE(opened);
}

TEST_F(PreferenceDialogTest, WithoutSettingsFileEveryDefaultIsShownAndCaptionsAreAsSpelled)
{
    ui::PreferenceDialog& dialog = Open();
    EXPECT_EQ(dialog.windowTitle(), "Preference");
    EXPECT_EQ(dialog.width(), ui::PreferenceDialog::kWidth);
    EXPECT_GE(dialog.height(), ui::PreferenceDialog::kHeight);
    EXPECT_EQ(dialog.FolderBox()->text().toStdString(), settings::DefaultOutputFolder());
    for (const QCheckBox* box : {dialog.SmallSize(), dialog.FullSize(), dialog.Bmp(), dialog.Jpg()})
        EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
    EXPECT_EQ(dialog.QualityBox()->value(), 30);
    EXPECT_EQ(dialog.QualitySlider()->value(), 30);
    EXPECT_EQ(dialog.Priority(), 1);
    EXPECT_EQ(dialog.SimultaneousBox()->value(), 1);
    // The simultaneous box is capped at ParallelTasks(0), the same count that a stored 0 shows.
    EXPECT_EQ(dialog.SimultaneousBox()->maximum(), ParallelTasks(0));
    EXPECT_EQ(dialog.QualityBox()->minimum(), 1);
    EXPECT_EQ(dialog.QualitySlider()->maximum(), 100);
    EXPECT_EQ(dialog.QualitySlider()->tickInterval(), 10);

    std::set<std::string> captions;
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        captions.insert(button->text().toStdString());
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        captions.insert(label->text().toStdString());
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
        captions.insert(group->title().toStdString());
    for (const char* caption : {"Snapshot",
                                "Snapshot folder:",
                                "&Brows",
                                "&Open",
                                "Snapshot size:",
                                "Small Size",
                                "Full Size",
                                "Snapshot format:",
                                "BMP",
                                "JPG",
                                "Jpg Compression Quality:",
                                "(The higher the value, the better the image quality.)",
                                "Work priority",
                                "Idle",
                                "Normal",
                                "Lower",
                                "Lowest",
                                "Simultaneous conversions:",
                                "&Default",
                                "&Ok",
                                "&Cancel"})
        EXPECT_TRUE(captions.count(caption)) << caption;
    // Opening the dialog and showing its defaults creates no settings file.
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

TEST_F(PreferenceDialogTest, StoredValuesAreShownUnderEitherLetterCase)
{
    // Some keys are spelled here with other letter case than elsewhere, such as snapOutPutDir
    // against SnapOutPutDir and Priority against priority. Each is still found.
    WriteTextFile(SettingsPath(), "[settings]\nsnapOutPutDir=/tmp/snaps\nPriority=3\nsnapJpg=0\njpgCmp=75\n"
                                  "snapSmallSize=0\nparallelJobs=0\n");
    ui::PreferenceDialog& dialog = Open();
    EXPECT_EQ(dialog.FolderBox()->text(), "/tmp/snaps");
    EXPECT_EQ(dialog.Priority(), 3);
    EXPECT_FALSE(dialog.Jpg()->isChecked());
    EXPECT_FALSE(dialog.QualityBox()->isEnabled()) << "quality needs JPG";
    EXPECT_FALSE(dialog.QualitySlider()->isEnabled());
    EXPECT_EQ(dialog.QualityBox()->value(), 75);
    EXPECT_FALSE(dialog.SmallSize()->isChecked());
    EXPECT_EQ(dialog.SimultaneousBox()->value(), ParallelTasks(0)) << "0 stands for one per core";
}

TEST_F(PreferenceDialogTest, DefaultThenOkWritesTheDefaults)
{
    WriteTextFile(SettingsPath(), "[settings]\nSnapOutPutDir=/tmp/snaps\npriority=0\njpgCmp=90\n");
    ui::PreferenceDialog& dialog = Open();
    const std::string before = FileBytes();
    // Default only refills the fields. Its values differ from those shown with no file: quality 20
    // rather than 30, and JPG off rather than on.
    Click("btnDefault");
    EXPECT_EQ(FileBytes(), before) << "Default writes nothing";
    Click("btnOk");

    EXPECT_FALSE(dialog.isVisible());
    const std::pair<std::string_view, std::string> expected[] = {
        {"snapBmp", "1"},      {"snapJpg", "0"},
        {"snapFullSize", "1"}, {"snapSmallSize", "0"},
        {"jpgCmp", "20"},      {"priority", "1"},
        {"parallelJobs", "1"}, {"snapOutPutDir", settings::DefaultOutputFolder()},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Stored(key), value) << key;
}

// A snapshot key shows as the snapshots read it (only 1 is on) and keeps its number when its box is left
// as shown; a box the user changed writes 1 or 0.
TEST_F(PreferenceDialogTest, StoredSnapshotKeysShowAsSnapshotsReadThemAndStayUnlessChanged)
{
    const struct
    {
        const char* Stored;
        bool Shown;
        bool Toggle;
        const char* Written;
    } cases[] = {
        {"2", false, false, "2"}, {"2", false, true, "1"},  {"1", true, false, "1"},
        {"0", false, false, "0"}, {"-1", false, true, "1"}, {"x", true, false, "x"},
    };
    // Cases: 2 shows unchecked and stays 2 when untouched, but becomes 1 when toggled on. -1
    // toggled on becomes 1. x shows checked, as the snapshots read it too, and stays x.
    for (const auto& c : cases) {
        WriteTextFile(SettingsPath(),
                      std::string("[settings]\nsnapFullSize=") + c.Stored + "\nsnapSmallSize=1\n");
        ui::PreferenceDialog& dialog = Open();
        EXPECT_EQ(dialog.FullSize()->isChecked(), c.Shown) << c.Stored;
        // The dialog must agree with ReadProgramSettings, which is how runs read the key.
        EXPECT_EQ(ReadProgramSettings(Settings()).SnapFullSize, c.Shown)
            << c.Stored << ": as the snapshots read it";
        if (c.Toggle)
            dialog.FullSize()->setChecked(!dialog.FullSize()->isChecked());
        Click("btnOk");
        EXPECT_FALSE(dialog.isVisible()) << c.Stored;
        EXPECT_EQ(Stored("snapFullSize"), c.Written) << c.Stored;
        EXPECT_EQ(Stored("snapSmallSize"), "1") << c.Stored;
    }
}

// Clicking one box of a pair whose other box is unchecked cannot leave both unchecked.
TEST_F(PreferenceDialogTest, EachPairKeepsOneBoxChecked)
{
    struct PairCase
    {
        const char* Clicked;
        const char* Other;
    };
    // Each round starts from defaults with all boxes checked. Unchecking Other leaves Clicked as
    // the last checked box, so its click is refused; once Other is checked again, the same click
    // unchecks it.
    for (const PairCase& pair :
         {PairCase{"ckBmp", "ckJpg"}, PairCase{"ckJpg", "ckBmp"}, PairCase{"ckFullSize", "ckSmallSize"},
          PairCase{"ckSmallSize", "ckFullSize"}}) {
        ui::PreferenceDialog& dialog = Open();
        auto* clicked = dialog.findChild<QCheckBox*>(pair.Clicked);
        auto* other = dialog.findChild<QCheckBox*>(pair.Other);
        Click(pair.Other);
        ASSERT_FALSE(other->isChecked()) << pair.Other;
        Click(pair.Clicked);
        EXPECT_TRUE(clicked->isChecked()) << pair.Clicked << " stays checked";
        Click(pair.Other);
        Click(pair.Clicked);
        EXPECT_FALSE(clicked->isChecked()) << pair.Clicked << " unchecks once the other is checked";
        // Cancel writes nothing, so each round opens on the same defaults.
        dialog.CancelClicked();
    }
}

TEST_F(PreferenceDialogTest, UncheckingJpgDisablesTheQualityWhoseValueOkStillWrites)
{
    ui::PreferenceDialog& dialog = Open();
    // Slider and spin box follow each other both ways: 64 set on the slider shows in the box, and
    // 55 set in the box moves the slider.
    dialog.QualitySlider()->setValue(64);
    EXPECT_EQ(dialog.QualityBox()->value(), 64);
    dialog.QualityBox()->setValue(55);
    EXPECT_EQ(dialog.QualitySlider()->value(), 55);
    Click("ckJpg");
    EXPECT_FALSE(dialog.QualityBox()->isEnabled());
    EXPECT_FALSE(dialog.QualitySlider()->isEnabled());
    Click("btnOk");
    // The disabled quality keeps its value, and OK still writes 55.
    EXPECT_EQ(Stored("jpgCmp"), "55");
    EXPECT_EQ(Stored("snapJpg"), "0");
}

TEST_F(PreferenceDialogTest, AFolderPickedWithBrowsIsKeptAfterCancelAndOpenShowsTheStoredFolder)
{
    ui::PreferenceDialog& dialog = Open();
    const std::string picked = folder.File("snaps");
    std::filesystem::create_directories(picked);
    // Brows opens the folder picker modally. This timer runs inside the picker's loop, picks the
    // folder and confirms, so the click can return.
    QTimer::singleShot(0, mainWindow.get(), [&] {
        mainWindow->Folders().SelectFolder(QString::fromStdString(picked));
        mainWindow->Folders().OkClicked();
    });
    Click("btnBrows");
    EXPECT_EQ(dialog.FolderBox()->text().toStdString(), picked);
    // The pick is written at once, not on OK, so the later Cancel cannot undo it.
    EXPECT_EQ(Stored("SnapOutPutDir"), picked) << "written at once";

    Click("btnOpen");
    // Open hands the folder to the desktop instead of showing anything itself.
    EXPECT_EQ(desktop.folders, std::vector<std::string>{picked});
    Click("btnCancel");
    EXPECT_EQ(Stored("SnapOutPutDir"), picked);

    Open();
    // Second round: the picker is cancelled, and the stored folder must be left as it was.
    QTimer::singleShot(0, mainWindow.get(), [&] { mainWindow->Folders().CancelClicked(); });
    Click("btnBrows");
    EXPECT_EQ(Stored("SnapOutPutDir"), picked) << "no folder chosen, nothing written";
    dialog.CancelClicked();
}

TEST_F(PreferenceDialogTest, CancelWritesNothing)
{
    // CRLF line ends check that the file is kept byte for byte and not rewritten with other line
    // ends.
    WriteTextFile(SettingsPath(), "[settings]\r\npriority=2\r\n");
    ui::PreferenceDialog& dialog = Open();
    const std::string before = FileBytes();
    Click("ckJpg");
    Click("rdPriority0");
    dialog.SimultaneousBox()->setValue(dialog.SimultaneousBox()->maximum());
    // Default, then Cancel: even the refilled fields are discarded.
    Click("btnDefault");
    Click("btnCancel");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(FileBytes(), before);
}

// A run reads what OK stored: the worker priority and how many tasks convert at once.
TEST_F(PreferenceDialogTest, ARunAfterOkUsesTheStoredPriorityAndSimultaneousConversions)
{
    struct RunCase
    {
        const char* Priority;
        WorkerPriority Expected;
        int Simultaneous;
    };
    // std::min keeps the third case within the box's maximum on a machine where ParallelTasks(0)
    // is 1.
    const int most = ParallelTasks(0);
    for (const RunCase& run : {RunCase{"rdPriority0", WorkerPriority::Idle, 1},
                               RunCase{"rdPriority3", WorkerPriority::Lowest, most},
                               RunCase{"rdPriority2", WorkerPriority::Lower, std::min(2, most)}}) {
        ui::PreferenceDialog& dialog = Open();
        Click(run.Priority);
        dialog.SimultaneousBox()->setValue(run.Simultaneous);
        Click("btnOk");

        ConvertComponent component;
        // Starting at Normal, which no case expects, makes an unchanged priority fail the check.
        component.ThreadPriority = WorkerPriority::Normal;
        // Radio buttons 0, 3 and 2 give Idle, Lowest and Lower, and ApplyStoredPriority reads the
        // choice back from the file.
        ApplyStoredPriority(component, Settings());
        EXPECT_EQ(component.ThreadPriority, run.Expected) << run.Priority;
        EXPECT_EQ(StoredParallelTasks(Settings()), run.Simultaneous) << run.Priority;
    }
}

TEST_F(PreferenceDialogTest, AnUnwritableSettingsFileKeepsTheDialogOpenAndTheStoredValues)
{
    WriteTextFile(SettingsPath(), "[settings]\npriority=2\n");
    // Making the file readable only by its owner makes the write on OK fail. The message names the
    // path, the dialog stays open, and the stored priority stays 2.
    std::filesystem::permissions(SettingsPath(), std::filesystem::perms::owner_read);
    ui::PreferenceDialog& dialog = Open();
    Click("rdPriority0");
    Click("btnOk");

    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{ui::kUnwritableSettingsMessage + SettingsPath()});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Stored("priority"), "2");
    // After the failure, the dialog still takes clicks and Cancel still closes it.
    Click("rdPriority3");
    EXPECT_EQ(dialog.Priority(), 3) << "the dialog keeps working";
    Click("btnCancel");
    EXPECT_FALSE(dialog.isVisible());
}

// The burned-in subtitles' style shows as stored (a font not installed stays the choice), OK writes what
// the fields hold to [Subtitles].
TEST_F(PreferenceDialogTest, TheSubtitleStyleShowsAsStoredAndOkWritesIt)
{
    WriteTextFile(SettingsPath(), "[Subtitles]\nFontName=No Such Font\nFontSize=30\nOutline=3\n");
    ui::PreferenceDialog& dialog = Open();
    // A font that is not installed is still shown as the stored choice.
    EXPECT_EQ(dialog.SubtitleFont()->currentText(), "No Such Font");
    EXPECT_EQ(dialog.SubtitleSize()->value(), 30);
    EXPECT_EQ(dialog.SubtitleOutline()->value(), 3);
    dialog.SubtitleFont()->setCurrentIndex(dialog.SubtitleFont()->findText("DejaVu Sans"));
    dialog.SubtitleSize()->setValue(999); // beyond the range: the largest size
    dialog.SubtitleOutline()->setValue(0);
    Click("btnOk");
    EXPECT_FALSE(dialog.isVisible());
    // 999 comes back as kLargestSubtitleFontSize, and an outline of 0 is written as 0.
    EXPECT_EQ(ReadSubtitleStyle(Settings()), (SubtitleStyle{"DejaVu Sans", kLargestSubtitleFontSize, 0}));
}

} // namespace
} // namespace varno::test
