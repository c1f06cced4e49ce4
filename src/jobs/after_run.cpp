/*
 * Runs the chosen end-of-run actions, opening the output folder before any shutdown; an empty
 * folder callback is skipped.
 */
#include "jobs/after_run.h"

namespace varno {

void RunAfterRunActions(const AfterRunChoices& choices, const std::function<void()>& openOutputFolder,
                        ShutdownAction& shutdown)
{
    if (choices.OpenOutputFolder && openOutputFolder)
        openOutputFolder();
    if (choices.ShutDown)
        shutdown.ShutDown();
}

} // namespace varno
