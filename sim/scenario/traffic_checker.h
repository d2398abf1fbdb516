#pragma once
// Judges a scenario's traffic bounds once the session is over, against what the voice server
// carried: says what was bounded and what was found, in words a scenario writer reads.

#include "scenario/expectation_checker.h"
#include "scenario/scenario.h"
#include "session/traffic_meter.h"

#include <QString>

namespace sim {

class TrafficChecker {
public:
    TrafficChecker(const Scenario& scenario, const TrafficMeter& meter);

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
