// The event loop of a running Qt application, as the main-thread hand-off sees it. Kept apart so that
// only one file of the core knows Qt, and only QtCore.
#pragma once

namespace varno {

// A Qt application object exists.
bool ApplicationRunning();

// The calling thread is the application's (GUI) thread. Only meaningful while ApplicationRunning().
bool InApplicationThread();

// Makes the application's thread call `drain` from its event loop soon.
void WakeApplicationThread(void (*drain)());

// Handles the application's pending events on the calling (application) thread.
void ProcessApplicationEvents();

} // namespace varno
