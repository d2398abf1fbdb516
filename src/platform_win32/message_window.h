#pragma once
// The Win32 services' message-only window, made on the client's main thread when the module
// starts: work handed over from other threads, the timers and the clipboard's change notices
// all arrive there as messages, in the client's own message loop.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>

class MessageWindow {
public:
    // The window while the services run; null before start and after stop.
    static MessageWindow* instance();
    // Makes the window on the calling thread, which becomes the main thread; a second start
    // keeps the first window.
    static void start();
    // Takes the window down (on its own thread, whichever thread asks); work still queued
    // is dropped unrun.
    static void stop();

    HWND handle() const { return window_; }
    // The window's thread, read from any thread; 0 while there is no window.
    static DWORD mainThreadId();

    // Runs the work on the window's thread, from any thread: queued, or, with wait, before
    // returning. False when there is no window to take it (the work is then dropped).
    static bool hand(std::function<void()> work, bool wait);

    // Timers: an id for each, armed with SetTimer on the window; tick is called when it comes.
    uintptr_t addTimer(std::function<void()> tick);
    void removeTimer(uintptr_t id);
    void arm(uintptr_t id, int milliseconds);
    void disarm(uintptr_t id);

    // Clipboard watches: the window listens to the clipboard while one exists, and calls each
    // watch's changed on every change.
    uintptr_t addWatch(std::function<void()> changed);
    void removeWatch(uintptr_t id);
    // The clipboard was held by another program: tell the watches again a little later.
    void retryClipboardSoon();

    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

private:
    MessageWindow(HINSTANCE module, HWND window);
    ~MessageWindow();
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void destroy();
    void onTimer(uintptr_t id);
    void onClipboardChanged();
    void dropQueuedWork();

    HINSTANCE module_;
    HWND window_;
    DWORD threadId_;
    uintptr_t nextId_ = 100;
    std::map<uintptr_t, std::function<void()>> timers_;
    std::map<uintptr_t, std::function<void()>> watches_;
    bool listening_ = false;
    int clipboardRetries_ = 0;
};
