// A small HTTP server on 127.0.0.1 for tests of the program's downloads. It runs on the thread that
// creates it, so it answers while that thread serves Qt events (as a download's own wait does).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <map>
#include <string>

namespace varno::test {

class LoopbackHttpServer : public QObject
{
public:
    enum class Behaviour
    {
        Answer,  // status line, Content-Length and the body
        Silent,  // reads the request and never answers
        Endless, // 200 without a length, then body bytes for as long as the client reads
        Trickle, // 200 without a length, then one body byte every 50 ms, without end
    };
    struct Response
    {
        int Status = 200;
        QByteArray Body;
        Behaviour Kind = Behaviour::Answer;
    };

    LoopbackHttpServer();

    // "http://127.0.0.1:<port>" + path; `path` starts with "/".
    std::string Url(const std::string& path) const;
    // What a GET of `path` gets; any other path gets 404.
    void Serve(const std::string& path, Response response);
    // Connections accepted so far.
    int Connections() const { return connections_; }

private:
    void Accept();

    QTcpServer server_;
    std::map<std::string, Response> responses_;
    int connections_ = 0;
};

} // namespace varno::test
