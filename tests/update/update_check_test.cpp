/*
 * Checks UpdateCheck::Run, which reads a notice file, may offer a newer version, and fills
 * NoticeState with notices and the latest version. The fixture passes a loopback address, an
 * installer address, the temporary folder where the copy varno.xml is kept, the running version "
 * 1.600 ", a help address and limits of 300 ms and the default size; recording prompter and
 * desktop capture questions and opened addresses, and a callback counts closes. Without a usable
 * reply the saved copy is read, and without that the built-in notices are used. One UpdateCheck
 * asks the server at most once.
 */
#include "base/text_rules.h"
#include "devices/recording_desktop.h"
#include "devices/recording_prompter.h"
#include "support/loopback_http_server.h"
#include "support/temp_folder.h"
#include "update/update_check.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

using Behaviour = LoopbackHttpServer::Behaviour;

constexpr const char* kTitle = "Varno ZUNE Video Converter";
constexpr const char* kInstaller = "https://example.invalid/setup.run";

// A notice file announcing `version` with `count` and rows 0 … rows−1 ("<prefix> i", "https://<prefix>/i").
QByteArray NoticeXml(const std::string& count, const std::string& version, int rows,
                     const std::string& prefix = "notice", const std::string& root = "XMLPackage")
{
    // An unnumbered row element is always written before the numbered ones; no test expects its
    // text among the notices.
    std::string xml = "<" + root + ">\n  <count number=\"" + count + "\"/>\n  <videoversion number=\"" +
                      version + "\"/>\n  <row info=\"not used\"/>\n";
    for (int i = 0; i < rows; ++i) {
        const std::string index = std::to_string(i);
        xml += "  <row" + index + " info=\"" + prefix + " " + index + "\" url=\"https://" + prefix + "/" +
               index + "\"/>\n";
    }
    return QByteArray::fromStdString(xml + "</" + root + ">\n");
}

class UpdateCheckTest : public ::testing::Test
{
protected:
    // Runs the check of a new program start against `path` of the loopback server ("" for no notice
    // address).
    void Check(const std::string& path)
    {
        // A fresh UpdateCheck on each call stands for a new program start, so the server is asked
        // each time.
        UpdateCheck start;
        Check(path, start);
    }
    void Check(const std::string& path, UpdateCheck& start)
    {
        // The running version carries spaces, and an empty path gives an empty notice address.
        UpdateCheckSetup setup{path.empty() ? "" : server.Url(path),
                               installer,
                               folder.Path() + "/",
                               kTitle,
                               " 1.600 ",
                               "https://example.invalid/help",
                               {300, DownloadLimits{}.MaxBytes}};
        // The close callback only counts calls; a Yes answer must call it once.
        UpdateCheckServices services{prompter, desktop, [this] {
                                         ++closes;
                                     }};
        start.Run(setup, services, state);
    }

    std::vector<std::string> NoticeTexts() const
    {
        std::vector<std::string> texts;
        for (const Notice& notice : state.Notices)
            texts.push_back(notice.Text);
        return texts;
    }

    void SaveCopy(const QByteArray& xml) const { WriteTextFile(folder.File("varno.xml"), xml.toStdString()); }

    TempFolder folder;
    LoopbackHttpServer server;
    RecordingPrompter prompter;
    RecordingDesktop desktop;
    std::string installer = kInstaller;
    int closes = 0;
    NoticeState state;
};

TEST_F(UpdateCheckTest, ANewerVersionIsOfferedAndYesOpensTheInstallerAndCloses)
{
    server.Serve("/varno.xml", {200, NoticeXml("2", "3.400", 2)});
    prompter.answers = {PromptAnswer::Yes};
    Check("/varno.xml");
    ASSERT_EQ(prompter.prompts.size(), 1u);
    const Prompt& question = prompter.prompts[0];
    EXPECT_EQ(question.Text, "Do you want to upgrade to Varno ZUNE Video Converter 3.400 now?");
    EXPECT_EQ(question.Title, "Warning - New Version Available for Download.");
    EXPECT_EQ(question.Icon, PromptIcon::Question);
    EXPECT_EQ(question.Buttons, PromptButtons::YesNo);
    // Yes opens exactly the installer address and closes once.
    EXPECT_EQ(desktop.urls, std::vector<std::string>{kInstaller});
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(state.LatestVersion, "3.400");
}

