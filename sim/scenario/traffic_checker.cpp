/*
 * Holds what the traffic meter counted against the traffic bounds of a scenario and words the
 * outcome. judgeAll takes the bounds in the scenario's order; for each one, judge measures a
 * single sender or the server's whole traffic, or hands over to judgeEveryPlayer, which measures
 * the players one by one. The amount is a total over the bound's span or, for a per-second bound,
 * the peak within it. The wanted and the measured amount are then put into sentences built from
 * the same helpers, so that the two read alike.
 */
#include "scenario/traffic_checker.h"

#include "common/number_text.h"

namespace sim {

namespace {

constexpr int kShownTextLength = 60;

bool onServer(const TrafficBound& bound) {
    return bound.player == TrafficBound::kServer;
}

// "sends", "receives", "sends out": what the subject does with the quantity, now or past.
QString verb(const TrafficBound& bound, bool past) {
    if (!onServer(bound)) {
        return past ? "sent" : "sends";
    }
    // The server is at the receiving end of commands and sent bytes, and at the sending end of
    // deliveries and delivered bytes.
    if (bound.quantity == TrafficQuantity::Commands || bound.quantity == TrafficQuantity::BytesSent) {
        return past ? "received" : "receives";
    }
    return past ? "sent out" : "sends out";
}

QString amountText(TrafficQuantity quantity, long long amount) {
    switch (quantity) {
        case TrafficQuantity::Commands:
            return counted(amount, "command");
        case TrafficQuantity::Deliveries:
            return counted(amount, "delivery", "deliveries");
        case TrafficQuantity::BytesSent:
        case TrafficQuantity::BytesDelivered:
            break;
    }
    // Both byte quantities leave the switch to share this wording.
    return counted(amount, "byte");
}

// The dots come on top of the limit, so a cut text is 63 characters long.
QString shownText(const QString& text) {
    return text.size() <= kShownTextLength ? text : text.left(kShownTextLength) + "...";
}

QString msAsSeconds(double ms) {
    return numberText(ms / 1000.0, 3) + " s";
}

}  // namespace

TrafficChecker::TrafficChecker(const Scenario& scenario, const TrafficMeter& meter)
    : scenario_(scenario), meter_(meter) {}

// The player must be an index into the scenario's players; the special values for the server and
// for every player have to be sorted out before the call.
QString TrafficChecker::nameOf(int player) const {
    return scenario_.players[static_cast<size_t>(player)].name;
}

QString TrafficChecker::subject(const TrafficBound& bound) const {
    return bound.player == TrafficBound::kServer        ? QString("server")
           : bound.player == TrafficBound::kEveryPlayer ? QString("every player")
                                                        : nameOf(bound.player);
}

// A bound without an end can only be told once the session is over, hence the scenario's duration.
double TrafficChecker::toldAtMs(const TrafficBound& bound) const {
    return bound.untilMs.value_or(scenario_.durationMs);
}

TrafficSpan TrafficChecker::span(const TrafficBound& bound) const {
    TrafficSpan span;
    span.fromMs = bound.fromMs;
    if (bound.untilMs) {
        span.untilMs = *bound.untilMs;
    }
    return span;
}

// Starts with a space because expected appends it straight to the amount. As soon as the bound has
// a start or an end, both limits are named.
QString TrafficChecker::spanText(const TrafficBound& bound) const {
    const QString until = bound.untilMs ? msAsSeconds(*bound.untilMs) : QString("the end");
    if (bound.fromMs == 0 && !bound.untilMs) {
        return bound.perSecond ? " in any one second" : " over the session";
    }
    return QString(bound.perSecond ? " in any one second from %1 to %2" : " from %1 to %2")
        .arg(msAsSeconds(bound.fromMs), until);
}

QString TrafficChecker::expected(const TrafficBound& bound) const {
    const QString who = onServer(bound) ? QString("the server") : subject(bound);
    // One arg call fills all the places in a single pass, so a "%1" in a player's name is not
    // taken for a place.
    return QString("%1 %2 at most %3%4")
        .arg(who, verb(bound, false), amountText(bound.quantity, bound.atMost), spanText(bound));
}

TrafficChecker::Measured TrafficChecker::measure(const TrafficBound& bound, int sender) const {
    // A total has no second of its own; the 0 is a filler that found leaves out for such bounds.
    if (!bound.perSecond) {
        return {meter_.total(bound.quantity, sender, span(bound)), 0};
    }
    const TrafficPeak peak = meter_.peak(bound.quantity, sender, span(bound));
    return {peak.amount, peak.fromMs};
}

QString TrafficChecker::found(const TrafficBound& bound, int sender, const Measured& measured) const {
    const QString who = sender == TrafficMeter::kEveryone ? QString("the server") : nameOf(sender);
    QString text = QString("%1 %2 %3").arg(who, verb(bound, true), amountText(bound.quantity, measured.amount));
    // With nothing measured there is no busiest second to name.
    if (bound.perSecond && measured.amount > 0) {
        text += " in the second from " + msAsSeconds(measured.fromMs);
    }
    if (sender != TrafficMeter::kEveryone && !bound.perSecond) {
        const std::pair<QString, int> commonest = meter_.commonest(sender, span(bound));
        // A text that occurred just once says nothing about repetition, so it is left out.
        if (commonest.second > 1) {
            // The sender's text goes in last, so that a "%1" or "%2" within it stays as it is.
            text += QString(", %1 of them %2").arg(commonest.second).arg(shownText(commonest.first));
        }
    }
    return text;
}

// Told by the player who came nearest the bound, or went furthest beyond it, and how many
// went beyond.
CheckOutcome TrafficChecker::judgeEveryPlayer(const TrafficBound& bound) const {
    int most = 0;
    Measured mostMeasured;
    int beyond = 0;
    for (size_t i = 0; i < scenario_.players.size(); ++i) {
        const Measured measured = measure(bound, static_cast<int>(i));
        beyond += measured.amount > bound.atMost ? 1 : 0;
        // The first player is taken even with an amount of 0, and a tie keeps the earlier one.
        // With at most 10 and amounts of 8, 12 and 12, the second player is named and "2 of 3
        // players went beyond" is added.
        if (i == 0 || measured.amount > mostMeasured.amount) {
            most = static_cast<int>(i);
            mostMeasured = measured;
        }
    }
    CheckOutcome outcome{beyond == 0, expected(bound), "the most: " + found(bound, most, mostMeasured)};
    if (beyond > 0) {
        outcome.found += QString("; %1 of %2 players went beyond").arg(beyond).arg(scenario_.players.size());
    }
    return outcome;
}

std::vector<TrafficChecker::Verdict> TrafficChecker::judgeAll() const {
    std::vector<Verdict> verdicts;
    for (const TrafficBound& bound : scenario_.traffic) {
        verdicts.push_back(Verdict{toldAtMs(bound), subject(bound), judge(bound)});
    }
    return verdicts;
}

CheckOutcome TrafficChecker::judge(const TrafficBound& bound) const {
    if (bound.player == TrafficBound::kEveryPlayer) {
        return judgeEveryPlayer(bound);
    }
    const int sender = onServer(bound) ? TrafficMeter::kEveryone : bound.player;
    const Measured measured = measure(bound, sender);
    // The bound itself is still allowed: 10 measured against at most 10 passes.
    return {measured.amount <= bound.atMost, expected(bound), found(bound, sender, measured)};
}

}  // namespace sim
