/*
 * Gives the services one message-only window whose procedure turns messages into calls: work from
 * other threads, timer ticks and clipboard changes. The timers and watches belong to the window's
 * thread and have no lock; other threads hand work over through the window's handle, kept in an
 * atomic, by sending or posting a message. start has to come before the rest, and stop takes
 * everything down on the window's own thread. Callbacks run inside the procedure and may end
 * timers, watches or the services themselves, so the code around them looks things up again or
 * works on copies.
 */
#include "message_window.h"

#include <atomic>
#include <memory>
#include <vector>

namespace {

const UINT kWorkMessage = WM_APP + 1;
const UINT kStopMessage = WM_APP + 2;
// Below 100, where nextId_ starts, so that no timer handed out by addTimer shares this id.
const uintptr_t kClipboardRetryTimer = 1;
const int kClipboardRetryMs = 10;
const int kClipboardRetries = 50;  // half a second, then the change is given up

MessageWindow* current = nullptr;  // main thread only
// Read by other threads to hand work over: a window that is gone makes the call fail.
std::atomic<HWND> handOverWindow{nullptr};
std::atomic<DWORD> windowThread{0};

const wchar_t kClassName[] = L"ValdraRadioServices";

HINSTANCE thisModule() {
    HMODULE module = nullptr;
    // The address of a function in here finds the module this code was linked into, be it a DLL or
    // the program. The reference count is left alone, so there is nothing to release.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

void runWork(LPARAM lParam) {
    // Takes over the function that hand put on the heap, so that it is deleted even when the work
    // throws.
    const std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lParam));
    try {
        (*work)();
    } catch (...) {
        // Nothing may unwind into the client's message loop.
    }
}

}  // namespace

MessageWindow* MessageWindow::instance() {
    return current;
}

void MessageWindow::start() {
    if (current != nullptr) {
        return;
    }
    const HINSTANCE module = thisModule();
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &MessageWindow::procedure;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);  // fails harmlessly when still registered
    const HWND window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
    // The services then stay stopped: instance gives null and hand refuses work. A later start may
    // try again.
    if (window == nullptr) {
        UnregisterClassW(kClassName, module);
        return;
    }
    current = new MessageWindow(module, window);
    windowThread.store(GetCurrentThreadId());
    // Published last: a thread that sees the handle also finds the thread id set.
    handOverWindow.store(window);
}

DWORD MessageWindow::mainThreadId() {
    return windowThread.load();
}

void MessageWindow::stop() {
    const HWND window = handOverWindow.load();
    if (window == nullptr) {
        return;
    }
    if (current != nullptr && GetCurrentThreadId() == current->threadId_) {
        destroy();
    } else {
        // Sent, not posted, so that the window is down when this returns. Windows lets only the
        // thread that made a window destroy it.
        SendMessageW(window, kStopMessage, 0, 0);
    }
}

void MessageWindow::destroy() {
    MessageWindow* window = current;
    // Cleared before the teardown, so that later calls of hand find no window and refuse the work.
    handOverWindow.store(nullptr);
    windowThread.store(0);
    // Null before the delete: messages sent while the window is destroyed then find no object in
    // the procedure.
    current = nullptr;
    delete window;
}

MessageWindow::MessageWindow(HINSTANCE module, HWND window)
    : module_(module), window_(window), threadId_(GetCurrentThreadId()) {}

MessageWindow::~MessageWindow() {
    if (listening_) {
        RemoveClipboardFormatListener(window_);
    }
    for (const auto& timer : timers_) {
        KillTimer(window_, timer.first);
    }
    KillTimer(window_, kClipboardRetryTimer);
    // Must come before DestroyWindow, which discards the messages still posted to the window and
    // would leak the functions they own.
    dropQueuedWork();
    DestroyWindow(window_);
    // The class names this module's window procedure: a module unloaded and loaded again
    // registers it anew.
    UnregisterClassW(kClassName, module_);
}

void MessageWindow::dropQueuedWork() {
    MSG message;
    while (PeekMessageW(&message, window_, kWorkMessage, kWorkMessage, PM_REMOVE | PM_NOYIELD)) {
        delete reinterpret_cast<std::function<void()>*>(message.lParam);
    }
}

