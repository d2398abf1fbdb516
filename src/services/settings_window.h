#pragma once
// The settings window: the game channel's path and password, and each radio set's ear and
// volume, as the player edits them. Each platform builds it with its own toolkit
// (src/platform_qt: a Qt Widgets dialog; src/platform_win32: a Win32 dialog made in code);
// what it shows and what a change does are the core's, handed in as a form and two actions.
//
// Texts are UTF-8. One window at a time: opening it again brings the one open to the front.

#include <functional>
#include <string>

namespace services {

// One field as the window shows it: the value in force, and the environment variable that
// sets it ("" when none does). A field a variable sets is shown, not editable, with its name.
struct SettingsField {
    std::string value;
    std::string lockedBy;
};

// What the window shows and gives back. The ears are "left", "right" or "both"; the volumes
// the text typed (the window takes any text, the check says whether it is a volume).
struct SettingsForm {
    SettingsField channelPath;
    SettingsField channelPassword;  // shown masked
    SettingsField shortRadioEar;
    SettingsField shortRadioVolume;
    SettingsField longRadioEar;
    SettingsField longRadioVolume;
};

// What fills the window, and what OK and Apply do.
struct SettingsActions {
    // The values in force, to fill the window with. Always run on the main thread.
    std::function<SettingsForm()> inForce;
    // Why the form cannot be taken ("" when it can), as the window shows it. Called on the
    // window's thread: it must read nothing but the form.
    std::function<std::string(const SettingsForm&)> check;
    // Takes a form the check passed: writes and applies it; "" when done, else why not, as
    // the window shows it. Always run on the main thread: the window hands it over there when
    // it runs on another thread, and then waits for its answer without blocking its own loop.
    std::function<std::string(const SettingsForm&)> save;
};

// Where the client is to open the window, as the plugin offers it: on the client's Qt GUI
// thread (Linux, kOnTheGuiThread) or in a new thread of the client's own (Windows,
// kInTheClientsThread).
constexpr int kInTheClientsThread = 1;
constexpr int kOnTheGuiThread = 2;
int settingsWindowOffer();

// Opens the window filled with the values in force, or brings the open one to the front.
// parent is the client's QWidget on Linux (null for none); the Windows module has no use for
// it. On the main thread it opens the window and returns at once, the client's own loop
// serving it; on another thread (the Windows client's own thread for the window) it runs the
// window's loop there and returns when the window is closed.
void openSettingsWindow(void* parent, SettingsActions actions);
// Closes the window, if one is open, and waits (a few seconds at most) until the thread that
// runs it has left the module's code. Called on the main thread, before the module unloads.
void closeSettingsWindow();

}  // namespace services
