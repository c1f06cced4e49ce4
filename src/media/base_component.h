// The common base of the media components: the logger, the conversion component, the probe and the
// player. It adds nothing of its own; a log message's sender is one of these.
#pragma once

#include <stdexcept>

namespace varno {

class TFFBaseComponent
{
public:
    TFFBaseComponent() = default;
    virtual ~TFFBaseComponent() = default;
    TFFBaseComponent(const TFFBaseComponent&) = delete;
    TFFBaseComponent& operator=(const TFFBaseComponent&) = delete;
};

// A broken precondition of the runtime (a hook installed before its library, an empty library set).
class AssertionFailure : public std::logic_error
{
public:
    AssertionFailure() : std::logic_error("Assertion failure") {}
};

} // namespace varno