TEST_F(UpdateCheckTest, OnlyANewerVersionWithAnInstallerIsOffered)
{
    const struct
    {
        const char* Announced;
        const char* Installer;
        bool Asked;
    } cases[] = {
        {"3.400", kInstaller, true},
        {" 1.700 ", kInstaller, true},
        {"1.600", kInstaller, false},
        {"1.599", kInstaller, false},
        {"3.400", "", false},
        {"3.400", "file:///tmp/setup.run", false},
        {"3.400", "javascript:alert(1)", false},
    };
    // Of the installer addresses tried, only the https one leads to a question, and only for
    // versions above 1.600.
    for (const auto& c : cases) {
        prompter.prompts.clear();
        // No is queued, so even an offered version opens nothing and closes nothing.
        prompter.answers = {PromptAnswer::No};
        installer = c.Installer;
        server.Serve("/varno.xml", {200, NoticeXml("2", c.Announced, 2)});
        Check("/varno.xml");
        EXPECT_EQ(prompter.prompts.size(), c.Asked ? 1u : 0u) << c.Announced << " " << c.Installer;
        EXPECT_TRUE(desktop.urls.empty()) << c.Announced;
        EXPECT_EQ(closes, 0) << c.Announced;
        // Declined or not offered, the notices of the fresh file are kept.
        EXPECT_EQ(NoticeTexts(), (std::vector<std::string>{"notice 0", "notice 1"})) << c.Announced;
        EXPECT_EQ(state.Notices[1].Address, "https://notice/1");
        // The announced text is stored as given, spaces included.
        EXPECT_EQ(state.LatestVersion, c.Announced);
    }
    EXPECT_EQ(ReadTextFile(folder.File("varno.xml")), NoticeXml("2", "3.400", 2).toStdString())
        << "the last reply is saved";
}

TEST_F(UpdateCheckTest, WithoutAnAnswerTheSavedCopyOrTheBuiltInTipsAreUsed)
{
    server.Serve("/500", {500, NoticeXml("2", "9.000", 2)});
    server.Serve("/silent", {200, {}, Behaviour::Silent});
    server.Serve("/endless", {200, {}, Behaviour::Endless});
    // 404, 500, no reply, an endless body, and an empty path that gives no address at all.
    const char* failures[] = {"/missing", "/500", "/silent", "/endless", ""};
    for (const char* path : failures) {
        for (const bool saved : {false, true}) {
            // Each failure runs without and with a saved copy; the copy announces 9.000, yet no
            // question is asked because it is not a fresh reply.
            std::filesystem::remove(folder.File("varno.xml"));
            if (saved)
                SaveCopy(NoticeXml("1", "9.000", 1, "saved"));
            Check(path);
            EXPECT_TRUE(prompter.prompts.empty()) << path << " saved " << saved;
            // A failed fetch neither deletes the copy nor writes one.
            EXPECT_EQ(std::filesystem::exists(folder.File("varno.xml")), saved) << path;
            if (saved) {
                EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"saved 0"}) << path;
                EXPECT_EQ(state.Notices[0].Address, "https://saved/0");
                EXPECT_EQ(state.LatestVersion, "9.000");
            } else {
                EXPECT_EQ(state.Notices, BuiltInNotices("https://example.invalid/help")) << path;
                // Seven built-in notices, each with text and either no address or the help address
                // from the setup.
                EXPECT_EQ(state.Notices.size(), 7u);
            }
        }
    }
}

TEST_F(UpdateCheckTest, AnEmptyNoticeAddressMakesNoRequest)
{
    Check("");
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_EQ(state.Notices.size(), 7u);
    for (const Notice& notice : state.Notices) {
        EXPECT_FALSE(notice.Text.empty());
        EXPECT_TRUE(notice.Address.empty() || notice.Address == "https://example.invalid/help");
    }
}

TEST_F(UpdateCheckTest, CountsAndRowsOfTheNoticeFile)
{
    const struct
    {
        const char* Situation;
        QByteArray Xml;
        std::vector<std::string> Texts;
    } cases[] = {
        {"a count of 0", NoticeXml("0", "1.600", 2), {}},
        {"a negative count", NoticeXml("-3", "1.600", 2), {}},
        {"fewer rows than counted", NoticeXml(" 5 ", "1.600", 2), {"notice 0", "notice 1"}},
        {"more rows than counted", NoticeXml("1", "1.600", 3), {"notice 0"}},
        {"a huge count", NoticeXml("2000000000", "1.600", 1), {"notice 0"}},
        {"markup stays text", NoticeXml("1", "1.600", 1, "&lt;b&gt;bold&lt;/b&gt;"), {"<b>bold</b> 0"}},
    };
    for (const auto& c : cases) {
        // A stale entry first shows the list is replaced even when nothing is read.
        state.Notices = {{"stale", ""}};
        server.Serve("/varno.xml", {200, c.Xml});
        Check("/varno.xml");
        // The count caps the rows read, rows past the last present are skipped even for a count of
        // 2000000000, a count of 0 or below gives none, and entity-escaped markup comes out as
        // literal text.
        EXPECT_EQ(NoticeTexts(), c.Texts) << c.Situation;
        EXPECT_TRUE(prompter.prompts.empty()) << c.Situation;
    }
}