bool MessageWindow::hand(std::function<void()> work, bool wait) {
    const HWND window = handOverWindow.load();
    if (window == nullptr) {
        return false;
    }
    // The pointer travels in the message's lParam. Once the message is taken, runWork or
    // dropQueuedWork deletes the function; hand does so only when it was not taken.
    auto* queued = new std::function<void()>(std::move(work));
    const LPARAM parameter = reinterpret_cast<LPARAM>(queued);
    // On the window's own thread SendMessage calls the procedure directly, so waiting there does
    // not block.
    if (wait) {
        // SendMessage returns 0 without running the work when the window is gone; the
        // procedure returns 1 when it ran it.
        if (SendMessageW(window, kWorkMessage, 1, parameter) == 1) {
            return true;
        }
        delete queued;
        return false;
    }
    if (PostMessageW(window, kWorkMessage, 0, parameter)) {
        return true;
    }
    delete queued;
    return false;
}

uintptr_t MessageWindow::addTimer(std::function<void()> tick) {
    const uintptr_t id = nextId_++;
    timers_[id] = std::move(tick);
    return id;
}

void MessageWindow::removeTimer(uintptr_t id) {
    // A WM_TIMER already in the queue is not taken back by this; onTimer finds no entry for its id
    // and ignores it.
    KillTimer(window_, id);
    timers_.erase(id);
}

void MessageWindow::arm(uintptr_t id, int milliseconds) {
    // Setting an id that is already armed replaces its timer. Zero or less becomes the shortest
    // time the system takes.
    SetTimer(window_, id, milliseconds > 0 ? static_cast<UINT>(milliseconds) : USER_TIMER_MINIMUM, nullptr);
}

void MessageWindow::disarm(uintptr_t id) {
    // The entry stays in timers_, so the id can be armed again.
    KillTimer(window_, id);
}

uintptr_t MessageWindow::addWatch(std::function<void()> changed) {
    const uintptr_t id = nextId_++;
    watches_[id] = std::move(changed);
    // One registration serves all the watches; if it failed, the next watch added tries again.
    if (!listening_) {
        listening_ = AddClipboardFormatListener(window_) != FALSE;
    }
    return id;
}

void MessageWindow::removeWatch(uintptr_t id) {
    watches_.erase(id);
    if (watches_.empty() && listening_) {
        RemoveClipboardFormatListener(window_);
        listening_ = false;
        KillTimer(window_, kClipboardRetryTimer);
        clipboardRetries_ = 0;
    }
}

void MessageWindow::retryClipboardSoon() {
    if (clipboardRetries_ < kClipboardRetries) {
        ++clipboardRetries_;
        // The one id means that several calls in a round leave a single timer running.
        SetTimer(window_, kClipboardRetryTimer, kClipboardRetryMs, nullptr);
    }
}

void MessageWindow::onTimer(uintptr_t id) {
    KillTimer(window_, id);  // WM_TIMER repeats; every timer here is single-shot
    if (id == kClipboardRetryTimer) {
        // Plays the change again without resetting clipboardRetries_, so a clipboard that stays
        // held uses up its tries.
        onClipboardChanged();
        return;
    }
    const auto timer = timers_.find(id);
    if (timer != timers_.end()) {
        // A copy: the tick may end the timer, and its entry with it.
        const std::function<void()> tick = timer->second;
        tick();
    }
}

// A callback may end watches, its own among them: each is looked up again before its call.
void MessageWindow::onClipboardChanged() {
    // The ids are copied first because a callback may add or remove entries of watches_ during the
    // loop.
    std::vector<uintptr_t> ids;
    ids.reserve(watches_.size());
    for (const auto& watch : watches_) {
        ids.push_back(watch.first);
    }
    for (const uintptr_t id : ids) {
        // Compares the pointer alone and touches no member, as this object may already be deleted.
        if (current != this) {
            return;  // a callback stopped the services
        }
        const auto watch = watches_.find(id);
        if (watch != watches_.end()) {
            // A copy, since the callback may remove its own watch while it runs.
            const std::function<void()> changed = watch->second;
            changed();
        }
    }
}

LRESULT CALLBACK MessageWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageWindow* self = current != nullptr && current->window_ == window ? current : nullptr;
    try {
        switch (message) {
            case kWorkMessage:
                runWork(lParam);
                // Tells hand that the work ran. runWork swallows exceptions, so work that threw
                // counts as run too.
                return 1;
            case kStopMessage:
                if (self != nullptr) {
                    // Deletes self; nothing after this may use it.
                    destroy();
                }
                return 0;
            case WM_TIMER:
                if (self != nullptr) {
                    self->onTimer(wParam);
                }
                return 0;
            case WM_CLIPBOARDUPDATE:
                if (self != nullptr) {
                    // A new change gets the full number of retries again.
                    self->clipboardRetries_ = 0;
                    self->onClipboardChanged();
                }
                return 0;
            default:
                break;
        }
    } catch (...) {
        return 0;  // nothing may unwind into the client's message loop
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
