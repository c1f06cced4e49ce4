// What happens when the last job of a run has finished: the output folder opens and the computer shuts
// down, each when the progress window's check box asks for it.
#pragma once

#include "devices/shutdown_action.h"

#include <functional>
#include <string>

namespace varno {

struct AfterRunChoices
{
    bool OpenOutputFolder = false; // "Open the output folder after conversion"
    bool ShutDown = false;         // "Shut down computer after conversion"
};

// Opens the output folder, then shuts down, as `choices` ask.
void RunAfterRunActions(const AfterRunChoices& choices, const std::function<void()>& openOutputFolder,
                        ShutdownAction& shutdown);

} // namespace varno
