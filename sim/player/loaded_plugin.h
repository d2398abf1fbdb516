#pragma once
// The built module as one voice client holds it, whichever plugin interface it speaks
// (8: early 3.0 clients, 26: current ones): loaded with that interface's loader, handed that
// interface's table, and its entry points called in the client's order. The two interfaces
// declare the same entry points differently, so each lives in a source file of its own.

#include "player/client/panel_ledger.h"
#include "player/client/sim_client.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class PluginLibrary26;

class LoadedPlugin {
public:
    virtual ~LoadedPlugin() = default;

    // Loads the file with the loader of the interface it declares; null with *error set when
    // it cannot be loaded or speaks neither interface.
    static std::unique_ptr<LoadedPlugin> open(const std::string& path, std::string* error);

    virtual int api() const = 0;
    virtual std::string name() const = 0;
    virtual std::string version() const = 0;
    // setFunctionPointers, init and the registration of the plugin's command id.
    virtual void start(SimClient& client, const std::string& commandId) = 0;
    virtual void shutdown() = 0;
    virtual void connectStatus(ConnectionId connection, int status) = 0;
    virtual void talkStatus(ConnectionId connection, bool talking, ClientId client) = 0;
    // Interface 8 learns of a new voice channel; interface 26 has none.
    virtual void voiceChannelCreated(ConnectionId connection, ClientId client, FMOD::Channel* channel) = 0;
    // Interface 26 names the command's true sender; interface 8 gives the text only.
    virtual void command(ConnectionId connection, const std::string& pluginName, const std::string& text,
                         ClientId invoker) = 0;
    // The interface-26 module, for the client's audio thread; null for interface 8.
    virtual PluginLibrary26* audio26() { return nullptr; }

    using VoiceEdit = std::function<void(uint64_t, uint16_t, short*, int, int)>;
    using MixEdit = std::function<void(uint64_t, short*, int, int, const unsigned int*, unsigned int*)>;
    struct VoiceCallbacks {
        VoiceEdit voice;
        MixEdit mix;
    };
    // The module's voice callbacks, for the client's audio thread; empty for interface 8.
    virtual VoiceCallbacks voiceCallbacks();
    // The game wrote a record: true when the module's own clipboard took it (a Windows module
    // reads the Windows clipboard of its bridge), false when the client's clipboard is to.
    virtual bool writeRecord(const std::string&) { return false; }
    // Called on the main thread after the module acted outside any entry point (its timer,
    // its clipboard listener), where the client does not otherwise look.
    virtual void setActivityHook(std::function<void()>) {}

    // ---- the client's info panel and Plugins menu (interface 26; interface 8 has neither)
    // The item's text; nothing when the module shows nothing. Every block the module hands out
    // goes back to its own freeMemory.
    virtual std::optional<std::string> infoData(ConnectionId, uint64_t, int) { return std::nullopt; }
    // The module's menus, read as the client reads them once after init.
    virtual std::vector<MenuEntry> initMenus(std::string* icon) {
        icon->clear();
        return {};
    }
    virtual void menuItem(ConnectionId, int, int, uint64_t) {}
    // What the module handed out and what went back to it.
    virtual PanelLedger panelLedger() { return PanelLedger{}; }
};

}  // namespace sim
