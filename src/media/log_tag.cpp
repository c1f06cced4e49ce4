/*
 * Keeps a thread-local tag and a process-wide count of each active tag under a mutex. ScopedLogTag
 * sets and restores the thread's tag and adjusts the count. CurrentLogTag uses the thread's own
 * tag, else the sole active tag.
 */
#include "media/log_tag.h"

#include <map>
#include <mutex>

namespace varno {

namespace {

thread_local std::string threadTag;

// The tags in use on any thread, with their counts.
std::mutex activeLock;
std::map<std::string, int>& ActiveTags()
{
    static std::map<std::string, int> active;
    return active;
}

} // namespace

ScopedLogTag::ScopedLogTag(std::string tag) : tag_(std::move(tag))
{
    if (tag_.empty())
        return;
    // Saved so the destructor restores the enclosing tag.
    outer_ = threadTag;
    threadTag = tag_;
    std::lock_guard guard(activeLock);
    ++ActiveTags()[tag_];
}

ScopedLogTag::~ScopedLogTag()
{
    if (tag_.empty())
        return;
    threadTag = outer_;
    std::lock_guard guard(activeLock);
    auto& active = ActiveTags();
    // The same tag held by several scopes keeps one entry until its count reaches zero.
    if (auto found = active.find(tag_); found != active.end() && --found->second <= 0)
        active.erase(found);
}

std::string CurrentLogTag()
{
    if (!threadTag.empty())
        return threadTag;
    std::lock_guard guard(activeLock);
    const auto& active = ActiveTags();
    // One distinct tag is enough, even when several threads hold it.
    return active.size() == 1 ? active.begin()->first : std::string();
}

} // namespace varno
