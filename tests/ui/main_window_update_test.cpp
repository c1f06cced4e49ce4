// The update check at the end of the main window's first show, against a server on this machine.
#include "main_window_fixture.h"
#include "support/loopback_http_server.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

namespace varno::test {
namespace {

// Adds a loopback HTTP server to the main window tests. The notice settings are written before
// Show because the check runs at the end of the window's first show.
class MainWindowUpdateTest : public MainWindowTest
{
protected:
    // Points the settings at the server's `path` and at an installer address.
    void Announce(const std::string& path, const QByteArray& xml)
    {
        // The notice is served with status 200 before its address is stored, so the first request
        // already finds it.
        server.Serve(path, {200, xml});
        Settings().WriteString("settings", "NoticeUrl", server.Url(path));
        Settings().WriteString("settings", "DownloadUrl", kInstaller);
    }

    // The .invalid top-level domain never resolves, so opening the installer can only be seen
    // through the recorded desktop urls.
    static constexpr const char* kInstaller = "https://example.invalid/varno-setup.run";
    LoopbackHttpServer server;
};

// Builds a notice file with a single row. Count and version are pasted in unchecked, so a count
// such as "lots" reaches the parser exactly as written.
QByteArray NoticeFile(const char* count, const char* version)
{
    return QByteArray("<XMLPackage><count number=\"") + count + "\"/><videoversion number=\"" + version +
           "\"/><row0 info=\"Fresh notice\" url=\"https://example.invalid/fresh\"/></XMLPackage>";
}

TEST_F(MainWindowUpdateTest, YesToANewerVersionOpensTheInstallerAndEndsWithoutTheExitQuestion)
{
    Announce("/notice.xml", NoticeFile("1", "3.400"));
    prompter.answers = {PromptAnswer::Yes};
    ui::MainWindow& window = Show();
    // The fetch and the question come after show returns, so events are processed until Yes has
    // made the window hide itself.
    QTRY_VERIFY(!window.isVisible());

    ASSERT_EQ(prompter.prompts.size(), 1u) << "no exit question";
    EXPECT_EQ(prompter.prompts[0].Text,
              "Do you want to upgrade to " + window.Global().ProductTitle() + " 3.400 now?");
    EXPECT_EQ(desktop.urls, std::vector<std::string>{kInstaller});
    EXPECT_TRUE(window.ClosingForUpgrade());
    EXPECT_TRUE(std::filesystem::exists(folder.File("varno.xml"))) << "beside the settings file";
}

// Notes whether the main window is on the screen when the question comes.
class WatchingPrompter : public RecordingPrompter
{
public:
    PromptAnswer Ask(const Prompt& prompt) override
    {
        // windowHandle is null until the native window exists, so each link is tested. With
        // nothing watched, the entry is false.
        windowShown.push_back(watched && watched->windowHandle() && watched->windowHandle()->isVisible());
        return RecordingPrompter::Ask(prompt);
    }
    const QWidget* watched = nullptr;
    std::vector<bool> windowShown;
};

TEST_F(MainWindowUpdateTest, TheQuestionComesOnceTheWindowIsOnTheScreen)
{
    Announce("/notice.xml", NoticeFile("1", "3.400"));
    WatchingPrompter watching;
    watching.answers = {PromptAnswer::No};
    // Built here rather than by Show, so the watching prompter receives the question.
    ui::MainWindow window(ui::MainWindowServices{ExecutableFolder(), watching, desktop, {}});
    watching.watched = &window;
    window.show();
    // Waits for the single question. The flag recorded with it says whether the window was visible
    // at that moment.
    QTRY_COMPARE(watching.windowShown.size(), 1u);
    EXPECT_TRUE(watching.windowShown[0]);
    EXPECT_TRUE(window.isVisible()) << "No keeps the program running";
    EXPECT_TRUE(desktop.urls.empty());
}

TEST_F(MainWindowUpdateTest, TheRunningVersionIsNotOfferedAndItsNoticesAreKept)
{
    Announce("/notice.xml", NoticeFile("1", "1.600"));
    ui::MainWindow& window = Show();
    EXPECT_TRUE(prompter.prompts.empty());
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(window.Notices().size(), 1u);
    EXPECT_EQ(window.Notices()[0], (Notice{"Fresh notice", "https://example.invalid/fresh"}));
    // 1.600 is not newer, so it is only recorded as the latest version and no question is asked.
    EXPECT_EQ(window.LatestVersion(), "1.600");
}

TEST_F(MainWindowUpdateTest, ACountThatIsNotANumberIsShownAndTheProgramRunsOn)
{
    Announce("/notice.xml", NoticeFile("lots", "3.400"));
    ui::MainWindow& window = Show();
    ASSERT_EQ(prompter.prompts.size(), 1u);
    // Only this error is shown: with a bad count, the newer 3.400 is not offered either.
    EXPECT_EQ(prompter.prompts[0].Text, "'lots' is not a valid integer value.");
    EXPECT_EQ(prompter.prompts[0].Icon, PromptIcon::Error);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.ClosingForUpgrade());
}

TEST_F(MainWindowUpdateTest, WithoutANoticeAddressNothingIsFetchedAndTheTipsAreShown)
{
    Settings().WriteString("settings", "NoticeUrl", "");
    Settings().WriteString("settings", "DownloadUrl", kInstaller);
    ui::MainWindow& window = Show();
    // With no address there is no request at all, and the notices fall back to the built-in tips
    // made from the product's web site address.
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_EQ(window.Notices(), BuiltInNotices(window.Global().Addresses().WebSite));
    EXPECT_FALSE(std::filesystem::exists(folder.File("varno.xml")));
}

TEST_F(MainWindowUpdateTest, TheServerIsAskedOnceWhateverTheWindowShows)
{
    Announce("/notice.xml", NoticeFile("1", "1.600"));
    ui::MainWindow& window = Show();
    // Waits for the first fetch to finish before cycling, so any second request would show up as a
    // second connection.
    QTRY_COMPARE(window.Notices().size(), 1u);
    for (int i = 0; i < 3; ++i) {
        window.hide();
        window.show();
        QTest::qWait(20);
    }
    window.showMinimized();
    window.showNormal();
    QTest::qWait(50);
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(MainWindowUpdateTest, APortalPageInsteadOfTheNoticeFileShowsNothing)
{
    Announce("/notice.xml", "<html><body><a href=\"/login\">Sign in</a></body></html>");
    WriteTextFile(folder.File("varno.xml"), NoticeFile("1", "1.700").toStdString());
    ui::MainWindow& window = Show();
    // Waits for the request, then a little longer so the reply has been handled before the checks;
    // without the wait they would pass trivially.
    QTRY_COMPARE(server.Connections(), 1);
    QTest::qWait(50);
    EXPECT_TRUE(prompter.prompts.empty()) << "no message, no question";
    ASSERT_EQ(window.Notices().size(), 1u) << "the saved copy's notices";
    EXPECT_EQ(window.LatestVersion(), "1.700");
    EXPECT_TRUE(window.isVisible());
}

} // namespace
} // namespace varno::test
