// A main window over a fresh executable folder holding only the format-parameter file, with a
// prompter and a desktop that record what the window asks of them.
#pragma once

#include "devices/null_sound_output.h"
#include "devices/recording_desktop.h"
#include "devices/recording_prompter.h"
#include "profiles/catalog_data.h"
#include "profiles/edition.h"
#include "profiles/ini_file.h"
#include "support/temp_folder.h"
#include "ui/main_window/main_window.h"
#include "ui/profile_choice/output_format_box.h"

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace varno::test {

inline const EditionConstants& BuiltConstants()
{
    return BuiltEdition() == Edition::General ? GeneralEditionConstants() : ZuneEditionConstants();
}

// Adds files as "Add" does and waits until they are in the list: the number of rows added.
inline int AddAndWait(ui::MainWindow& window, const QStringList& paths)
{
    std::optional<int> added;
    window.AddFiles(paths, [&added](int count) { added = count; });
    EXPECT_TRUE(QTest::qWaitFor([&added] { return added.has_value(); }, 60000)) << "adding never ended";
    return added.value_or(-1);
}

// Opens files as the command line does and waits until they are in the list.
inline void OpenAndWait(ui::MainWindow& window, const QStringList& paths)
{
    window.OpenFiles(paths);
    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.Adding(); }, 60000)) << "adding never ended";
}

class MainWindowTest : public ::testing::Test
{
protected:
    MainWindowTest()
    {
        std::filesystem::copy_file(DataFile(BuiltConstants().FormatFileName), FormatFilePath());
    }

    std::string ExecutableFolder() const { return folder.Path() + "/"; }
    std::string SettingsPath() const { return folder.File(BuiltConstants().SettingsFileName); }
    std::string FormatFilePath() const { return folder.File(BuiltConstants().FormatFileName); }
    IniFile Settings() const { return IniFile(SettingsPath()); }
    IniFile FormatFile() const { return IniFile(FormatFilePath(), false); }

    // Creates the window and shows it (its first show reads the settings).
    ui::MainWindow& Show()
    {
        PlayerDevices player;
        player.MakeSoundOutput = [](AudioDriver) {
            return std::make_unique<NullSoundOutput>(DefaultClock());
        };
        mainWindow = std::make_unique<ui::MainWindow>(ui::MainWindowServices{
            ExecutableFolder(), prompter, desktop,
            [this](const std::string& path) { return path.find(discFolderMark) != std::string::npos; },
            nullptr, player, [this] { return filesToChoose; },
            [this](const std::string&) { return subtitleFileToChoose; }, addresses});
        mainWindow->show();
        QApplication::processEvents();
        return *mainWindow;
    }

    // The code of the profile the edition in force calls `name`.
    static int CodeOf(const std::string& name)
    {
        for (const ProfileEntry& profile : CatalogProfiles(BuiltEdition())) {
            if (profile.Name == name)
                return profile.Code;
        }
        ADD_FAILURE() << name;
        return -1;
    }

    // Chooses a profile as a press on its row of the catalog list does: stored, then shown.
    void ChooseProfile(int code)
    {
        const std::string name = FindProfile(BuiltEdition(), code).value_or(ProfileEntry{}).Name;
        IniFile settings = Settings();
        settings.WriteString("settings", "FormatName", name);
        settings.WriteString("settings", "FormatCode", std::to_string(code));
        mainWindow->FormatBox()->onProfileChosen(CurrentProfile{name, std::to_string(code)});
    }

    template <class Widget>
    Widget* Find(const char* name) const
    {
        Widget* found = mainWindow->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    TempFolder folder;
    RecordingPrompter prompter;
    RecordingDesktop desktop;
    // Folders whose path holds this text count as lying on an optical disc.
    std::string discFolderMark = "on-disc";
    // What "Add" adds, in place of the file-open dialog.
    QStringList filesToChoose;
    // What the subtitle dialog's Browse picks, in place of the file-open dialog.
    std::string subtitleFileToChoose;
    // The web pages the menus offer: none, as a build that sets none.
    WebAddresses addresses;
    std::unique_ptr<ui::MainWindow> mainWindow;
};

} // namespace varno::test
