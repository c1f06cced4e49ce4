/*
 * Checks DownloadToFile against a loopback HTTP server run by the test. A 200 reply replaces the
 * target's content, every failure leaves an existing file untouched and creates none, a stalled
 * reply ends after the read timeout while Qt events keep being served, and missing folders of the
 * target are made. Each test has its own temporary folder and server.
 */
#include "support/loopback_http_server.h"
#include "support/temp_folder.h"
#include "update/download_to_file.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

using Behaviour = LoopbackHttpServer::Behaviour;

class DownloadToFileTest : public ::testing::Test
{
protected:
    TempFolder folder;
    LoopbackHttpServer server;
};

TEST_F(DownloadToFileTest, AnAnswerReplacesTheFile)
{
    server.Serve("/notice.xml", {200, "<XMLPackage/>"});
    const std::string file = folder.File("notice.xml");
    // The old content is longer than the reply, so any leftover tail would show in the comparison.
    WriteTextFile(file, "older and longer content");
    ASSERT_TRUE(DownloadToFile(server.Url("/notice.xml"), file));
    EXPECT_EQ(ReadTextFile(file), "<XMLPackage/>");
}

TEST_F(DownloadToFileTest, EveryFailureSavesNothing)
{
    // The ftp case uses the server's own listening port, so its refusal comes from the scheme
    // alone.
    const std::string port = std::to_string(QUrl(QString::fromStdString(server.Url("/"))).port());
    server.Serve("/500", {500, "<XMLPackage/>"});
    server.Serve("/endless", {200, {}, Behaviour::Endless});
    // One byte over the default size limit.
    server.Serve("/huge", {200, QByteArray(DownloadLimits{}.MaxBytes + 1, 'x')});
    const struct
    {
        const char* Situation;
        std::string Address;
        bool Connects;
    } cases[] = {
        {"HTTP 404", server.Url("/missing"), true},
        {"HTTP 500", server.Url("/500"), true},
        {"an endless body", server.Url("/endless"), true},
        {"a body over the size limit", server.Url("/huge"), true},
        {"no server listening", "http://127.0.0.1:1/notice.xml", false},
        {"an unsupported scheme", "ftp://127.0.0.1:" + port + "/notice.xml", false},
        {"a local file", "file:///etc/hostname", false},
        {"not an address", "http//127.0.0.1/notice.xml", false},
        {"an empty address", "", false},
    };
    for (const auto& c : cases) {
        // The connection count before and after tells whether the call reached the server.
        const int connectionsBefore = server.Connections();
        const std::string kept = folder.File("kept.xml");
        WriteTextFile(kept, "saved before");
        EXPECT_FALSE(DownloadToFile(c.Address, kept)) << c.Situation;
        EXPECT_EQ(ReadTextFile(kept), "saved before") << c.Situation;
        // Each case runs twice: over an existing file and where no file exists yet.
        const std::string fresh = folder.File("fresh.xml");
        EXPECT_FALSE(DownloadToFile(c.Address, fresh)) << c.Situation;
        EXPECT_FALSE(std::filesystem::exists(fresh)) << c.Situation;
        EXPECT_EQ(server.Connections() > connectionsBefore, c.Connects) << c.Situation;
    }
    // Only kept.xml may remain: fresh.xml was never made and no other file stays in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
        << "no temporary file is left behind";
}

TEST_F(DownloadToFileTest, ASlowServerTimesOutWhileEventsAreServed)
{
    // Pins the default timeout; the cases below pass a 400 ms timeout and a 1024-byte limit
    // instead.
    EXPECT_EQ(DownloadLimits{}.ReadTimeoutMs, 15000);
    server.Serve("/silent", {200, {}, Behaviour::Silent});
    server.Serve("/trickle", {200, {}, Behaviour::Trickle});
    for (const char* path : {"/silent", "/trickle"}) {
        int ticks = 0;
        // A 20 ms timer counts event-loop turns during the blocking call; at least 10 ticks over
        // at least 400 ms shows the loop keeps running.
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);
        QElapsedTimer clock;
        clock.start();
        const std::string file = folder.File("slow.xml");
        EXPECT_FALSE(DownloadToFile(server.Url(path), file, {400, 1024})) << path;
        EXPECT_GE(clock.elapsed(), 400) << path;
        // Well under the default 15 s, so the 400 ms given is the timeout in force.
        EXPECT_LT(clock.elapsed(), 3000) << path;
        EXPECT_GE(ticks, 10) << "the wait keeps serving Qt events: " << path;
        EXPECT_FALSE(std::filesystem::exists(file)) << path;
    }
}

TEST_F(DownloadToFileTest, MissingFoldersOfTheFileAreMade)
{
    server.Serve("/notice.xml", {200, "<XMLPackage/>"});
    // Two folder levels that do not exist yet under the temporary folder.
    const std::string file = folder.File("config/varno/notice.xml");
    ASSERT_TRUE(DownloadToFile(server.Url("/notice.xml"), file));
    EXPECT_EQ(ReadTextFile(file), "<XMLPackage/>");
}

} // namespace
} // namespace varno::test
