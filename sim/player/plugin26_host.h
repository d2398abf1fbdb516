/*
 * Adapts the client's plugin calls to an interface-26 module, with LibraryHost keeping the library
 * and a ClientPanel26 answering for the panel and menus.
 */
#pragma once
// An interface-26 module held by a current voice client.

#include "player/library_host.h"

namespace sim {

class ClientPanel26;
class PluginLibrary26;

class Plugin26Host : public LibraryHost<PluginLibrary26> {
public:
    static std::unique_ptr<LoadedPlugin> open(const std::string& path, std::string* error);
    explicit Plugin26Host(std::unique_ptr<PluginLibrary26> library);
    // Defined in the source file, where ClientPanel26 is complete, as unique_ptr needs the full
    // type to delete it.
    ~Plugin26Host() override;

    void start(SimClient& client, const std::string& commandId) override;
    void voiceChannelCreated(ConnectionId connection, ClientId client, FMOD::Channel* channel) override;
    void command(ConnectionId connection, const std::string& pluginName, const std::string& text,
                 ClientId invoker) override;
    PluginLibrary26* audio26() override;
    std::optional<std::string> infoData(ConnectionId connection, uint64_t id, int type) override;
    std::vector<MenuEntry> initMenus(std::string* icon) override;
    void menuItem(ConnectionId connection, int type, int id, uint64_t selected) override;
    PanelLedger panelLedger() override;

private:
    // Works on the base's library; being a derived member, it is destroyed before the base.
    std::unique_ptr<ClientPanel26> panel_;
};

}  // namespace sim
