#pragma once
// The plugin's objects live on the client's main thread, where their timer and the clipboard
// work. An entry point called on another thread hands its work over there.

#include "host/host.h"
#include "platform_services.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace main_thread {

// The hand-over from another thread: everything the work carries is copied or moved into it
// here, before the platform queues it (tools/tsan.supp names these two, since the queue's
// locking is the platform's, which the thread sanitizer cannot see).
template <typename Work>
void handOverToMainThread(Work&& work, bool wait) {
    std::function<void()> guardedWork = [w = std::forward<Work>(work)] { guarded(w); };
    if (!services::dispatchToMainThread(std::move(guardedWork), wait)) {
        // The event's work is lost: the log says so, from the thread that brought it.
        logNotice("the main thread's queue refused an event from another thread; it was dropped", kLogError);
    }
}

template <typename Work>
void handOverWithText(const char* text, const Work& work) {
    handOverToMainThread([work, copy = std::string(text)] { work(std::string_view(copy)); }, false);
}

}  // namespace main_thread

// Runs the work on the main thread: at once when called there, otherwise queued; with wait,
// the caller blocks until it has run.
//
// Waiting can deadlock: a caller that holds something the main thread needs before it comes
// back to its queue (a lock, or the main thread joining the caller's thread) and then waits
// for the main thread, waits forever. Only init and shutdown wait, so that their work is done
// when they return; the client calls them on its main thread, where the work runs at once and
// nothing waits. Called on another thread, they hold nothing of the main thread's.
//
// Whatever the work captures must be its own copy: the caller's texts are gone once the entry
// point returns (runOnMainThreadWithText copies one). Nothing thrown, on either side of the
// hand-over, reaches the caller.
template <typename Work>
void runOnMainThread(Work&& work, bool wait = false) noexcept {
    guarded([&] {
        if (services::onMainThread()) {
            work();
        } else {
            main_thread::handOverToMainThread(std::forward<Work>(work), wait);
        }
    });
}

// Runs work(text) on the main thread: there with the caller's text, which lives through the
// call, elsewhere with a copy of it. A null text is no text: nothing runs.
template <typename Work>
void runOnMainThreadWithText(const char* text, const Work& work) noexcept {
    guarded([&] {
        if (text == nullptr) {
            return;
        }
        if (services::onMainThread()) {
            work(std::string_view(text));
        } else {
            main_thread::handOverWithText(text, work);
        }
    });
}
