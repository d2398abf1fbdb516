#pragma once
// The voice client's main thread on Windows, as far as a test or a host of ours needs it:
// serving the thread's messages (the module's window, its timers, its clipboard notices)
// while waiting for something.

#include <windows.h>

#include <functional>

namespace message_pump {

// Serves every message now queued for this thread; then waits up to waitMs for more.
void serve(DWORD waitMs = 0);
// Serves messages until the condition holds or the time is up; the last look at the
// condition comes after the last messages served.
bool until(const std::function<bool()>& condition, DWORD timeoutMs);
// Serves messages for that long.
void serveFor(DWORD milliseconds);

}  // namespace message_pump
