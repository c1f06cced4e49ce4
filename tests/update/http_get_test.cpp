/*
 * Checks HttpGet against a loopback HTTP server: a 200 reply gives its body, every failure gives
 * std::nullopt, and a stalled reply ends after the read timeout while Qt events keep being served.
 * The failure cases are the same ones the DownloadToFile tests use, with no file involved.
 */
#include "support/loopback_http_server.h"
#include "update/http_get.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

using Behaviour = LoopbackHttpServer::Behaviour;

class HttpGetTest : public ::testing::Test
{
protected:
    LoopbackHttpServer server;
};

TEST_F(HttpGetTest, AnAnswerGivesItsBody)
{
    server.Serve("/notice.xml", {200, "<XMLPackage/>"});
    EXPECT_EQ(HttpGet(server.Url("/notice.xml")), "<XMLPackage/>");
}

TEST_F(HttpGetTest, EveryFailureGivesNothing)
{
    // The ftp address points at the server's listening port, so the refusal comes from the scheme,
    // not from a closed port.
    const std::string port = std::to_string(QUrl(QString::fromStdString(server.Url("/"))).port());
    server.Serve("/500", {500, "<XMLPackage/>"});
    server.Serve("/endless", {200, {}, Behaviour::Endless});
    // One byte above the default limit, so this body is refused despite its 200 status.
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
        const int connectionsBefore = server.Connections();
        EXPECT_EQ(HttpGet(c.Address), std::nullopt) << c.Situation;
        // Cases that fail before any request must leave the server's connection count unchanged.
        EXPECT_EQ(server.Connections() > connectionsBefore, c.Connects) << c.Situation;
    }
}

TEST_F(HttpGetTest, ASlowServerTimesOutWhileEventsAreServed)
{
    EXPECT_EQ(DownloadLimits{}.ReadTimeoutMs, 15000);
    server.Serve("/silent", {200, {}, Behaviour::Silent});
    server.Serve("/trickle", {200, {}, Behaviour::Trickle});
    for (const char* path : {"/silent", "/trickle"}) {
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);
        QElapsedTimer clock;
        clock.start();
        // A 400 ms read timeout and a 1024-byte limit; the clock and tick count below check that
        // the timeout held and the loop stayed live.
        EXPECT_EQ(HttpGet(server.Url(path), {400, 1024}), std::nullopt) << path;
        EXPECT_GE(clock.elapsed(), 400) << path;
        EXPECT_LT(clock.elapsed(), 3000) << path;
        EXPECT_GE(ticks, 10) << "the wait keeps serving Qt events: " << path;
    }
}

} // namespace
} // namespace varno::test
