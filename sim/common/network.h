#pragma once
// How long the simulated voice server takes to bring an event to each client. Plugin
// commands, voices (talk status and the voice channel) and channel moves each take a delay
// drawn from their own range. The server sends commands and moves to a client over one
// ordered connection, so they reach it in the order sent; a voice travels apart from them and
// keeps its own order per speaker and listener.

#include "host/voice_types.h"

#include <cstdint>
#include <map>
#include <tuple>

namespace sim {

struct DelayRange {
    double minMs = 0;
    double maxMs = 0;
};

struct NetworkSetup {
    // Wide enough that a voice may reach a listener before the command that announced it.
    DelayRange command{5, 40};
    DelayRange voice{20, 60};
    DelayRange move{10, 30};
};

enum class NetworkPath { Command, Voice, Move };

class Network {
public:
    Network(const NetworkSetup& setup, uint64_t seed);

    uint64_t seed() const { return seed_; }
    const NetworkSetup& setup() const { return setup_; }

    // When an event the server sends at sentMs reaches the receiver. The n-th event on one
    // path between the same two clients draws the same delay under the same seed, however
    // the events of other clients fall in between.
    double deliveryMs(NetworkPath path, ClientId sender, ClientId receiver, double sentMs);

    // The delay drawn for the n-th event (from 0) of that path between the two clients.
    double delayMs(NetworkPath path, ClientId sender, ClientId receiver, uint64_t n) const;

private:
    using Route = std::tuple<int, ClientId, ClientId>;

    const DelayRange& range(NetworkPath path) const;

    NetworkSetup setup_;
    uint64_t seed_;
    std::map<Route, uint64_t> counts_;
    std::map<Route, double> lastVoice_;       // per speaker and listener
    std::map<ClientId, double> lastOrdered_;  // commands and moves, per receiver
};

}  // namespace sim
