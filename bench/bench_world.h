#pragma once
// The plugin started in a voice client that does nothing (the null host), driven through
// its real entry points: records through the application clipboard and the Plugin's
// clipboard slot, commands through ts3plugin_onPluginCommandEvent.

#include "host_functions.h"

#include <QString>

#include <string>

class Self;

namespace bench {

// The null host's table, except that the connection lists the own client and the first
// `listedPeers` peers (peerId(0), ...): the idle timeout sets every listed client's voice back.
HostFunctions benchHostTable();
void setListedPeers(int count);

struct WorldSetup {
    int positionalPeers = 0;   // talking peers placed in 3D
    int radioPeers = 0;        // peers transmitting on the long-range radio's frequency; every fourth out of reach
    int ownTransmitState = 0;  // 2: the local player keys the long-range radio
};

class BenchWorld {
public:
    static BenchWorld& instance();

    // A fresh local player (the plugin goes idle and the first record starts it again),
    // talking, with the peers of the setup known.
    void reset(const WorldSetup& setup);

    // Puts text on the clipboard without waking the plugin; applyClipboard() then runs the
    // plugin's clipboard slot on it, as the clipboard's change signal would.
    void writeClipboard(const QString& text);
    void applyClipboard();
    void receive(const std::string& command);
    void receive(const char* command);
    void talkStatus(ClientId client, bool talks);
    void voiceChannelCreated(ClientId client, FMOD::Channel* channel);
    // What the idle timer's timeout runs.
    void goIdle();

    // The local player, for the operations that no entry point reaches alone.
    Self& self();

private:
    BenchWorld();
};

}  // namespace bench
