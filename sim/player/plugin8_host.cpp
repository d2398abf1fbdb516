/*
 * Passes the client's events on to an interface-8 module, whose command event has no place for the
 * sender, so the invoker is dropped.
 */
#include "player/plugin8_host.h"

#include "player/client/plugin_library.h"

namespace sim {

std::unique_ptr<LoadedPlugin> Plugin8Host::open(const std::string& path, std::string* error) {
    return openAs<Plugin8Host>(path, error);
}

void Plugin8Host::start(SimClient& client, const std::string& commandId) {
    // The module gets the client's functions before init(), which may already call them, and its
    // command id last.
    library().setFunctionPointers(client.functions());
    library().init();
    library().registerPluginCommandID(commandId.c_str());
}

void Plugin8Host::voiceChannelCreated(ConnectionId connection, ClientId client, FMOD::Channel* channel) {
    library().onFMODChannelCreatedEvent(connection, client, channel);
}

void Plugin8Host::command(ConnectionId connection, const std::string& pluginName, const std::string& text,
                          ClientId /*invoker*/) {
    library().onPluginCommandEvent(connection, pluginName.c_str(), text.c_str());
}

}  // namespace sim
