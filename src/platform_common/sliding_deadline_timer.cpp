/*
 * Keeps two times, the deadline asked for and the moment the system timer is set for; start moves
 * the first, and systemTimerCame compares it with the clock, then fires or arms again.
 */
#include "sliding_deadline_timer.h"

#include <algorithm>
#include <climits>

SlidingDeadlineTimer::SlidingDeadlineTimer(std::function<void()> fired) : fired_(std::move(fired)) {}

void SlidingDeadlineTimer::start(int milliseconds) {
    deadline_ = now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    // Armed for 1000, a restart to 1500 leaves the system timer alone: it comes at 1000 and is
    // armed for the 500 left.
    if (!active_ || armedFor_ > deadline_) {
        armForDeadline();
    }
    active_ = true;
}

void SlidingDeadlineTimer::stop() {
    active_ = false;
    disarmSystemTimer();
}

int SlidingDeadlineTimer::remainingMs() const {
    return active_ ? millisecondsLeft() : -1;
}

void SlidingDeadlineTimer::systemTimerCame() {
    if (!active_) {
        return;
    }
    if (now() < deadline_) {
        armForDeadline();
        return;
    }
    // Cleared before the call, so that a callback that starts the timer again leaves it active.
    active_ = false;
    fired_();
}

int SlidingDeadlineTimer::millisecondsLeft() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
}

void SlidingDeadlineTimer::armForDeadline() {
    armedFor_ = deadline_;
    armSystemTimer(millisecondsLeft());
}
