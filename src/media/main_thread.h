// The main thread's queue of calls. Events of the engine, the player and the logger are posted to it by
// value: the posting thread goes on at once and the main thread runs the calls in the order they were
// posted. The main thread runs them from its Qt event loop when a Qt application runs, and in every
// PumpMessages; a main thread that waits for other threads keeps pumping so that their events arrive.
#pragma once

#include <chrono>
#include <functional>

namespace varno {

// The application's thread when a Qt application runs, otherwise the process's first thread.
bool IsMainThread();

// Queues `call` to run on the main thread after every call queued before it, and returns at once (also
// on the main thread, which runs it at its next pump). An exception thrown by `call` is dropped: its
// poster has gone on.
void PostToMainThread(std::function<void()> call);

// Under Qt, sets up how other threads wake the application's loop; call on the main thread before
// other threads post (the first pump does it too). Until then a post wakes the loop through a queued
// Qt call. Does nothing elsewhere or when done before.
void PrepareMainThreadWakeUp();

// Runs `call` on the main thread and returns after it has run; on the main thread runs it at once.
// An exception thrown by `call` reaches the caller. Only for a call that must finish before the caller
// goes on: the caller must hold no lock the main thread may take.
void CallInMainThread(const std::function<void()>& call);

// Runs every queued call (also those queued meanwhile) and, under Qt, the application's pending events.
// Call from the main thread only. Under Qt the first pump (or the first post) also sets up how other
// threads wake the application's loop.
void PumpMessages();

// Pumps until `done` returns true; sleeps between rounds until a call is queued or `poll` passes (the
// condition may change without a call). Call from the main thread only. For the program's own loops
// (and tests) that stand in for the event loop: the user's input is handled too.
void PumpMessagesUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds poll = std::chrono::milliseconds(5));

// For a wait inside a handler on the main thread: serves the queued calls and, under Qt, the
// application's events except the user's input (a click handled inside the wait could start the waiting
// handler's work again in the middle of it; the input waits for the event loop proper) until `done`.
void WaitServingMainThread(const std::function<bool()>& done,
                           std::chrono::milliseconds poll = std::chrono::milliseconds(5));

} // namespace varno
