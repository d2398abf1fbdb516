// A voice client on Windows, as far as the X side's clipboard goes: loads the module, waits
// for the game's first record, which another program writes on the X display, and tells what
// the module did with it. Run under Wine with that display.
//   x_clipboard_host MODULE.dll CONFIG_FOLDER
// Prints "ready" once the module runs, then "moved" and the commands it sent, and exits 0
// when it moved into the game's channel within 30 seconds.

#include "player/client/plugin_library26.h"
#include "player/client/sim_client.h"
#include "player/windows/message_pump.h"

#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: x_clipboard_host MODULE.dll CONFIG_FOLDER\n");
        return 2;
    }
    sim::PluginLibrary26 module(argv[1]);
    if (!module.loaded()) {
        std::printf("%s\n", module.error().c_str());
        return 1;
    }

    sim::SimClient client;
    client.configPath = argv[2];
    client.setStatus(1, 4);
    const ChannelId lobby = client.addChannel({"Lobby"});
    const ChannelId game = client.addChannel({"PvP_VYN", "RT"}, "7086");
    client.addClient(1, lobby);
    client.setPreprocessor("vad", "false");
    module.setFunctionPointers(client.functions26());
    module.init();
    module.registerPluginID("valdra-plugin-id");
    std::printf("ready\n");
    std::fflush(stdout);

    const bool moved =
        message_pump::until([&] { return client.channelOf(1) == game && !client.sent().empty(); }, 30000);
    if (moved) {
        std::printf("moved\n");
        for (const sim::SentCommand& command : client.sent()) {
            std::printf("sent %s\n", command.text.c_str());
        }
    } else {
        std::printf("no move: in channel %llu, %zu commands sent\n",
                    static_cast<unsigned long long>(client.channelOf(1)), client.sent().size());
    }
    module.shutdown();
    std::fflush(stdout);
    return moved && client.faults().empty() ? 0 : 1;
}
