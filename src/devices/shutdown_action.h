// Powering the machine off after a run. The run asks through this interface so that tests record the
// request instead.
#pragma once

namespace varno {

class ShutdownAction
{
public:
    virtual ~ShutdownAction() = default;
    // Asks the system to power off; false when the request could not be made.
    virtual bool ShutDown() = 0;
};

} // namespace varno
