#pragma once

#include <functional>

// Runs the event loop until `done` holds or `timeoutMs` passes; returns whether it held.
// Tests drive real sockets and timers this way; the program itself never spins a loop.
bool WaitFor(const std::function<bool()> &done, int timeoutMs = 5000);

// Runs the event loop for `ms` milliseconds.
void RunEventsFor(int ms);
