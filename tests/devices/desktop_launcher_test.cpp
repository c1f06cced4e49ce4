// Both desktops, the real one and the one tests record with, open web pages and local folders only,
// logs by OpenFile and the program's manual by OpenManual; everything else is refused with its reason.
#include "devices/desktop_address.h"
#include "devices/qt/qt_desktop_launcher.h"
#include "devices/recording_desktop.h"
#include "support/temp_folder.h"

#include <QString>
#include <QtGlobal>
#include <filesystem>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

namespace fs = std::filesystem;

// Qt messages caught while KeepWarning is installed; SetUp clears it, and ExpectQtRefuses clears
// it again before each call so the one warning it expects belongs to that call.
std::vector<std::string> warnings;

// Keeps every message whatever its type and does not pass it on to the handler it replaced.
void KeepWarning(QtMsgType, const QMessageLogContext&, const QString& message)
{
    warnings.push_back(message.toStdString());
}

class DesktopLauncherTest : public ::testing::Test
{
protected:
    // Builds what every case refers to: two folders (one with a blank in its name), a text file, a
    // log, an executable log, links to a folder, to a file and to logs, and an installed-style
    // manual under share/manual with links into and out of it.
    void SetUp() override
    {
        fs::create_directories(folder.File("films"));
        fs::create_directories(folder.File("my films"));
        WriteTextFile(folder.File("notes.txt"), "text");
        WriteTextFile(folder.File("run.log"), "log");
        WriteTextFile(folder.File("script.log"), "#!/bin/sh\n");
        // A log that can be run: OpenFile must refuse it for being executable even though its name
        // ends in .log.
        fs::permissions(folder.File("script.log"), fs::perms::owner_exec, fs::perm_options::add);
        fs::create_directory_symlink(folder.File("films"), folder.File("link-to-films"));
        fs::create_symlink(folder.File("notes.txt"), folder.File("link-to-notes"));
        // A name ending in .log that points at a text file; the tests expect its target, not its
        // name, to decide.
        fs::create_symlink(folder.File("notes.txt"), folder.File("notes-link.log"));
        fs::create_symlink(folder.File("run.log"), folder.File("run-link.log"));
        fs::create_directories(folder.File("share/manual"));
        WriteTextFile(folder.File("share/manual/index.html"), "<html></html>");
        WriteTextFile(folder.File("share/manual/other.html"), "<html></html>");
        WriteTextFile(folder.File("index.html"), "<html></html>");
        // Reaches the manual through a linked folder; it must open, so the path is resolved before
        // it is compared with manual/index.html.
        fs::create_symlink(folder.File("share/manual"), folder.File("manual-link"));
        // Named inside the manual folder but leading to the index.html outside it; OpenManual must
        // refuse it.
        fs::create_symlink(folder.File("index.html"), folder.File("share/manual/link.html"));
        warnings.clear();
        // Keeps the replaced handler so TearDown can restore it; otherwise later tests would keep
        // writing into warnings.
        previousHandler = qInstallMessageHandler(KeepWarning);
    }
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // The real desktop opens nothing in tests: it is only given what it must refuse.
    void ExpectQtRefuses(bool (ui::QtDesktopLauncher::*open)(const std::string&), const std::string& given,
                         const std::string& reason)
    {
        warnings.clear();
        // Calls the member pointer on the real launcher, so one helper covers OpenUrl, OpenFolder,
        // OpenFile and OpenManual.
        EXPECT_FALSE((qt.*open)(given)) << given;
        // Exactly one warning per refused call, and its text must equal the reason the address or
        // file was judged with.
        ASSERT_EQ(warnings.size(), 1u) << given;
        EXPECT_EQ(warnings[0], reason);
    }

