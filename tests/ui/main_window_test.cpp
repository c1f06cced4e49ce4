/*
 * Drives the main window through its settings, menus and profile catalog and checks what it shows
 * and what it stores. Settings files are written before Show because the first show reads them,
 * and several tests assert the file is still absent to prove that showing, refusing to exit or
 * re-choosing a skin writes nothing. VisibilityCounter counts hide and show events around a skin
 * change. OpenMenu emits aboutToShow so the window can update a menu's entries without the menu
 * opening. PressRow and VisibleEntries click the catalog popup at chosen pixels and list the Help
 * and Related Software entries that are on show.
 */
#include "main_window_fixture.h"
#include "profiles/catalog_data.h"
#include "profiles/global_object.h"
#include "profiles/settings_keys.h"
#include "ui/profile_choice/catalog_popup.h"
#include "ui/profile_choice/catalog_row_delegate.h"
#include "ui/profile_choice/output_format_box.h"
#include "ui/profile_choice/parameter_panel.h"
#include "ui/widgets/skins.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace varno::test {
namespace {

using ui::MainWindow;

// Counts how often a window is hidden and shown.
class VisibilityCounter : public QObject
{
public:
    // Installs itself as an event filter on the widget, so it counts only events from its
    // construction on.
    explicit VisibilityCounter(QWidget* widget) { widget->installEventFilter(this); }
    int hides = 0;
    int shows = 0;

protected:
    // Returning false passes every event on unchanged; each bool comparison adds 1 or 0 to its
    // counter.
    bool eventFilter(QObject*, QEvent* event) override
    {
        hides += event->type() == QEvent::Hide;
        shows += event->type() == QEvent::Show;
        return false;
    }
};

void OpenMenu(QMenu* menu)
{
    // Lets the window refresh the menu's checks and enabled states the way it does just before
    // showing it, without the menu actually opening.
    emit menu->aboutToShow();
}

QAction* SkinItem(const MainWindow& window, int index)
{
    // Skin actions are named mnuSkin0, mnuSkin1 and so on by index; a missing index gives null.
    return window.findChild<QAction*>(QStringLiteral("mnuSkin%1").arg(index));
}

TEST_F(MainWindowTest, FirstShowWithoutSettingsFileUsesEveryDefault)
{
    MainWindow& window = Show();

    EXPECT_EQ(window.size(), QSize(MainWindow::kWidth, MainWindow::kHeight));
    EXPECT_EQ(window.windowTitle().toStdString(), BuiltConstants().ProductTitle + FileVersionText());
    // Without a settings file the volume starts at 0 on a 0 to 128 slider.
    EXPECT_EQ(Find<QSlider>("trcVolume")->value(), 0);
    EXPECT_EQ(Find<QSlider>("trcVolume")->maximum(), 128);
    EXPECT_FALSE(Find<QCheckBox>("ckMute")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("edDirectory")->text().toStdString(), settings::DefaultOutputFolder());
    EXPECT_EQ(Find<QLineEdit>("edt1")->text().toStdString(), FindProfile(BuiltEdition(), 1)->Name)
        << "the profile a run converts with";

    OpenMenu(Find<QMenu>("mnuSkin"));
    EXPECT_EQ(window.CheckedSkin(), 0);
    EXPECT_TRUE(SkinItem(window, 0)->isChecked());
    for (int index = 1; index < ui::kSkinCount; ++index)
        EXPECT_FALSE(SkinItem(window, index)->isChecked()) << index;

    // Every catalog row is a category, and each starts collapsed, so the count equals the number
    // of categories.
    const ui::CatalogPopup* list = window.FormatBox()->List();
    ASSERT_EQ(list->count(), static_cast<int>(Catalog(BuiltEdition()).size()));
    for (int row = 0; row < list->count(); ++row) {
        EXPECT_TRUE(list->item(row)->data(ui::kIsCategoryRole).toBool()) << row;
        EXPECT_TRUE(list->item(row)->data(ui::kCollapsedRole).toBool()) << row;
    }

    const auto* jobs = Find<QTreeWidget>("lvFiles");
    ASSERT_EQ(jobs->columnCount(), 6);
    EXPECT_EQ(jobs->headerItem()->text(3), "Destination File");
    EXPECT_EQ(jobs->headerItem()->text(5), "Subtitles");
    const QHeaderView& header = *jobs->header();
    // Each column is wider than its caption's text, so no caption is cut.
    for (int column = 0; column < jobs->columnCount(); ++column) {
        EXPECT_GT(header.sectionSize(column),
                  header.fontMetrics().horizontalAdvance(jobs->headerItem()->text(column)))
            << "caption " << column << " shows whole";
    }
    // The columns' total width fits in the viewport, so none needs scrolling into view.
    EXPECT_LE(header.length(), jobs->viewport()->width()) << "every column is in view";
    EXPECT_EQ(jobs->topLevelItemCount(), 0);
    for (const char* hidden : {"btnSettings", "cbOutputFormat", "btnStop", "btnPause", "btnResume", "mmoLog"})
        EXPECT_FALSE(Find<QWidget>(hidden)->isVisible()) << hidden;
    EXPECT_TRUE(Find<QWidget>("imgbtnPlay")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("imgbtnStop")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("trcPreview")->isEnabled());
    // Showing the window reads the settings; it writes nothing.
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

TEST_F(MainWindowTest, StoredValuesOutOfRangeFallBack)
{
    // Every value here is out of range or names nothing that exists.
    WriteTextFile(SettingsPath(), "[settings]\nvolume=200\nmute=7\nskinIndex=9\nOutPutFormat=99\n"
                                  "FormatCode=abc\nFormatName=No such profile\n");
    MainWindow& window = Show();

    // Volume 200 falls back to 64, and mute 7, being neither 0 nor 1, reads as unchecked.
    EXPECT_EQ(Find<QSlider>("trcVolume")->value(), 64);
    EXPECT_FALSE(Find<QCheckBox>("ckMute")->isChecked());
    EXPECT_EQ(Find<QComboBox>("cbOutputFormat")->currentIndex(), -1);
    // The unknown name is shown as stored, but the list selects no row and the run uses code "1".
    EXPECT_EQ(Find<QLineEdit>("edt1")->text(), "No such profile");
    EXPECT_EQ(window.FormatBox()->List()->currentRow(), -1);
    EXPECT_EQ(window.Profile().CurrentFormatCode, "1") << "the code a run reads";
    EXPECT_EQ(Find<QComboBox>("cmbFrameRate")->currentText(), "29.97");

    OpenMenu(Find<QMenu>("mnuSkin"));
    // Skin 9 matches no entry, so no skin is checked and CheckedSkin reports -1.
    EXPECT_EQ(window.CheckedSkin(), -1);
}

TEST_F(MainWindowTest, StoredVolumeAndMuteInRangeAreShown)
{
    // 128 is the slider's maximum, so it is kept as is.
    WriteTextFile(SettingsPath(), "[settings]\nvolume=128\nmute=1\nskinIndex=6\n");
    MainWindow& window = Show();
    EXPECT_EQ(Find<QSlider>("trcVolume")->value(), 128);
    EXPECT_TRUE(Find<QCheckBox>("ckMute")->isChecked());
    EXPECT_EQ(window.CheckedSkin(), 6);
    // The skin is applied as the application-wide style sheet.
    EXPECT_EQ(qApp->styleSheet(), ui::SkinStyleSheet(6));
}

TEST_F(MainWindowTest, ChoosingTheCheckedSkinDoesNothing)
{
    MainWindow& window = Show();
    // Installed after Show, so the first show is not counted.
    VisibilityCounter visibility(&window);

    SkinItem(window, 0)->trigger();

    EXPECT_EQ(visibility.hides, 0);
    // Re-choosing the checked skin neither hides the window nor writes the settings.
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    EXPECT_TRUE(SkinItem(window, 0)->isChecked());
}

TEST_F(MainWindowTest, ChoosingAnotherSkinHidesAppliesShowsAndStoresIt)
{
    MainWindow& window = Show();
    VisibilityCounter visibility(&window);

    SkinItem(window, 4)->trigger();

    // Exactly one hide and one show surround applying the new style sheet.
    EXPECT_EQ(visibility.hides, 1);
    EXPECT_EQ(visibility.shows, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(qApp->styleSheet(), ui::SkinStyleSheet(4));
    EXPECT_EQ(Settings().ReadInteger("settings", "skinIndex", -1), 4);
    for (int index = 0; index < ui::kSkinCount; ++index)
        EXPECT_EQ(SkinItem(window, index)->isChecked(), index == 4) << index;
    // The style sheet belongs to qApp and outlives this window, so it is set back to skin 0 for
    // later tests in the same process.
    ui::ApplySkin(0);
}

TEST_F(MainWindowTest, AnsweringNoToTheExitQuestionKeepsTheWindow)
{
    MainWindow& window = Show();
    // The recording prompter answers each prompt from this list in order.
    prompter.answers = {PromptAnswer::No};

    // close returns false because the close was refused.
    EXPECT_FALSE(window.close());

    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].Text, "Do you really want to exit?");
    EXPECT_EQ(prompter.prompts[0].Title, "Warning");
    EXPECT_EQ(prompter.prompts[0].Icon, PromptIcon::Question);
    EXPECT_EQ(prompter.prompts[0].Buttons, PromptButtons::YesNo);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

TEST_F(MainWindowTest, AnsweringYesClosesAndSavesTheCatalogState)
{
    MainWindow& window = Show();
    prompter.answers = {PromptAnswer::Yes};

    EXPECT_TRUE(window.close());

    EXPECT_FALSE(window.isVisible());
    // Every category starts collapsed and is stored under its index as "1". The name-box test
    // writes "0" for category 0 so that it starts expanded.
    for (std::size_t category = 0; category < Catalog(BuiltEdition()).size(); ++category)
        EXPECT_EQ(Settings().ReadString("lstformat", std::to_string(category), ""), "1") << category;
}

TEST_F(MainWindowTest, ClosingForAnUpgradeAsksNothing)
{
    MainWindow& window = Show();
    // Closing for an upgrade skips the exit question.
    window.SetClosingForUpgrade(true);
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(prompter.prompts.empty());
}

// Presses on the list as a user would, `x` pixels from its left edge.
void PressRow(ui::CatalogPopup* list, int row, int x)
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    // Subtracting the viewport's x turns a distance from the list's edge into viewport
    // coordinates; y is the center of the row.
    const QPoint point(x - list->viewport()->x(), rect.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

TEST_F(MainWindowTest, ExpandingACategoryAndPressingAProfileChoosesIt)
{
    MainWindow& window = Show();
    ui::CatalogPopup* list = window.FormatBox()->List();
    QTest::mouseClick(Find<QWidget>("imgbtn1"), Qt::LeftButton);
    ASSERT_TRUE(list->isVisible());

    const CatalogCategory& category = Catalog(BuiltEdition())[1];
    // x = 5 hits category 1's glyph. It expands the category, growing the list by that category's
    // profile count, and leaves the popup open.
    PressRow(list, 1, 5);
    ASSERT_EQ(list->count(), static_cast<int>(Catalog(BuiltEdition()).size() + category.Profiles.size()));
    EXPECT_FALSE(list->item(1)->data(ui::kCollapsedRole).toBool());
    EXPECT_TRUE(list->isVisible()) << "a press on the glyph only expands";

    // Row 2 is category 1's first profile, because category 0 stays collapsed on row 0 and
    // category 1 is on row 1. A press at x = 60 lands on the text and chooses it.
    PressRow(list, 2, 60);

    const int code = FormatCode(1, 0);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(Settings().ReadString("settings", "FormatName", ""), category.Profiles[0]);
    EXPECT_EQ(Settings().ReadString("settings", "FormatCode", ""), std::to_string(code));
    EXPECT_EQ(Find<QLineEdit>("edt1")->text().toStdString(), category.Profiles[0]);
    EXPECT_EQ(window.Profile().CurrentFormatCode, std::to_string(code));

    const QComboBox* encoders = Find<QComboBox>("cmbVideoEncoder");
    // The format file lists encoders comma-separated; the first one heads the combobox.
    const std::string listed = FormatFile().ReadString(settings::FormatSection(code), "VideoEncoder", "null");
    ASSERT_GT(encoders->count(), 0);
    EXPECT_EQ(encoders->itemText(0).toStdString(), listed.substr(0, listed.find(',')));
    EXPECT_EQ(Find<QComboBox>("cmbZoom")->itemText(1), "Letter Box");
}

TEST_F(MainWindowTest, DoubleClickOnACategoryTogglesItAndAPressElsewhereHidesTheList)
{
    MainWindow& window = Show();
    ui::CatalogPopup* list = window.FormatBox()->List();
    QTest::mouseClick(Find<QWidget>("imgbtn1"), Qt::LeftButton);
    const int categories = list->count();

    const QRect rect = list->visualRect(list->model()->index(0, 0));
    // Double-clicking category 0 at x = 80 expands it; a second double click collapses it back to
    // the category count.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(80, rect.center().y()));
    EXPECT_GT(list->count(), categories);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(80, rect.center().y()));
    EXPECT_EQ(list->count(), categories);

    // A press on the job list's viewport closes the popup.
    QTest::mousePress(Find<QWidget>("lvFiles")->findChild<QWidget*>("qt_scrollarea_viewport"),
                      Qt::LeftButton);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(MainWindowTest, ClickingTheNameBoxOpensTheListOnTheStoredProfile)
{
    const CatalogCategory& category = Catalog(BuiltEdition())[0];
    // "0=0" starts category 0 expanded, so its second profile sits on row 2, after the category on
    // row 0 and its first profile on row 1.
    WriteTextFile(SettingsPath(), "[settings]\nFormatName=" + category.Profiles[1] +
                                      "\nFormatCode=1\n"
                                      "[lstformat]\n0=0\n");
    MainWindow& window = Show();
    ui::CatalogPopup* list = window.FormatBox()->List();

    QTest::mouseClick(Find<QWidget>("edt1"), Qt::LeftButton);

    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->currentRow(), 2);
    const QWidget* box = Find<QWidget>("edt1");
    // QRect::bottom is top + height - 1, so adding 1 shows the list ends right above the name box
    // in central-widget coordinates.
    EXPECT_EQ(list->geometry().bottom() + 1, box->mapTo(window.centralWidget(), QPoint(0, 0)).y());
    // A second click on the name box closes the list it opened.
    QTest::mouseClick(Find<QWidget>("edt1"), Qt::LeftButton);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(MainWindowTest, BrowsStoresThePickedFolderAndCancelKeepsTheOldOne)
{
    MainWindow& window = Show();
    const std::string picked = folder.File("picked");
    std::filesystem::create_directory(picked);

    // A zero-delay timer is queued before the click, so it runs from the event loop once the
    // click's folder dialog is processing events, picks the folder and confirms.
    QTimer::singleShot(0, &window, [&] {
        window.Folders().SelectFolder(QString::fromStdString(picked));
        window.Folders().OkClicked();
    });
    QTest::mouseClick(Find<QPushButton>("btnBrows"), Qt::LeftButton);

    EXPECT_EQ(Find<QLineEdit>("edDirectory")->text().toStdString(), picked);
    EXPECT_EQ(Settings().ReadString("settings", "OutPutDir", ""), picked);

    // Cancel leaves both the stored folder and the box unchanged and leaves ChosenFolder empty.
    QTimer::singleShot(0, &window, [&] { window.Folders().CancelClicked(); });
    QTest::mouseClick(Find<QPushButton>("btnBrows"), Qt::LeftButton);
    EXPECT_EQ(Settings().ReadString("settings", "OutPutDir", ""), picked);
    EXPECT_TRUE(window.Folders().ChosenFolder().empty());
}

TEST_F(MainWindowTest, OpenShowsTheStoredFolderInTheFileManager)
{
    const std::string films = folder.File("films");
    std::filesystem::create_directories(films);
    WriteTextFile(SettingsPath(), "[settings]\nOutPutDir=" + films + "\n");
    Show();
    QTest::mouseClick(Find<QPushButton>("btnOpen"), Qt::LeftButton);
    // Open asks the desktop to show the stored output folder, and the recording desktop keeps the
    // path it was given.
    EXPECT_EQ(desktop.folders, std::vector<std::string>{films});
}

// The entries of the Help and Related Software menus that the desktop is asked to open, by caption;
// hidden ones are left out.
std::vector<std::string> VisibleEntries(const MainWindow& window)
{
    std::vector<std::string> captions;
    for (const QMenu* menu : window.menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        if (menu->title() != "&Help" && menu->title() != "Related Software")
            continue;
        for (const QAction* item : menu->actions()) {
            // An entry counts only when both it and its menu are visible; separators and About are
            // skipped.
            if (item->isVisible() && menu->menuAction()->isVisible() && !item->isSeparator() &&
                item->text() != "&About")
                captions.push_back(item->text().toStdString());
        }
    }
    return captions;
}

TEST_F(MainWindowTest, AnEntryWithNothingToOpenIsHidden)
{
    MainWindow& window = Show();
    // With an empty WebAddresses, every entry except About is hidden, including the whole Related
    // Software menu.
    EXPECT_EQ(VisibleEntries(window), std::vector<std::string>{});
    EXPECT_FALSE(Find<QMenu>("mnuRelated")->menuAction()->isVisible());
    EXPECT_TRUE(Find<QAction>("mnuAbout")->isVisible());
}

TEST_F(MainWindowTest, HelpOpensTheInstalledManualAndTheOtherEntriesTheirPages)
{
    // The manual's index file exists, so the Help entry is shown and opens it.
    std::filesystem::create_directories(folder.File("manual"));
    WriteTextFile(folder.File("manual/index.html"), "<html></html>");
    // A related entry with an empty address is left out of the visible entries, as is one entry
    // tied to the empty third field.
    addresses = {"https://site.invalid/",
                 "https://support.invalid/",
                 "",
                 {{"Varno Audio Converter", "https://audio.invalid/"},
                  {"Varno DVD Creator", ""},
                  {"Varno Video Joiner", "https://joiner.invalid/"}}};
    MainWindow& window = Show();
    EXPECT_EQ(VisibleEntries(window),
              (std::vector<std::string>{"&Help", "&Web Site", "&Support and Contact", "Varno Audio Converter",
                                        "Varno Video Joiner"}));
    // Triggers every Related Software entry, hidden ones included, and every Help entry except
    // About and separators.
    for (QMenu* menu : window.menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        for (QAction* item : menu->actions()) {
            if (menu->title() == "Related Software" ||
                (menu->title() == "&Help" && item->text() != "&About" && !item->isSeparator()))
                item->trigger();
        }
    }
    EXPECT_EQ(desktop.manuals, std::vector<std::string>{folder.File("manual/index.html")});
    EXPECT_EQ(desktop.urls, (std::vector<std::string>{"https://site.invalid/", "https://support.invalid/",
                                                      "https://audio.invalid/", "https://joiner.invalid/"}));
    // No entry was refused, the hidden empty-address one included, and that one produced no URL.
    EXPECT_EQ(desktop.refusals, std::vector<std::string>{});
}

TEST_F(MainWindowTest, EditCommandsNeedASelectedJob)
{
    Show();
    auto* editMenu = Find<QMenu>("mnuEditMenu");
    // With no rows, every Edit menu entry is disabled.
    OpenMenu(editMenu);
    for (QAction* item : editMenu->actions())
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();

    auto* popup = Find<QMenu>("pmnuList");
    OpenMenu(popup);
    for (QAction* item : popup->actions()) {
        if (!item->isSeparator()) {
            // In the list's popup menu, only Add works on an empty list.
            EXPECT_EQ(item->isEnabled(), item->text() == "Add") << item->text().toStdString();
        }
    }
}

TEST_F(MainWindowTest, CheckCommandsWorkOnTheRows)
{
    MainWindow& window = Show();
    auto* jobs = Find<QTreeWidget>("lvFiles");
    for (const char* name : {"a.avi", "b.avi"}) {
        // Rows are created directly as checked items, without going through adding.
        auto* row = new QTreeWidgetItem(jobs, QStringList{name});
        row->setCheckState(0, Qt::Checked);
    }
    // The current row is the one Uncheck acts on.
    jobs->setCurrentItem(jobs->topLevelItem(1));
    auto trigger = [&](const char* name) {
        window.findChild<QAction*>(name)->trigger();
    };

    trigger("mnuUncheck");
    EXPECT_EQ(jobs->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(jobs->topLevelItem(1)->checkState(0), Qt::Unchecked);
    // Reverse flips each row's check box, and Check All then checks every row.
    trigger("mnuReverseCheck");
    EXPECT_EQ(jobs->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(jobs->topLevelItem(1)->checkState(0), Qt::Checked);
    trigger("mnuCheckAll");
    EXPECT_EQ(jobs->topLevelItem(0)->checkState(0), Qt::Checked);

    OpenMenu(Find<QMenu>("mnuEditMenu"));
    // With a row selected, Crop becomes available.
    EXPECT_TRUE(window.findChild<QAction*>("mnuCrop")->isEnabled());
}

} // namespace
} // namespace varno::test
