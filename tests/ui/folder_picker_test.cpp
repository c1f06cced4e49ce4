#include "devices/recording_prompter.h"
#include "support/temp_folder.h"
#include "ui/folder_picker.h"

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

TEST_F(FolderPickerTest, EveryShowStartsAtTheHomeFolderWithItsSize)
{
    picker.PrepareShow();
    picker.SelectFolder(QString::fromStdString(plain));
    picker.PrepareShow();
    EXPECT_EQ(picker.size(), QSize(322, 351));
    EXPECT_EQ(picker.windowTitle(), "Brows");
    EXPECT_TRUE(picker.OkButton()->isEnabled());
    QTimer::singleShot(0, &picker, [this] { picker.OkClicked(); });
    EXPECT_EQ(picker.ChooseFolder(), ui::FolderPicker::StartFolder().toStdString());
}

TEST_F(FolderPickerTest, AFolderOnAnOpticalDiscIsRefusedAndTheWindowStaysOpen)
{
    picker.PrepareShow();
    picker.show();
    picker.SelectFolder(QString::fromStdString(disc));
    picker.OkClicked();

    EXPECT_TRUE(picker.isVisible());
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
    EXPECT_EQ(picker.ChooseFolder(), plain);

    QTimer::singleShot(0, &picker, [this] { picker.CancelClicked(); });
    EXPECT_EQ(picker.ChooseFolder(), "");
}

} // namespace
} // namespace varno::test
