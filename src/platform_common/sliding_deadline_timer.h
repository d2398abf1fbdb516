#pragma once
// The services' single-shot timer, its logic the same on every platform; each platform's
// timer derives from it and gives only its system calls: a steady clock, and a system timer
// to arm for a number of milliseconds or disarm.
//
// The game's records restart the idle timer many times a second: a later deadline only moves
// it, and the system timer, when it comes, is armed again for what is left. An earlier
// deadline arms it at once.

#include "platform_services.h"

#include <chrono>
#include <functional>

class SlidingDeadlineTimer : public services::Timer {
public:
    void start(int milliseconds) final;
    void stop() final;
    bool active() const final { return active_; }
    int remainingMs() const final;

protected:
    // Time on the platform's steady clock, from any fixed moment.
    using Duration = std::chrono::nanoseconds;

    explicit SlidingDeadlineTimer(std::function<void()> fired);
    // The platform's system timer came.
    void systemTimerCame();

private:
    virtual Duration now() const = 0;
    // Arms the system timer to come once, that many milliseconds from now (0: as soon as it
    // can), in place of any arming before.
    virtual void armSystemTimer(int milliseconds) = 0;
    virtual void disarmSystemTimer() = 0;

    // The whole milliseconds until the deadline, 0 once it passed.
    int millisecondsLeft() const;
    void armForDeadline();

    std::function<void()> fired_;
    bool active_ = false;
    Duration deadline_{};  // when it fires
    Duration armedFor_{};  // when the system timer comes
};
