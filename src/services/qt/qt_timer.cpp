#include "services/qt/qt_timer.h"

QtTimer::QtTimer(std::function<void()> fired) {
    timer.setSingleShot(true);
    // A coarse timer may fire up to half a second early or late, ending a game's session early.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, std::move(fired));
}

namespace platform {

std::unique_ptr<Timer> makeSingleShotTimer(std::function<void()> fired) {
    return std::make_unique<QtTimer>(std::move(fired));
}

}  // namespace platform
