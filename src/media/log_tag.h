// The job a thread works for, named in front of every line it logs, so that the lines of jobs that
// convert at once can be told apart in one log.
#pragma once

#include <string>

namespace varno {

// While one lives, the calling thread's lines carry `tag`; an empty tag changes nothing. Tags nest: the
// one before comes back when the inner one ends.
class ScopedLogTag
{
public:
    explicit ScopedLogTag(std::string tag);
    ~ScopedLogTag();
    ScopedLogTag(const ScopedLogTag&) = delete;
    ScopedLogTag& operator=(const ScopedLogTag&) = delete;

private:
    std::string tag_;
    std::string outer_;
};

// The calling thread's tag. The libraries log from helper threads of their own too (a decoder's frame
// threads, say); such a thread, having none, takes the tag of the one job at work when exactly one is,
// and none while several are.
std::string CurrentLogTag();

} // namespace varno
