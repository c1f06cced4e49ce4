// Powers the machine off through the service manager ("systemctl poweroff").
#pragma once

#include "devices/shutdown_action.h"

#include <string>

namespace varno {

// `program` names the service manager's command; it is searched in PATH when it has no "/".
class SystemShutdown final : public ShutdownAction
{
public:
    explicit SystemShutdown(std::string program = "systemctl") : program_(std::move(program)) {}
    bool ShutDown() override;

private:
    std::string program_;
};

} // namespace varno
