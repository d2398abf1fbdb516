#pragma once
// A single-shot timer on the thread that made it, on a QTimer.

#include "platform_services.h"

#include <QElapsedTimer>
#include <QTimer>

class QtTimer final : public services::Timer {
public:
    explicit QtTimer(std::function<void()> fired);

    void start(int milliseconds) override;
    void stop() override { timer.stop(); }
    bool active() const override { return timer.isActive(); }
    int remainingMs() const override;

private:
    void onTimeout();

    std::function<void()> fired;
    QTimer timer;
    QElapsedTimer clock;
    qint64 deadline = 0;  // when it fires, on the clock, in milliseconds
    qint64 armedFor = 0;  // when the QTimer fires, on the same clock
};
