/*
 * A queue ordered by time, then by insertion, feeds one single-shot timer. at and fire arm it
 * again for the earliest item; what is queued before start waits until the epoch is known.
 */
#include "session/scheduler.h"

#include "common/monotonic_clock.h"

#include <cmath>

namespace sim {

Scheduler::Scheduler(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Scheduler::fire);
}

void Scheduler::start(double epochMs) {
    epochMs_ = epochMs;
    running_ = true;
    arm();
}

void Scheduler::stop() {
    running_ = false;
    timer_.stop();
}

void Scheduler::at(double scenarioMs, Action action) {
    queue_.push(Item{scenarioMs, sequence_++, std::move(action)});
    if (running_) {
        arm();
    }
}

double Scheduler::now() const {
    return monotonicMs() - epochMs_;
}

void Scheduler::fire() {
    while (running_ && !queue_.empty() && queue_.top().atMs <= now()) {
        // The item is copied and popped before it runs, since the action may call at and reorder
        // the queue, or call stop and so end the loop.
        Action action = queue_.top().action;
        lateness_.add(now() - queue_.top().atMs);
        queue_.pop();
        action();
    }
    arm();
}

void Scheduler::arm() {
    if (!running_ || queue_.empty()) {
        timer_.stop();
        return;
    }
    // Timers wake on whole milliseconds: the last one runs out the fraction, never early.
    const double wait = queue_.top().atMs - now();
    timer_.start(wait < 1 ? 0 : static_cast<int>(std::floor(wait)));
}

}  // namespace sim
