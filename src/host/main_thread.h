#pragma once
// The plugin's objects live on the thread of the application object, where their timer and
// the clipboard work. An entry point called on another thread hands its work over there.

#include "host/host.h"

#include <functional>
#include <utility>

// Runs the work on the application's thread: at once when called there (or when there is no
// application object), otherwise queued; with wait, the caller blocks until it has run.
void dispatchToMainThread(std::function<void()> work, bool wait);

// Whatever the work captures must be its own copy: the caller's texts are gone once the
// entry point returns. Nothing thrown, on either side of the hand-over, reaches the caller.
template <typename Work>
void runOnMainThread(Work&& work, bool wait = false) noexcept {
    guarded([&] { dispatchToMainThread(std::function<void()>(std::forward<Work>(work)), wait); });
}
