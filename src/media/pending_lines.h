// The library's log text of each thread that does not end a line yet. The libraries often log one line
// in several calls; each thread's pieces are joined here until a line end completes them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace varno {

class PendingLines
{
public:
    // Adds one piece logged by `threadId` and returns the lines it completes, without their "\n". A piece
    // that begins a line gets `header` in front; a piece that continues one does not.
    std::vector<std::string> Append(std::uint32_t threadId, const std::string& header,
                                    const std::string& text);

    // Whether `threadId` has text waiting for its line end.
    bool HasPending(std::uint32_t threadId);

private:
    std::mutex lock_;
    // A thread's entry goes as soon as its text is complete, so threads that ended leave nothing behind.
    std::unordered_map<std::uint32_t, std::string> pending_;
};

} // namespace varno
