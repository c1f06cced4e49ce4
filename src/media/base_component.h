// The common base of the media components: the logger, the conversion component, the probe and the
// player. It adds nothing of its own; a log message's sender is one of these.
#pragma once

#include <stdexcept>

namespace varno {

class MediaComponent
{
public:
    MediaComponent() = default;
    virtual ~MediaComponent() = default;
    MediaComponent(const MediaComponent&) = delete;
    MediaComponent& operator=(const MediaComponent&) = delete;
};

// A broken precondition of the runtime (a hook installed before its library, an empty library set).
class AssertionFailure : public std::logic_error
{
public:
    AssertionFailure() : std::logic_error("Assertion failure") {}
};

} // namespace varno
