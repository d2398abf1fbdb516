#pragma once
// A single-shot timer on the main thread, on a SetTimer timer of the services' window.

#include "sliding_deadline_timer.h"

#include <cstdint>

class Win32Timer final : public SlidingDeadlineTimer {
public:
    explicit Win32Timer(std::function<void()> fired);
    ~Win32Timer() override;

private:
    Duration now() const override;
    void armSystemTimer(int milliseconds) override;
    void disarmSystemTimer() override;

    uintptr_t id = 0;  // 0: no window to time with
};