    TempFolder folder;
    // Judges like the real launcher but only records what it would open and each refusal; each
    // case resets it by assigning an empty one.
    RecordingDesktop recording;
    ui::QtDesktopLauncher qt;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(DesktopLauncherTest, OnlyWebPagesAndLocalFoldersOpen)
{
    const std::string root = folder.Path();
    // Each address with the kind JudgeAddress must give: web pages need http or https in any
    // letter case and a host without blanks or control characters; folders must be absolute,
    // existing and local, given bare or as file URLs with no host or localhost, with percent
    // escapes decoded.
    const struct
    {
        std::string Address;
        DesktopTarget::Kind Opens;
    } cases[] = {
        {"https://example.invalid/page?q=1", DesktopTarget::Kind::WebPage},
        {"http://example.invalid", DesktopTarget::Kind::WebPage},
        {"HTTPS://example.invalid/", DesktopTarget::Kind::WebPage},
        {"https://example.invalid/notice?Varno Video Converter 1.700", DesktopTarget::Kind::WebPage},
        {root + "/films", DesktopTarget::Kind::Folder},
        {root + "/films/", DesktopTarget::Kind::Folder},
        {root + "/link-to-films", DesktopTarget::Kind::Folder},
        {root + "/films/../films", DesktopTarget::Kind::Folder},
        {"file://" + root + "/films", DesktopTarget::Kind::Folder},
        {"file://localhost" + root + "/films/", DesktopTarget::Kind::Folder},
        {"file://" + root + "/my%20films", DesktopTarget::Kind::Folder},
        {"https:///no-host", DesktopTarget::Kind::Refused},
        {"http://", DesktopTarget::Kind::Refused},
        {"https://exa mple.invalid/", DesktopTarget::Kind::Refused},
        {"https://example.invalid/\n", DesktopTarget::Kind::Refused},
        {"javascript:alert(1)", DesktopTarget::Kind::Refused},
        {"javascript:http://example.invalid", DesktopTarget::Kind::Refused},
        {"mailto:someone@example.invalid", DesktopTarget::Kind::Refused},
        {"varno-custom://open", DesktopTarget::Kind::Refused},
        {"ftp://example.invalid/file", DesktopTarget::Kind::Refused},
        {"www.example.invalid/http", DesktopTarget::Kind::Refused},
        {"file://" + root + "/notes.txt", DesktopTarget::Kind::Refused},
        {"file://example.invalid" + root + "/films", DesktopTarget::Kind::Refused},
        {"file://" + root + "/films%00", DesktopTarget::Kind::Refused},
        {"file:films", DesktopTarget::Kind::Refused},
        {root + "/notes.txt", DesktopTarget::Kind::Refused},
        {root + "/link-to-notes", DesktopTarget::Kind::Refused},
        {root + "/missing", DesktopTarget::Kind::Refused},
        {"films", DesktopTarget::Kind::Refused},
        {"./films", DesktopTarget::Kind::Refused},
        {"~/films", DesktopTarget::Kind::Refused},
        {"", DesktopTarget::Kind::Refused},
    };
    for (const auto& c : cases) {
        const DesktopTarget target = JudgeAddress(c.Address);
        EXPECT_EQ(target.What, c.Opens) << c.Address;
        // Every folder case names films or my films, and Location must be the canonical path, so
        // links, .., trailing slashes and file URLs all resolve to the same folder.
        if (c.Opens == DesktopTarget::Kind::Folder) {
            const char* name = c.Address.ends_with("my%20films") ? "my films" : "films";
            EXPECT_EQ(target.Location, fs::canonical(folder.File(name))) << c.Address;
        }
        const bool opens = c.Opens != DesktopTarget::Kind::Refused;
        // A fresh recorder per case, so its lists hold only this case's calls.
        recording = {};
        EXPECT_EQ(recording.OpenUrl(c.Address), opens) << c.Address;
        EXPECT_EQ(recording.OpenFolder(c.Address), opens) << c.Address;
        // OpenUrl and OpenFolder accept the same addresses, and the recorder keeps the address as
        // given, not its resolved form.
        EXPECT_EQ(recording.urls, opens ? std::vector{c.Address} : std::vector<std::string>{}) << c.Address;
        EXPECT_EQ(recording.folders, recording.urls) << c.Address;
        if (opens) {
            EXPECT_TRUE(recording.refusals.empty()) << c.Address;
            continue;
        }
        // One refusal from each of the two calls, the first carrying exactly the text JudgeAddress
        // produced.
        ASSERT_EQ(recording.refusals.size(), 2u) << c.Address;
        EXPECT_EQ(recording.refusals[0], target.Refusal);
        // Every refusal begins with the address quoted as given, followed by the reason.
        EXPECT_EQ(target.Refusal.rfind("Not opened: \"" + c.Address + "\" ", 0), 0u) << target.Refusal;
        // The Qt launcher must refuse the same address with the same text as its one warning.
        ExpectQtRefuses(&ui::QtDesktopLauncher::OpenUrl, c.Address, target.Refusal);
        ExpectQtRefuses(&ui::QtDesktopLauncher::OpenFolder, c.Address, target.Refusal);
    }
}

TEST_F(DesktopLauncherTest, OpenFileOpensOnlyTheProgramsLogs)
{
    const std::string root = folder.Path();
    // Links are judged by their target: run-link.log opens, notes-link.log does not; relative
    // names and URLs fail the absolute-path check even when the file exists.
    const struct
    {
        std::string File;
        bool Opens;
        const char* Reason;
    } cases[] = {
        {root + "/run.log", true, ""},
        {root + "/run-link.log", true, ""},
        {root + "/notes.txt", false, "is not a log file (*.log)"},
        {root + "/notes-link.log", false, "is not a log file (*.log)"},
        {root + "/script.log", false, "is executable"},
        {root + "/films", false, "is not a regular file"},
        {root + "/missing.log", false, "does not exist"},
        {"run.log", false, "is not an absolute path"},
        {"file://" + root + "/run.log", false, "is not an absolute path"},
        {"https://example.invalid/run.log", false, "is not an absolute path"},
    };
    for (const auto& c : cases) {
        recording = {};
        EXPECT_EQ(recording.OpenFile(c.File), c.Opens) << c.File;
        EXPECT_EQ(recording.files, c.Opens ? std::vector{c.File} : std::vector<std::string>{}) << c.File;
        if (c.Opens)
            continue;
        // Each refusal is the common prefix with the file quoted, then the case's reason.
        const std::string reason = "Not opened: \"" + c.File + "\" " + c.Reason;
        EXPECT_EQ(recording.refusals, std::vector{reason});
        ExpectQtRefuses(&ui::QtDesktopLauncher::OpenFile, c.File, reason);
    }
}

TEST_F(DesktopLauncherTest, OpenManualOpensOnlyTheInstalledManual)
{
    const std::string root = folder.Path();
    const std::string manual = root + "/share/manual/index.html";
    const struct
    {
        std::string File;
        bool Opens;
        const char* Reason;
    } cases[] = {
        {manual, true, ""},
        {root + "/manual-link/index.html", true, ""},
        {root + "/share/manual/other.html", false, "is not the program's manual (manual/index.html)"},
        {root + "/share/manual/link.html", false, "is not the program's manual (manual/index.html)"},
        {root + "/index.html", false, "is not the program's manual (manual/index.html)"},
        {root + "/run.log", false, "is not the program's manual (manual/index.html)"},
        {root + "/share/manual", false, "is not a regular file"},
        {root + "/missing/manual/index.html", false, "does not exist"},
        {"file://" + manual, false, "is not an absolute path"},
        {"", false, "is not an absolute path"},
    };
    for (const auto& c : cases) {
        recording = {};
        EXPECT_EQ(recording.OpenManual(c.File), c.Opens) << c.File;
        EXPECT_EQ(recording.manuals, c.Opens ? std::vector{c.File} : std::vector<std::string>{}) << c.File;
        if (c.Opens)
            continue;
        const std::string reason = "Not opened: \"" + c.File + "\" " + c.Reason;
        EXPECT_EQ(recording.refusals, std::vector{reason});
        ExpectQtRefuses(&ui::QtDesktopLauncher::OpenManual, c.File, reason);
    }
    // Made executable only after the table, because the cases above expect this very file to open.
    fs::permissions(manual, fs::perms::owner_exec, fs::perm_options::add);
    // JudgeManual still applies the executable check to the one file that passes every other test.
    EXPECT_EQ(JudgeManual(manual).Refusal, "Not opened: \"" + manual + "\" is executable");
}

} // namespace
} // namespace varno::test
