// The main thread is the one the module started on: the client's, whose message loop serves
// the services' window.

#include "message_window.h"
#include "platform_services.h"
#include "win32_settings_window.h"

namespace services {

void startServices() {
    MessageWindow::start();
    SettingsDialog::allowOpening();
}

void stopServices() {
    MessageWindow::stop();
}

bool onMainThread() {
    const DWORD mainThread = MessageWindow::mainThreadId();
    return mainThread == 0 || GetCurrentThreadId() == mainThread;
}

bool dispatchToMainThread(std::function<void()> work, bool wait) {
    if (onMainThread()) {
        work();
        return true;
    }
    return MessageWindow::hand(std::move(work), wait);
}

}  // namespace services
