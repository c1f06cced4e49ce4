/*
 * Tests the start-up cover window and the About window. The cover shows a built-in picture unless
 * a picture file in the skin folder under the given executable folder loads; when both skin files
 * load, the second one is used. The cover closes on the first tick that finds its watched window
 * visible. The About window is checked for its size, labels, product line with version, and site
 * link, and for leaving out the link when no site is set.
 */
#include "main_window_fixture.h"
#include "ui/dialogs/about_window.h"
#include "ui/dialogs/splash_window.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <filesystem>

namespace varno::test {
namespace {

// Creates the skin folder first because QImage::save does not create directories; a failed save is
// a fatal failure that returns from this helper only.
void WritePicture(const std::string& path, QSize size)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "JPG"));
}

TEST(Splash, PictureFilesReplaceTheBuiltInPictureTheZuneOneLast)
{
    TempFolder folder;
    const QString executableFolder = QString::fromStdString(folder.Path() + "/");
    // With no skin folder at all, the built-in picture is used at 399 by 239.
    EXPECT_EQ(ui::CoverWindow(executableFolder, "Title").Picture().size(), QSize(399, 239));

    WritePicture(folder.File("skin/videocover.jpg"), QSize(200, 100));
    EXPECT_EQ(ui::CoverWindow(executableFolder, "Title").Picture().size(), QSize(200, 100));

    // Once both skin files load, the second one takes precedence over the first.
    WritePicture(folder.File("skin/zunevideocover.jpg"), QSize(300, 150));
    EXPECT_EQ(ui::CoverWindow(executableFolder, "Title").Picture().size(), QSize(300, 150));

    // A file that cannot be decoded as a picture is passed over, and the first skin file is used
    // again rather than the built-in picture.
    WriteTextFile(folder.File("skin/zunevideocover.jpg"), "not a picture");
    EXPECT_EQ(ui::CoverWindow(executableFolder, "Title").Picture().size(), QSize(200, 100));
}

TEST(Splash, ClosesAtTheFirstTickWhileTheMainWindowShows)
{
    TempFolder folder;
    ui::CoverWindow cover(QString::fromStdString(folder.Path() + "/"), "Title");
    cover.ShowNow();
    EXPECT_EQ(cover.size(), QSize(399, 239));
    QWidget mainWindow;
    cover.CloseWhenShowing(&mainWindow);

    // The first tick leaves the cover up because the watched window is still hidden; the tick
    // after it is shown closes the cover.
    cover.Tick();
    EXPECT_TRUE(cover.isVisible());
    mainWindow.show();
    cover.Tick();
    EXPECT_FALSE(cover.isVisible());
}

TEST_F(MainWindowTest, AboutShowsTheProductWithItsVersionAndOpensTheSite)
{
    addresses.WebSite = "https://www.example.invalid/zune-video-converter/";
    ui::MainWindow& window = Show();
    ui::AboutWindow& about = window.About();
    about.PrepareShow();

    EXPECT_EQ(about.size(), QSize(360, 190));
    EXPECT_EQ(about.windowTitle(), "About");
    const auto* name = about.findChild<QLabel*>("lblAppNameVer");
    ASSERT_NE(name, nullptr);
    // The label must hold the product title followed directly by the version text, with no
    // separator between them.
    EXPECT_EQ(name->text().toStdString(), BuiltConstants().ProductTitle + FileVersionText());
    EXPECT_EQ(about.findChild<QPushButton*>("btnOk")->text(), "&Ok");

    auto* link = about.findChild<QLabel*>("lblWebSite");
    about.show();
    // Processing events lets the layout give the labels their real sizes before they are measured.
    QApplication::processEvents();
    EXPECT_GE(link->width(), link->sizeHint().width()) << "the whole address shows";
    for (const QLabel* label : std::initializer_list<const QLabel*>{name, link})
        EXPECT_TRUE(about.rect().contains(label->geometry())) << label->objectName().toStdString();
    // The link is activated by emitting its signal with the window hidden, so the address must
    // reach the desktop service exactly once without a click.
    about.hide();
    emit link->linkActivated(QString::fromStdString(addresses.WebSite));
    EXPECT_EQ(desktop.urls, std::vector<std::string>{addresses.WebSite});
    // About hands back the same window on each call rather than building a new one.
    EXPECT_EQ(&window.About(), &about);
}

TEST_F(MainWindowTest, AboutHasNoLinkWithoutASite)
{
    ui::AboutWindow& about = Show().About();
    about.PrepareShow();
    // Without a site address, the link label is not created at all, while the name label still is.
    EXPECT_EQ(about.findChild<QLabel*>("lblWebSite"), nullptr);
    EXPECT_NE(about.findChild<QLabel*>("lblAppNameVer"), nullptr);
}

} // namespace
} // namespace varno::test
