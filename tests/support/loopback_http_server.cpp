/*
 * Serves canned HTTP answers on a loopback port. Each accepted socket buffers its request until
 * the blank line that ends the headers, takes the path from the request line and looks it up in
 * the responses registered with Serve. It then answers as the response's Behaviour says: a full
 * answer and a close, nothing at all, or a body without a length that is fed by a write loop or a
 * timer. The response map and the connection count live on the server object that the slots
 * capture.
 */
#include "support/loopback_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace varno::test {

namespace {

// Refills happen only while fewer than this many bytes wait to be sent, so at most about two
// chunks are queued at any time.
constexpr qint64 kEndlessChunk = 16 * 1024;

QByteArray StatusLine(int status)
{
    // Every status other than 200 gets the reason "Error", so 404 gives "HTTP/1.1 404 Error".
    return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
}

void KeepWriting(QTcpSocket* socket)
{
    const QByteArray chunk(kEndlessChunk, 'x');
    auto refill = [socket, chunk] {
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < kEndlessChunk)
            socket->write(chunk);
    };
    // Each bytesWritten signal tops the queue up again, so writing goes on for as long as the
    // client reads and the socket stays connected.
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    // bytesWritten fires only after a write, so the first chunk has to be written by hand.
    refill();
}

void KeepTrickling(QTcpSocket* socket)
{
    // The timer has the socket as its parent, so it goes away when the socket is deleted.
    auto* ticker = new QTimer(socket);
    QObject::connect(ticker, &QTimer::timeout, socket, [socket] { socket->write("x"); });
    ticker->start(50);
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    // Port 0 lets the system choose a free port, and Url reads the chosen port back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] { Accept(); });
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
}

void LoopbackHttpServer::Serve(const std::string& path, Response response)
{
    responses_[path] = std::move(response);
}

void LoopbackHttpServer::Accept()
{
    // One newConnection signal may stand for several pending sockets, so the loop drains all of
    // them.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections_;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Each connection has its own buffer, kept alive by the readyRead slot that captures it.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            // The request is incomplete until "\r\n\r\n" arrives; any request body is never read.
            const qsizetype headerEnd = request->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QList<QByteArray> requestLine = request->left(request->indexOf("\r\n")).split(' ');
            const std::string path = requestLine.size() > 1 ? requestLine[1].toStdString() : std::string();
            // Clearing the buffer lets a later request on the same socket start afresh.
            request->clear();
            const auto found = responses_.find(path);
            // An unregistered path gets status 404 with the body "missing".
            const Response response = found != responses_.end() ? found->second : Response{404, "missing"};
            switch (response.Kind) {
            // Nothing is written and the socket stays open until the client gives up.
            case Behaviour::Silent:
                return;
            case Behaviour::Endless:
            case Behaviour::Trickle:
                socket->write(StatusLine(200) + "Content-Type: text/xml\r\nConnection: close\r\n\r\n");
                if (response.Kind == Behaviour::Endless)
                    KeepWriting(socket);
                else
                    KeepTrickling(socket);
                return;
            case Behaviour::Answer:
                socket->write(StatusLine(response.Status) +
                              "Content-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                              QByteArray::number(response.Body.size()) + "\r\n\r\n" + response.Body);
                // With Content-Length sent, closing straight after the answer ends the exchange.
                socket->disconnectFromHost();
                return;
            }
        });
    }
}

} // namespace varno::test
