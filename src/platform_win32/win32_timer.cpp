#include "win32_timer.h"

#include "message_window.h"

#include <algorithm>

namespace {

int millisecondsUntil(std::chrono::steady_clock::time_point when) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 0x7fffffff));
}

}  // namespace

Win32Timer::Win32Timer(std::function<void()> fired) : fired(std::move(fired)) {
    if (MessageWindow* window = MessageWindow::instance()) {
        id = window->addTimer([this] { onTick(); });
    }
}

Win32Timer::~Win32Timer() {
    if (MessageWindow* window = MessageWindow::instance(); window != nullptr && id != 0) {
        window->removeTimer(id);
    }
}

// The game's records restart the idle timer many times a second: a later deadline only moves
// it, and the window's timer, when it comes, is armed again for what is left. An earlier
// deadline arms it at once.
void Win32Timer::start(int milliseconds) {
    deadline = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    if (!active_ || armedFor > deadline) {
        arm(deadline);
    }
    active_ = true;
}

void Win32Timer::stop() {
    active_ = false;
    if (MessageWindow* window = MessageWindow::instance(); window != nullptr && id != 0) {
        window->disarm(id);
    }
}

int Win32Timer::remainingMs() const {
    return active_ ? millisecondsUntil(deadline) : -1;
}

void Win32Timer::onTick() {
    if (!active_) {
        return;
    }
    if (Clock::now() < deadline) {
        arm(deadline);
        return;
    }
    active_ = false;
    fired();
}

void Win32Timer::arm(Clock::time_point when) {
    armedFor = when;
    if (MessageWindow* window = MessageWindow::instance(); window != nullptr && id != 0) {
        // Rounded up: a timer that comes a moment early is armed again for the rest.
        window->arm(id, millisecondsUntil(when) + 1);
    }
}

namespace services {

std::unique_ptr<Timer> makeSingleShotTimer(std::function<void()> fired) {
    return std::make_unique<Win32Timer>(std::move(fired));
}

}  // namespace services
