#pragma once
// What the players send through the voice server: every plugin command the server takes in,
// with its sender, its time, its size and the number of clients it goes out to. Answers the
// totals and the busiest second, over the session or a span of it, of one player or of all.

#include "common/traffic_quantity.h"

#include <QString>

#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace sim {

// A stretch of scenario time, its end not included.
struct TrafficSpan {
    double fromMs = 0;
    double untilMs = std::numeric_limits<double>::infinity();

    bool holds(double atMs) const { return atMs >= fromMs && atMs < untilMs; }
};

// The busiest window of one second: [fromMs, fromMs + 1 s).
struct TrafficPeak {
    long long amount = 0;
    double fromMs = 0;
};

class TrafficMeter {
public:
    static constexpr double kWindowMs = 1000;
    static constexpr int kEveryone = -1;  // as a sender: every player's commands together

    // A command the server took in at atMs (scenario time) and sent out to that many clients.
    void add(int sender, double atMs, const QString& text, int receivers);

    long long total(TrafficQuantity quantity, int sender, const TrafficSpan& span = TrafficSpan()) const;
    // Over every one-second window that starts at a command within the span: as many as any
    // window of one second holds, wherever it starts.
    TrafficPeak peak(TrafficQuantity quantity, int sender, const TrafficSpan& span = TrafficSpan()) const;
    // The amount in each whole second from 0, for that many seconds (at least one); a later
    // command counts in the last of them.
    std::vector<long long> perSecond(TrafficQuantity quantity, int sender, int seconds) const;
    // The text the sender sent most often within the span and how often; none when no text
    // came twice.
    std::pair<QString, int> commonest(int sender, const TrafficSpan& span = TrafficSpan()) const;
    // The time of the last command of anyone; 0 without any.
    double lastMs() const;

private:
    struct Command {
        int sender;
        double atMs;
        long long bytes;
        int receivers;
        int text;  // in texts_; -1: too long to keep
    };
    // Texts longer than this are never counted as repeats: the meter keeps no megabyte copies.
    static constexpr int kRepeatedTextLimit = 512;

    static long long amount(const Command& command, TrafficQuantity quantity);
    std::vector<const Command*> selected(int sender, const TrafficSpan& span) const;  // in time order

    std::vector<Command> commands_;
    std::vector<QString> texts_;
    std::map<QString, int> textIds_;
};

}  // namespace sim
