// A voice client on Windows, as far as the X side's clipboard goes: loads the module, waits
// for the game's first record, which another program writes on the X display, and tells what
// the module did with it. Run under Wine with that display.
//   x_clipboard_host MODULE.dll CONFIG_FOLDER
// Prints "ready" once the module runs, then "moved" and the commands it sent, and exits 0
// when it moved into the game's channel within 30 seconds.

#include "api26/plugin_exports.h"
#include "sim_client.h"

#include <windows.h>

#include <chrono>
#include <cstdio>

namespace {

template <typename Function>
Function entryPoint(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Serves the module's window until the condition holds or the time is up.
template <typename Condition>
bool pumpUntil(Condition done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: x_clipboard_host MODULE.dll CONFIG_FOLDER\n");
        return 2;
    }
    const HMODULE module = LoadLibraryA(argv[1]);
    if (module == nullptr) {
        std::printf("LoadLibrary error: %lu\n", GetLastError());
        return 1;
    }
    const auto setFunctionPointers =
        entryPoint<valdra26::SetFunctionPointersFn>(module, "ts3plugin_setFunctionPointers");
    const auto init = entryPoint<valdra26::InitFn>(module, "ts3plugin_init");
    const auto registerPluginId = entryPoint<valdra26::RegisterPluginIdFn>(module, "ts3plugin_registerPluginID");
    const auto shutdown = entryPoint<valdra26::ShutdownFn>(module, "ts3plugin_shutdown");
    if (!setFunctionPointers || !init || !registerPluginId || !shutdown) {
        std::printf("entry points missing\n");
        return 1;
    }

    sim::SimClient client;
    client.configPath = argv[2];
    client.setStatus(1, 4);
    const ChannelId lobby = client.addChannel({"Lobby"});
    const ChannelId game = client.addChannel({"PvP_VYN", "RT"}, "7086");
    client.addClient(1, lobby);
    client.setPreprocessor("vad", "false");
    setFunctionPointers(client.functions26());
    init();
    registerPluginId("valdra-plugin-id");
    std::printf("ready\n");
    std::fflush(stdout);

    const bool moved =
        pumpUntil([&] { return client.channelOf(1) == game && !client.sent().empty(); }, std::chrono::seconds(30));
    if (moved) {
        std::printf("moved\n");
        for (const sim::SentCommand& command : client.sent()) {
            std::printf("sent %s\n", command.text.c_str());
        }
    } else {
        std::printf("no move: in channel %llu, %zu commands sent\n",
                    static_cast<unsigned long long>(client.channelOf(1)), client.sent().size());
    }
    shutdown();
    FreeLibrary(module);
    std::fflush(stdout);
    return moved && client.faults().empty() ? 0 : 1;
}
