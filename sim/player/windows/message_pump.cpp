/*
 * Keeps the calling thread's window messages flowing while it waits, by draining its queue and
 * then sleeping in short stretches that new input cuts short.
 */
#include "player/windows/message_pump.h"

#include <algorithm>

namespace message_pump {

void serve(DWORD waitMs) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (waitMs > 0) {
        // MWMO_INPUTAVAILABLE also ends the wait for input that was already seen in the queue but
        // not removed.
        MsgWaitForMultipleObjectsEx(0, nullptr, waitMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

bool until(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        serve();
        if (condition()) {
            return true;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            serve();
            return condition();
        }
        // A wait lasts at most 20 ms, so a condition that changes without a message is still
        // noticed; with 7 ms left it lasts at most 7.
        serve(static_cast<DWORD>(std::min<ULONGLONG>(20, deadline - now)));
    }
}

void serveFor(DWORD milliseconds) {
    until([] { return false; }, milliseconds);
}

}  // namespace message_pump
