#pragma once
// The shipped module loaded as the voice client loads it (dlopen, entry points by name),
// next to one simulated client: connection 1, own client 1 in "Lobby", and the game's
// channel PvP_VYN/RT with password 7086.

#include "player/client/plugin_library.h"
#include "player/client/sim_client.h"

#include <string>
#include <vector>

class LoadedPlugin {
public:
    static constexpr const char* kCommandId = "cmd-17";

    // Loads a fresh copy of the module, so that every test starts from the globals at load.
    explicit LoadedPlugin(const std::string& tag);
    ~LoadedPlugin();  // shuts the plugin down (a second shutdown is harmless) and unloads it
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    // What the voice client does once the module is loaded: the table, init, the command id.
    void start(int connectionStatus);
    std::vector<std::string> takeCalls();

    sim::SimClient client;
    FMOD::System* audioSystem;
    ChannelId lobby;
    ChannelId gameChannel;
    sim::PluginLibrary library;
};
