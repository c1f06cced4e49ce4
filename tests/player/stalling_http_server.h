// A loopback HTTP server for the player's tests of reads that stall.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace varno::test {

// An HTTP server on the loopback address that answers every request with `body` and then keeps the
// connection open without sending more, until it is destroyed. No length is given, so the reader takes
// the file as a stream it cannot seek in. A silent one reads the request and never answers.
class StallingHttpServer
{
public:
    explicit StallingHttpServer(std::string body, bool answer = true)
        : body_(std::move(body)), answer_(answer)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on the loopback address");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }

    ~StallingHttpServer()
    {
        stopping_ = true;
        thread_.join();
        for (const int connection : connections_)
            close(connection);
        close(listener_);
    }

    StallingHttpServer(const StallingHttpServer&) = delete;
    StallingHttpServer& operator=(const StallingHttpServer&) = delete;

    std::string Url(const std::string& name) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
    }

private:
    void Serve()
    {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0)
                continue;
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0)
                continue;
            connections_.push_back(connection);
            ReadRequest(connection);
            if (!answer_)
                continue;
            const std::string answer =
                "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n" + body_;
            for (std::size_t sent = 0; sent < answer.size() && !stopping_;) {
                const ssize_t count =
                    send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (count <= 0)
                    break;
                sent += static_cast<std::size_t>(count);
            }
        }
    }

    static void ReadRequest(int connection)
    {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t count = recv(connection, buffer, sizeof(buffer), 0);
            if (count <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(count));
        }
    }

    std::string body_;
    bool answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<int> connections_; // the server thread's until it ends
    std::thread thread_;
};

} // namespace varno::test
