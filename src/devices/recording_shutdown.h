// The shutdown for tests: counts the requests and never powers anything off.
#pragma once

#include "devices/shutdown_action.h"

namespace varno {

class RecordingShutdown final : public ShutdownAction
{
public:
    bool ShutDown() override
    {
        ++requests;
        return true;
    }
    int requests = 0;
};

} // namespace varno
