// What happens when the last job of a run has finished: the output folder opens and the computer shuts
// down, each when the progress window's check box asks for it. Shutting down goes through an action
// object so that tests record it instead.
#pragma once

#include <functional>
#include <string>

namespace varno {

class ShutdownAction
{
public:
    virtual ~ShutdownAction() = default;
    // Asks the system to power off; false when the request could not be made.
    virtual bool ShutDown() = 0;
};

// Powers the machine off through the service manager ("systemctl poweroff"). `program` names the
// service manager's command; it is searched in PATH when it has no "/".
class SystemShutdown final : public ShutdownAction
{
public:
    explicit SystemShutdown(std::string program = "systemctl") : program_(std::move(program)) {}
    bool ShutDown() override;

private:
    std::string program_;
};

struct AfterRunChoices
{
    bool OpenOutputFolder = false; // "Open the output folder after conversion"
    bool ShutDown = false;         // "Shut down computer after conversion"
};

// Opens the output folder, then shuts down, as `choices` ask.
void RunAfterRunActions(const AfterRunChoices& choices, const std::function<void()>& openOutputFolder,
                        ShutdownAction& shutdown);

} // namespace varno
