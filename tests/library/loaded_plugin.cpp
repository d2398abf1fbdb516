/*
 * Stages one simulated client beside a private copy of the module; tests call start, drive the
 * library, then read what it asked through takeCalls.
 */
#include "loaded_plugin.h"

#include "player/client/sim_audio.h"

LoadedPlugin::LoadedPlugin(const std::string& tag)
    : audioSystem(sim::audio().createSystem()),
      lobby(client.addChannel({"Lobby"})),
      gameChannel(client.addChannel({"PvP_VYN", "RT"}, "7086")),
      library(sim::copyLibrary(VALDRA_MODULE_PATH, tag)) {
    client.addClient(1, lobby);
    client.playbackSystem = audioSystem;
    client.setPreprocessor("vad", "false");
}

LoadedPlugin::~LoadedPlugin() {
    if (library.loaded()) {
        // Runs in the body, while the client the module calls into still exists.
        library.shutdown();
    }
    sim::audio().reset();
}

void LoadedPlugin::start(int connectionStatus) {
    // Set before init, which already queries the connection status.
    client.setStatus(1, connectionStatus);
    library.setFunctionPointers(client.functions());
    library.init();
    library.registerPluginCommandID(kCommandId);
}

std::vector<std::string> LoadedPlugin::takeCalls() {
    std::vector<std::string> calls = client.calls();
    client.clearCalls();
    return calls;
}
