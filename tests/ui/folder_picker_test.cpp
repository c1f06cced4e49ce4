/*
 * Tests the folder picker dialog that chooses an output folder. The fixture makes two real folders
 * and passes a check that treats only the disc folder as lying on an optical disc. ChooseFolder
 * shows the dialog modally, so tests queue their OK or Cancel click with a zero-time timer that
 * runs inside that wait.
 */
#include "devices/recording_prompter.h"
#include "support/scoped_home.h"
#include "support/temp_folder.h"
#include "ui/widgets/folder_picker.h"

#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

class FolderPickerTest : public ::testing::Test
{
protected:
    FolderPickerTest()
    {
        std::filesystem::create_directory(disc);
        std::filesystem::create_directory(plain);
    }

    TempFolder folder;
    const std::string disc = folder.File("disc");
    const std::string plain = folder.File("plain");
    RecordingPrompter prompter;
    ui::FolderPicker picker{prompter, [this](const std::string& path) { return path == disc; }, nullptr};
};

// Each show starts at the folder its caller's field holds, or the nearest one above it that is there.
TEST_F(FolderPickerTest, EveryShowStartsAtTheCurrentFolderWithItsSize)
{
    // Home is set to the temporary folder, which is where an empty, relative or root current
    // folder starts.
    const ScopedHome home(folder.Path());
    // A trailing slash is dropped, a folder not yet made climbs to its nearest existing parent,
    // and .. is resolved.
    const struct
    {
        std::string Current;
        std::string Start;
    } cases[] = {
        {plain, plain},
        {plain + "/", plain},
        {plain + "/not/made/yet", plain},
        {disc + "/../plain", plain},
        {"", folder.Path()},
        {"relative/folder", folder.Path()},
        {"/", folder.Path()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::FolderPicker::StartFolder(c.Current).toStdString(), c.Start) << c.Current;
        QTimer::singleShot(0, &picker, [this] { picker.OkClicked(); });
        EXPECT_EQ(picker.ChooseFolder(c.Current), c.Start) << c.Current;
        // The size is checked after every show, not only the first.
        EXPECT_EQ(picker.size(), QSize(322, 351));
    }
    EXPECT_EQ(picker.windowTitle(), "Brows");
}

TEST_F(FolderPickerTest, AFolderOnAnOpticalDiscIsRefusedAndTheWindowStaysOpen)
{
    picker.PrepareShow(plain);
    picker.show();
    picker.SelectFolder(QString::fromStdString(disc));
    picker.OkClicked();

    EXPECT_TRUE(picker.isVisible());
    // A refused folder keeps the window open with no folder chosen, and its single prompt carries
    // the information icon rather than an error.
    EXPECT_TRUE(picker.ChosenFolder().empty());
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].Text,
              "Output folder cannot be located in CD-ROM.Please select another folder.");
    EXPECT_EQ(prompter.prompts[0].Icon, PromptIcon::Information);

    picker.SelectFolder(QString::fromStdString(plain));
    picker.OkClicked();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.ChosenFolder(), plain);
}

TEST_F(FolderPickerTest, CancelAfterAnEarlierPickReturnsNothing)
{
    QTimer::singleShot(0, &picker, [this] {
        picker.SelectFolder(QString::fromStdString(plain));
        picker.OkClicked();
    });
    EXPECT_EQ(picker.ChooseFolder(disc), plain);

    QTimer::singleShot(0, &picker, [this] { picker.CancelClicked(); });
    // Cancel returns an empty string, not the folder picked by the earlier show.
    EXPECT_EQ(picker.ChooseFolder(plain), "");
}

} // namespace
} // namespace varno::test
