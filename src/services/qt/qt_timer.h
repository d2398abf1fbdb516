/*
 * Implements the platform's timer by passing each call to its own QTimer, whose timeout runs the
 * callback given at construction.
 */
#pragma once
// A single-shot QTimer on the thread that made it.

#include "services/platform_services.h"

#include <QTimer>

class QtTimer final : public platform::Timer {
public:
    explicit QtTimer(std::function<void()> fired);

    void start(int milliseconds) override { timer.start(milliseconds); }
    void stop() override { timer.stop(); }
    bool active() const override { return timer.isActive(); }
    // An overdue timer not yet fired gives 0.
    int remainingMs() const override { return timer.isActive() ? timer.remainingTime() : -1; }

private:
    QTimer timer;
};
