#pragma once
// The texts the benchmarks feed to the plugin and to its floors: game records, peer
// commands, and the largest bad inputs. Every event alternates between two variants whose
// positions differ, so that each one re-places the peers and sends a new broadcast.

#include "host_functions.h"

#include <string>
#include <vector>

namespace bench {

constexpr int kShortFrequency = 45;
constexpr int kLongFrequency = 32;
constexpr int kLongRange = 10000;
constexpr int kVoiceLevel = 5;  // ours and every peer's: heard within about 700 units

// The world an event meets: the same for the plugin and for its floor.
struct WorldSetup {
    int positionalPeers = 0;   // talking peers placed in 3D
    int radioPeers = 0;        // peers transmitting on the long-range radio's frequency; every fourth out of reach
    int ownTransmitState = 0;  // 2: the local player keys the long-range radio
};

// The commands that make the setup's peers known, one per peer, peerId(0) first.
std::vector<std::string> setupCommands(const WorldSetup& setup);

// The local player near (100, 200, 10), heading 45, radios on 45 and 32.
std::string listenerRecord(int variant, int transmitState = 0);

ClientId peerId(int index);
// "<id>:KX::position{x;y;z;5}" and then extra; a peer far away is beyond either radio's reach.
std::string peerCommand(int index, int variant, const std::string& extra = std::string(), bool farAway = false);
std::string startTransmitOnLongRadio();    // "|KX::startTransmit{32,10000}"
std::string frequencyReportOnLongRadio();  // "|KX::freq{32,10000}"

// About `bytes` of near-miss records (each fails on its last field) and then the record.
std::string clipboardAround(size_t bytes, const std::string& record);
// A command of `messages` messages: near misses of every kind, the valid position last.
std::string commandOfMessages(int index, int messages, int variant);

}  // namespace bench
