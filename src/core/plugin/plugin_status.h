#pragma once
// What the plugin knows now, as the client's info panel shows it: a read-only picture of the
// controller, the local player, its radios and the settings, taken on the main thread. Plain
// data, so that the texts made of it are tested without a client. The controller tells a
// watcher of every event that may change it.

#include "host/voice_types.h"
#include "radio/radio_output.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct RadioStatus {
    static constexpr size_t kMaxNamed = 6;  // the peers named; the rest are counted

    int frequency = 0;
    RadioOutput output;
    bool transmitting = false;
    std::vector<ClientId> heard;  // those heard on it now, lowest id first, at most kMaxNamed
    size_t heardCount = 0;        // all of them
};

enum class RecordState {
    NotConnected,  // no controller: the client has no established connection
    NoneYet,       // connected, no record since
    Flowing,       // the game runs
    GoneIdle,      // records came, and stopped
};

enum class ChannelState {
    NoGame,         // no move is tried while the game does not run
    NoSuchChannel,  // the server has no channel of that path
    MoveRefused,    // the client refused the move (moveError says why)
    NotInIt,        // asked for, and not there (yet)
    InIt,
};

struct OwnStatus {
    std::string version;
    RecordState records = RecordState::NotConnected;
    int secondsSinceRecord = 0;  // while Flowing
    std::string channelPath;     // "/"-separated, as set now
    ChannelState channel = ChannelState::NoGame;
    unsigned int moveError = 0;  // the client's code, while MoveRefused
    bool inGame = false;         // the radios below hold only then
    RadioStatus shortRange;
    RadioStatus longRange;
    std::string settingsFile;  // as the log shows its path; "" when none was found
    std::string lastWarning;   // the settings' last warning; "" for none
};

enum class PeerHearing { InThreeD, MutedByDistance, OverShortRange, OverLongRange };

struct PeerStatus {
    float distance = 0;
    PeerHearing hearing = PeerHearing::InThreeD;
};

// The own client's state now. Asks the client which channel the user is in.
OwnStatus ownStatus();
// What the plugin knows of another client of the current connection; nothing for one it
// does not know (no game, or no position from that client yet).
std::optional<PeerStatus> peerStatus(ClientId peer);

// One watcher at a time (null: none), told on the main thread, after each event that may
// have changed what ownStatus() gives. It must do little: it comes with every record.
using StatusWatcher = void (*)();
void watchStatus(StatusWatcher watcher);
void statusMayHaveChanged();
