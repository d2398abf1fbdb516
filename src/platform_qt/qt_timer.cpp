#include "qt_timer.h"

#include <algorithm>

QtTimer::QtTimer(std::function<void()> fired) : fired(std::move(fired)) {
    timer.setSingleShot(true);
    // A coarse timer may fire up to half a second early or late, ending a game's session early.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] { onTimeout(); });
    clock.start();
}

// The game's records restart the idle timer many times a second: a later deadline only moves
// it, at the cost of reading the clock, and the QTimer, when it comes, arms itself again for
// what is left. An earlier deadline arms it at once.
void QtTimer::start(int milliseconds) {
    deadline = clock.elapsed() + milliseconds;
    if (!timer.isActive() || armedFor > deadline) {
        timer.start(milliseconds);
        armedFor = deadline;
    }
}

int QtTimer::remainingMs() const {
    return timer.isActive() ? static_cast<int>(std::max<qint64>(0, deadline - clock.elapsed())) : -1;
}

void QtTimer::onTimeout() {
    const qint64 left = deadline - clock.elapsed();
    if (left > 0) {
        timer.start(static_cast<int>(left));
        armedFor = deadline;
        return;
    }
    fired();
}

namespace services {

std::unique_ptr<Timer> makeSingleShotTimer(std::function<void()> fired) {
    return std::make_unique<QtTimer>(std::move(fired));
}

}  // namespace services
