#pragma once
// The plugin's objects live on the client's main thread, where their timer and the clipboard
// work. An entry point called on another thread hands its work over there.

#include "host/host.h"
#include "services/platform_services.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>

// Runs the work on the main thread: at once when called there, otherwise queued; with wait,
// the caller blocks until it has run. Whatever the work captures must be its own copy: the
// caller's texts are gone once the entry point returns. Nothing thrown, on either side of the
// hand-over, reaches the caller.
template <typename Work>
void runOnMainThread(Work&& work, bool wait = false) noexcept {
    guarded([&] {
        if (platform::onMainThread()) {
            work();
            return;
        }
        std::function<void()> guardedWork = [w = std::forward<Work>(work)] { guarded(w); };
        platform::dispatchToMainThread(std::move(guardedWork), wait);
    });
}

// Runs work(text) on the main thread: there with the caller's text, which lives through the
// call, elsewhere with a copy of it. A null text is no text: nothing runs.
template <typename Work>
void runOnMainThreadWithText(const char* text, Work&& work) noexcept {
    guarded([&] {
        if (text == nullptr) {
            return;
        }
        if (platform::onMainThread()) {
            work(std::string_view(text));
            return;
        }
        runOnMainThread([work, copy = std::string(text)] { work(std::string_view(copy)); });
    });
}
