#pragma once
// Judges a scenario's traffic bounds once the session is over, against what the voice server
// carried: says what was bounded and what was found, in words a scenario writer reads.

#include "common/traffic_meter.h"
#include "scenario/expectation_checker.h"
#include "scenario/scenario.h"

#include <QString>

#include <vector>

namespace sim {

class TrafficChecker {
public:
    // A bound's outcome as the report tells it: when, about whom, and how it went.
    struct Verdict {
        double atMs;
        QString subject;
        CheckOutcome outcome;
    };

    TrafficChecker(const Scenario& scenario, const TrafficMeter& meter);

    // Every bound of the scenario, in the file's order.
    std::vector<Verdict> judgeAll() const;

    CheckOutcome judge(const TrafficBound& bound) const;
    QString expected(const TrafficBound& bound) const;
    // Who the report names for the bound: the player, "every player" or "server".
    QString subject(const TrafficBound& bound) const;
    // When the report tells the outcome: at the end of the bound's span.
    double toldAtMs(const TrafficBound& bound) const;

private:
    struct Measured {
        long long amount = 0;
        double fromMs = 0;  // of the busiest second
    };

    Measured measure(const TrafficBound& bound, int sender) const;
    QString found(const TrafficBound& bound, int sender, const Measured& measured) const;
    CheckOutcome judgeEveryPlayer(const TrafficBound& bound) const;
    QString spanText(const TrafficBound& bound) const;
    TrafficSpan span(const TrafficBound& bound) const;
    QString nameOf(int player) const;

    const Scenario& scenario_;
    const TrafficMeter& meter_;
};

}  // namespace sim
