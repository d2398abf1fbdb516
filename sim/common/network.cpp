/*
 * Draws each delay by hashing the seed, the path, the two clients and the event's number rather
 * than by advancing a shared generator, so other traffic cannot shift it. deliveryMs numbers the
 * events of a route, adds the drawn delay to the send time and holds an event back where it would
 * overtake an earlier one.
 */
#include "common/network.h"

#include <algorithm>

namespace sim {

namespace {

uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

}  // namespace

Network::Network(const NetworkSetup& setup, uint64_t seed) : setup_(setup), seed_(seed) {}

const DelayRange& Network::range(NetworkPath path) const {
    switch (path) {
        case NetworkPath::Command:
            return setup_.command;
        case NetworkPath::Voice:
            return setup_.voice;
        case NetworkPath::Move:
            break;
    }
    return setup_.move;
}

double Network::delayMs(NetworkPath path, ClientId sender, ClientId receiver, uint64_t n) const {
    uint64_t x = mix(seed_);
    x = mix(x ^ static_cast<uint64_t>(path));
    // The shift keeps the direction apart: 1 to 2 gives 65538, 2 to 1 gives 131073.
    x = mix(x ^ (static_cast<uint64_t>(sender) << 16 | receiver));
    x = mix(x ^ n);
    // The upper 53 bits are as many as a double holds exactly, so the result stays below 1.
    const double unit = static_cast<double>(x >> 11) * (1.0 / 9007199254740992.0);  // [0, 1)
    const DelayRange& span = range(path);
    return span.minMs + (span.maxMs - span.minMs) * unit;
}

double Network::deliveryMs(NetworkPath path, ClientId sender, ClientId receiver, double sentMs) {
    const Route route{static_cast<int>(path), sender, receiver};
    const double drawn = sentMs + delayMs(path, sender, receiver, counts_[route]++);
    double& last = path == NetworkPath::Voice ? lastVoice_[route] : lastOrdered_[receiver];
    // An event sent at 0 with a delay of 40 arrives at 40; one sent at 10 with a delay of 5 draws
    // 15 and is held until 40 too.
    last = std::max(last, drawn);
    return last;
}

}  // namespace sim
