/*
 * Runs the deadline of SlidingDeadlineTimer on a timer of the message window: the constructor
 * registers a callback that leads to systemTimerCame(), and the overrides here arm and disarm that
 * timer. Without a window id stays 0, and these calls do nothing.
 */
#include "win32_timer.h"

#include "message_window.h"

#include <algorithm>
#include <chrono>
#include <climits>

Win32Timer::Win32Timer(std::function<void()> fired) : SlidingDeadlineTimer(std::move(fired)) {
    if (MessageWindow* window = MessageWindow::instance()) {
        id = window->addTimer([this] { systemTimerCame(); });
    }
}

Win32Timer::~Win32Timer() {
    if (MessageWindow* window = MessageWindow::instance(); window != nullptr && id != 0) {
        window->removeTimer(id);
    }
}

Win32Timer::Duration Win32Timer::now() const {
    return std::chrono::steady_clock::now().time_since_epoch();
}

// The cap comes before the added 1, so that INT_MAX stays INT_MAX instead of overflowing; 20
// becomes 21.
void Win32Timer::armSystemTimer(int milliseconds) {
    if (MessageWindow* window = MessageWindow::instance(); window != nullptr && id != 0) {
        // Rounded up: a timer that comes a moment early is armed again for the rest.
        window->arm(id, std::min(milliseconds, INT_MAX - 1) + 1);
    }
}

void Win32Timer::disarmSystemTimer() {
    if (MessageWindow* window = MessageWindow::instance(); window != nullptr && id != 0) {
        window->disarm(id);
    }
}

namespace services {

std::unique_ptr<Timer> makeSingleShotTimer(std::function<void()> fired) {
    return std::make_unique<Win32Timer>(std::move(fired));
}

}  // namespace services
