/*
 * Keeps one record per command in the order they come in and answers each question by going
 * through the records again. The private selected picks those of a sender and a span and sorts
 * them by time; totals, peaks, bins and repeats are built on its result, with amount turning a
 * command into the number asked for. Short texts are stored once and referred to by index, so
 * repeats are counted as integers.
 */
#include "common/traffic_meter.h"

#include <algorithm>
#include <cmath>

namespace sim {

void TrafficMeter::add(int sender, double atMs, const QString& text, int receivers) {
    int id = -1;
    if (text.size() <= kRepeatedTextLimit) {
        // emplace leaves an existing entry alone, so a known text keeps its first index. The index
        // offered for a new one is the place push_back fills next, which keeps textIds_ and texts_
        // in step.
        const auto known = textIds_.emplace(text, static_cast<int>(texts_.size()));
        if (known.second) {
            texts_.push_back(text);
        }
        id = known.first->second;
    }
    // The size recorded is that of the UTF-8 form, while the limit above counts the QString's
    // 16-bit units.
    commands_.push_back({sender, atMs, text.toUtf8().size(), receivers, id});
}

long long TrafficMeter::amount(const Command& command, TrafficQuantity quantity) {
    switch (quantity) {
        case TrafficQuantity::Commands:
            return 1;
        case TrafficQuantity::BytesSent:
            return command.bytes;
        case TrafficQuantity::Deliveries:
            return command.receivers;
        case TrafficQuantity::BytesDelivered:
            break;
    }
    return command.bytes * command.receivers;
}

// The players' messages come in each at its own pace, so the commands are sorted here.
std::vector<const TrafficMeter::Command*> TrafficMeter::selected(int sender, const TrafficSpan& span) const {
    // These point into commands_ and hold only until the next add, which may move the vector's
    // storage; the callers use them up before they return.
    std::vector<const Command*> chosen;
    for (const Command& command : commands_) {
        if ((sender == kEveryone || command.sender == sender) && span.holds(command.atMs)) {
            chosen.push_back(&command);
        }
    }
    // Commands of the same time stay in the order they were added.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const Command* a, const Command* b) { return a->atMs < b->atMs; });
    return chosen;
}

long long TrafficMeter::total(TrafficQuantity quantity, int sender, const TrafficSpan& span) const {
    long long sum = 0;
    for (const Command* command : selected(sender, span)) {
        sum += amount(*command, quantity);
    }
    return sum;
}

// A window that holds the most can be moved on until it starts at its first command, so only
// windows starting at a command need looking at.
TrafficPeak TrafficMeter::peak(TrafficQuantity quantity, int sender, const TrafficSpan& span) const {
    const std::vector<const Command*> chosen = selected(sender, span);
    TrafficPeak busiest;
    // inWindow is the sum over the commands from start up to, but not including, end. Both ends
    // only move forward, so each command is added once and taken off once. With commands at 0, 600
    // and 1100 ms, the window from 0 counts two, and the one from 600 drops the first and takes in
    // the third.
    long long inWindow = 0;
    size_t end = 0;
    for (size_t start = 0; start < chosen.size(); ++start) {
        while (end < chosen.size() && chosen[end]->atMs < chosen[start]->atMs + kWindowMs) {
            inWindow += amount(*chosen[end++], quantity);
        }
        // Only a larger amount replaces the peak, so among equal windows the earliest is reported.
        if (inWindow > busiest.amount) {
            busiest = {inWindow, chosen[start]->atMs};
        }
        inWindow -= amount(*chosen[start], quantity);
    }
    return busiest;
}

std::vector<long long> TrafficMeter::perSecond(TrafficQuantity quantity, int sender, int seconds) const {
    std::vector<long long> bins(static_cast<size_t>(std::max(seconds, 1)), 0);
    for (const Command* command : selected(sender, TrafficSpan())) {
        // A time before 0 is raised to 0 ahead of the cast, since a negative double has no size_t
        // value; it counts in the first second.
        const auto second = static_cast<size_t>(std::max(0.0, std::floor(command->atMs / kWindowMs)));
        bins[std::min(second, bins.size() - 1)] += amount(*command, quantity);
    }
    return bins;
}

std::pair<QString, int> TrafficMeter::commonest(int sender, const TrafficSpan& span) const {
    std::map<int, int> counts;
    for (const Command* command : selected(sender, span)) {
        if (command->text >= 0) {
            ++counts[command->text];
        }
    }
    std::pair<QString, int> most{QString(), 0};
    for (const auto& count : counts) {
        // The map runs in index order and only a higher count wins, so of two texts sent equally
        // often the one the meter met first is returned.
        if (count.second > 1 && count.second > most.second) {
            most = {texts_[static_cast<size_t>(count.first)], count.second};
        }
    }
    return most;
}

double TrafficMeter::lastMs() const {
    double last = 0;
    for (const Command& command : commands_) {
        last = std::max(last, command.atMs);
    }
    return last;
}

}  // namespace sim
