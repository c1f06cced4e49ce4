// The synchronous hand-off to the main thread. Events of the engine, the player and the logger run their
// handlers on the main thread: the calling thread waits until the handler has returned. The main thread
// runs the waiting calls from its Qt event loop when a Qt application runs, and in every PumpMessages; a
// main thread that waits for other threads must keep pumping, or a thread handing off waits forever.
#pragma once

#include <chrono>
#include <functional>

namespace varno {

// The application's thread when a Qt application runs, otherwise the process's first thread.
bool IsMainThread();

// Runs `call` on the main thread and returns after it has run; on the main thread runs it at once.
// An exception thrown by `call` reaches the caller.
void CallInMainThread(const std::function<void()>& call);

// True on the main thread while it runs a call another thread handed to it (that thread is waiting).
bool InHandOff();

// Runs every call waiting for the main thread and, under Qt, the application's pending events. Call
// from the main thread only. Under Qt the first pump (or the first hand-off) also sets up how other
// threads wake the application's loop.
void PumpMessages();

// Pumps until `done` returns true; sleeps between rounds until a hand-off arrives or `poll` passes (the
// condition may change without a hand-off). Call from the main thread only.
void PumpMessagesUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds poll = std::chrono::milliseconds(5));

} // namespace varno
