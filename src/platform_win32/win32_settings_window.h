#pragma once
// The settings window on Windows: a dialog built in code (an in-memory template, so no
// resource compiler), its controls named in win32_settings_controls.h.
//
// Where it runs: the client calls configure in a new thread of its own (offer 1), and the
// dialog runs there with its own message loop, so that the entry point returns only when the
// window is closed. The Plugins menu calls it on the main thread, which must not block: the
// dialog is then modeless there, served by the client's own loop (without IsDialogMessage,
// which the client's loop does not call, Tab does not move between its fields). Either way
// the values are checked on the window's thread and saved on the main thread; from the
// dialog's own thread through the hand-over, whose answer comes back as a message, so that
// neither thread ever waits for the other but shutdown for the window, bounded.

#include "settings_window.h"

#include <windows.h>

#include <string>

class SettingsDialog {
public:
    // Makes the dialog, filled with the form, hidden; null when Windows refused it.
    static HWND create(const services::SettingsForm& form, services::SettingsActions actions);
    // After closeSettingsWindow, the window may open again once the services start anew.
    static void allowOpening();

    SettingsDialog(const SettingsDialog&) = delete;
    SettingsDialog& operator=(const SettingsDialog&) = delete;

private:
    SettingsDialog(services::SettingsForm form, services::SettingsActions actions);
    static INT_PTR CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);

    void fill();
    services::SettingsForm typed() const;
    // OK (then closes when saved) or Apply: checks, then saves on the main thread.
    void take(bool closeWhenSaved);
    void saved(const std::string& answer, bool closeWhenSaved);
    void showProblem(const std::string& text);
    void enableButtons(bool enabled);

    HWND window_ = nullptr;
    services::SettingsForm shown_;
    services::SettingsActions actions_;
    bool saving_ = false;
};