TEST_F(UpdateCheckTest, ANumberThatIsNotOneStopsTheCheckWithAConversionError)
{
    const struct
    {
        const char* Situation;
        QByteArray Xml;
        const char* Message;
    } cases[] = {
        {"a count that is not a number", NoticeXml("two", "3.400", 2), "'two' is not a valid integer value"},
        {"a version that is not a number", NoticeXml("2", "3.4 beta", 2),
         "'3.4 beta' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        server.Serve("/varno.xml", {200, c.Xml});
        // The copy is removed first to show that a throwing check saves nothing.
        std::filesystem::remove(folder.File("varno.xml"));
        try {
            Check("/varno.xml");
            // Reached only if Run returned instead of throwing ConversionError.
            ADD_FAILURE() << c.Situation;
        } catch (const ConversionError& error) {
            EXPECT_EQ(std::string(error.what()), c.Message) << c.Situation;
        }
        EXPECT_TRUE(prompter.prompts.empty()) << c.Situation;
        EXPECT_FALSE(std::filesystem::exists(folder.File("varno.xml")))
            << "the rest is skipped: " << c.Situation;
    }
    // The saved copy is read by the same rules.
    SaveCopy("<XMLPackage><count number=\"many\"/></XMLPackage>");
    // The fetch of /missing fails, so the saved copy is read and its count "many" throws the same
    // error.
    EXPECT_THROW(Check("/missing"), ConversionError);
}

TEST_F(UpdateCheckTest, TheServerIsAskedOncePerStart)
{
    server.Serve("/varno.xml", {200, NoticeXml("2", "3.400", 2)});
    // Two answers are queued, but the second run asks nothing because it reads the saved copy
    // instead of the server.
    prompter.answers = {PromptAnswer::No, PromptAnswer::No};
    UpdateCheck start;
    Check("/varno.xml", start);
    Check("/varno.xml", start);
    // The same UpdateCheck reached the server once across two runs.
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(prompter.prompts.size(), 1u) << "only a fresh reply offers the new version";
    EXPECT_EQ(NoticeTexts(), (std::vector<std::string>{"notice 0", "notice 1"})) << "from the saved copy";
    EXPECT_EQ(state.LatestVersion, "3.400");

    // A new UpdateCheck counts as the next start.
    Check("/varno.xml");
    EXPECT_EQ(server.Connections(), 2) << "the next start asks again";
}

TEST_F(UpdateCheckTest, AReplyThatIsNotANoticeFileKeepsTheSavedCopyAndShowsNothing)
{
    const struct
    {
        const char* Situation;
        QByteArray Body;
    } cases[] = {
        {"a captive portal's page", "<!DOCTYPE html><html><head><title>Sign in</title></head><body>"
                                    "<form action=\"/login\"><input name=user></form></body></html>"},
        {"a well-formed page", "<html><body><p>Sign in to continue</p></body></html>"},
        {"another root element", NoticeXml("2", "3.400", 2, "notice", "Package")},
        {"a cut notice file", NoticeXml("2", "3.400", 2).left(60)},
        {"plain text", "Service unavailable"},
        {"an empty body", ""},
    };
    // The saved copy announces 1.700, above 1.600, yet no question follows because it is not a
    // fresh reply.
    const QByteArray saved = NoticeXml("1", "1.700", 1, "saved");
    for (const auto& c : cases) {
        server.Serve("/varno.xml", {200, c.Body});
        // Each bad body is tried with and without a copy: such a reply must neither overwrite the
        // copy nor create one.
        for (const bool haveCopy : {true, false}) {
            std::filesystem::remove(folder.File("varno.xml"));
            if (haveCopy)
                SaveCopy(saved);
            // Unlike a bad number in a real notice file, these bodies throw nothing.
            EXPECT_NO_THROW(Check("/varno.xml")) << c.Situation;
            EXPECT_TRUE(prompter.prompts.empty()) << c.Situation;
            if (!haveCopy) {
                EXPECT_EQ(state.Notices, BuiltInNotices("https://example.invalid/help")) << c.Situation;
                EXPECT_FALSE(std::filesystem::exists(folder.File("varno.xml"))) << c.Situation;
                continue;
            }
            EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"saved 0"}) << c.Situation;
            EXPECT_EQ(state.LatestVersion, "1.700") << c.Situation;
            EXPECT_EQ(ReadTextFile(folder.File("varno.xml")), saved.toStdString()) << c.Situation;
        }
    }
    // A page that an older version saved as its copy counts as no copy.
    SaveCopy(cases[0].Body);
    // An empty path skips the fetch, so only the saved page is read, and it gives the built-in
    // notices.
    EXPECT_NO_THROW(Check(""));
    EXPECT_EQ(state.Notices, BuiltInNotices("https://example.invalid/help"));
    EXPECT_TRUE(prompter.prompts.empty());
}

} // namespace
} // namespace varno::test
