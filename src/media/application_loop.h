// The event loop of a running Qt application, as the main thread's event queue sees it. Kept apart so that
// only one file of the core knows Qt, and only QtCore.
#pragma once

namespace varno {

// A Qt application object exists.
bool ApplicationRunning();

// The calling thread is the application's (GUI) thread. Only meaningful while ApplicationRunning().
bool InApplicationThread();

// On the application's thread: sets up a wake-up channel (an event counter the application's loop
// watches) that makes the loop call `drain`. Other threads then wake the loop without handing any Qt
// object across threads. Does nothing when the channel exists.
void PrepareApplicationWakeUp(void (*drain)());

// Makes the application's thread call `drain` from its event loop soon: through the wake-up channel
// when it exists, else through a queued call.
void WakeApplicationThread(void (*drain)());

// Handles the application's pending events on the calling (application) thread; without `userInput`
// the user's clicks and keys stay queued for the event loop proper.
void ProcessApplicationEvents(bool userInput = true);

} // namespace varno
