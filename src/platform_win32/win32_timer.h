#pragma once
// A single-shot timer on the main thread, on a SetTimer timer of the services' window.

#include "platform_services.h"

#include <chrono>
#include <cstdint>

class Win32Timer final : public services::Timer {
public:
    explicit Win32Timer(std::function<void()> fired);
    ~Win32Timer() override;

    void start(int milliseconds) override;
    void stop() override;
    bool active() const override { return active_; }
    int remainingMs() const override;

private:
    // The window's timer came.
    void onTick();

    using Clock = std::chrono::steady_clock;
    void arm(Clock::time_point when);

    std::function<void()> fired;
    uintptr_t id = 0;  // 0: no window to time with
    bool active_ = false;
    Clock::time_point deadline;  // when it fires
    Clock::time_point armedFor;  // when the window's timer comes
};
