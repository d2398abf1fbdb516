// The settings window's entry points. Linux: the client calls configure on its Qt GUI thread,
// its main thread, and the Qt dialog opens there without blocking it. Windows: the client
// calls it in a new thread of its own, where the Win32 window runs its own message loop; the
// values reach the core through the hand-over to the main thread. The Plugins menu calls
// configure(nullptr, nullptr) on the main thread on both: the window opens there, served by
// the client's own loop.

#include "api26/plugin_exports.h"

#include "host/host.h"
#include "plugin/settings_editor.h"
#include "settings_window.h"

extern "C" {

int ts3plugin_offersConfigure() {
    return services::settingsWindowOffer();
}

void ts3plugin_configure(void* /*handle*/, void* qParentWidget) {
    guarded([qParentWidget] { services::openSettingsWindow(qParentWidget, settingsActions()); });
}

}  // extern "C"
