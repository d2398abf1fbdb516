#include "qt_timer.h"

QtTimer::QtTimer(std::function<void()> fired) : SlidingDeadlineTimer(std::move(fired)) {
    timer.setSingleShot(true);
    // A coarse timer may fire up to half a second early or late, ending a game's session early.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] { systemTimerCame(); });
    clock.start();
}

// Whole milliseconds, as the QTimer takes them: what is left is armed as it is.
QtTimer::Duration QtTimer::now() const {
    return std::chrono::milliseconds(clock.elapsed());
}

void QtTimer::armSystemTimer(int milliseconds) {
    timer.start(milliseconds);
}

void QtTimer::disarmSystemTimer() {
    timer.stop();
}

namespace services {

std::unique_ptr<Timer> makeSingleShotTimer(std::function<void()> fired) {
    return std::make_unique<QtTimer>(std::move(fired));
}

}  // namespace services
