/*
 * Drives an interface-26 module through the library that LibraryHost holds. Events and commands go
 * straight to that library, while info panel and menu calls pass through a ClientPanel26 built
 * over the same one. start() hands over the client's functions and the command id.
 */
#include "player/plugin26_host.h"

#include "player/client/client_panel26.h"
#include "player/client/plugin_library26.h"

namespace sim {

std::unique_ptr<LoadedPlugin> Plugin26Host::open(const std::string& path, std::string* error) {
    return openAs<Plugin26Host>(path, error);
}

// The argument has been moved into the base by the time the panel is built, so the panel takes the
// library from this->library(); the bare name would mean the moved-from parameter.
Plugin26Host::Plugin26Host(std::unique_ptr<PluginLibrary26> library)
    : LibraryHost(std::move(library)), panel_(std::make_unique<ClientPanel26>(this->library())) {}

Plugin26Host::~Plugin26Host() = default;

void Plugin26Host::start(SimClient& client, const std::string& commandId) {
    // The functions go in before init(), so that the module can already call the client from
    // there.
    library().setFunctionPointers(client.functions26());
    library().init();
    library().registerPluginID(commandId.c_str());
}

PluginLibrary26* Plugin26Host::audio26() {
    return &library();
}

// The current client creates no voice channel for plugins.
void Plugin26Host::voiceChannelCreated(ConnectionId, ClientId, FMOD::Channel*) {}

// The client names the command's sender as the server told it.
void Plugin26Host::command(ConnectionId connection, const std::string& pluginName, const std::string& text,
                           ClientId invoker) {
    // Both texts are made from the id alone: invoker 21 becomes "client 21" with the uid "uid21=".
    const std::string invokerName = "client " + std::to_string(invoker);
    const std::string invokerUid = "uid" + std::to_string(invoker) + "=";
    library().onPluginCommandEvent(connection, pluginName.c_str(), text.c_str(), invoker, invokerName.c_str(),
                                   invokerUid.c_str());
}

std::optional<std::string> Plugin26Host::infoData(ConnectionId connection, uint64_t id, int type) {
    return panel_->infoData(connection, id, type);
}

std::vector<MenuEntry> Plugin26Host::initMenus(std::string* icon) {
    return panel_->initMenus(icon);
}

PanelLedger Plugin26Host::panelLedger() {
    return panel_->ledger();
}

void Plugin26Host::menuItem(ConnectionId connection, int type, int id, uint64_t selected) {
    panel_->chooseMenuItem(connection, type, id, selected);
}

}  // namespace sim
