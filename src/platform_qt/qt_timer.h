#pragma once
// A single-shot timer on the thread that made it, on a QTimer and a QElapsedTimer.

#include "sliding_deadline_timer.h"

#include <QElapsedTimer>
#include <QTimer>

class QtTimer final : public SlidingDeadlineTimer {
public:
    explicit QtTimer(std::function<void()> fired);

private:
    Duration now() const override;
    void armSystemTimer(int milliseconds) override;
    void disarmSystemTimer() override;

    QTimer timer;
    QElapsedTimer clock;
};
