// Ends the test program with a message when a test has not finished in time: a deadlock fails the test
// instead of holding the suite forever. Lives as long as the guarded part of a test.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace varno::test {

class DeadlockWatch
{
public:
    explicit DeadlockWatch(std::string what, std::chrono::seconds limit = std::chrono::seconds(120))
        : watcher_([this, what = std::move(what), limit] {
              std::unique_lock<std::mutex> lock(lock_);
              if (!ended_.wait_for(lock, limit, [this] { return over_; })) {
                  std::fprintf(stderr, "deadlock: %s did not end within %lld s\n", what.c_str(),
                               static_cast<long long>(limit.count()));
                  std::abort();
              }
          })
    {
    }

    ~DeadlockWatch()
    {
        {
            std::lock_guard<std::mutex> lock(lock_);
            over_ = true;
        }
        ended_.notify_all();
        watcher_.join();
    }

    DeadlockWatch(const DeadlockWatch&) = delete;
    DeadlockWatch& operator=(const DeadlockWatch&) = delete;

private:
    std::mutex lock_;
    std::condition_variable ended_;
    bool over_ = false;
    std::thread watcher_;
};

} // namespace varno::test
