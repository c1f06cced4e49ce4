/*
 * Joins the log pieces of each thread into whole lines under one mutex, so several threads can
 * append at the same time.
 */
#include "media/pending_lines.h"

namespace varno {

std::vector<std::string> PendingLines::Append(std::uint32_t threadId, const std::string& header,
                                              const std::string& text)
{
    std::lock_guard guard(lock_);
    std::string& pending = pending_[threadId];
    if (pending.empty())
        pending = header + text;
    else
        pending += text;

    std::vector<std::string> lines;
    std::size_t start = 0;
    // With header "[x] ", appending "ab" returns nothing, and appending "c\nd" then returns "[x]
    // abc" and leaves "d" waiting.
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(pending.substr(start, end - start));
    pending.erase(0, start);
    if (pending.empty())
        pending_.erase(threadId);
    return lines;
}

bool PendingLines::HasPending(std::uint32_t threadId)
{
    std::lock_guard guard(lock_);
    return pending_.contains(threadId);
}

} // namespace varno
