/*
 * Adapts an interface-8 module to the common LoadedPlugin interface, passing each call to the
 * library in the form that interface takes. open() gives a host only for a library that loaded,
 * and start() has to run before any event is delivered. Voice channels are passed on to the module
 * here, and commands reach it without their sender.
 */
#include "plugin8_host.h"

#include "plugin_library.h"

namespace sim {

std::unique_ptr<LoadedPlugin> Plugin8Host::open(const std::string& path, std::string* error) {
    auto library = std::make_unique<PluginLibrary>(path);
    if (!library->loaded()) {
        *error = library->error();
        // On failure the result is null and *error, which must point to a string, holds the
        // reason.
        return nullptr;
    }
    return std::unique_ptr<LoadedPlugin>(new Plugin8Host(std::move(library)));
}

Plugin8Host::Plugin8Host(std::unique_ptr<PluginLibrary> library) : library_(std::move(library)) {}

// Must stay in this file, because deleting the library needs the full PluginLibrary type, which
// the header only forward-declares.
Plugin8Host::~Plugin8Host() = default;

int Plugin8Host::api() const {
    return library_->apiVersion();
}

std::string Plugin8Host::name() const {
    return library_->name();
}

std::string Plugin8Host::version() const {
    return library_->version();
}

void Plugin8Host::start(SimClient& client, const std::string& commandId) {
    // Set before init(), which may already need the client's functions.
    library_->setFunctionPointers(client.functions());
    library_->init();
    library_->registerPluginCommandID(commandId.c_str());
}

void Plugin8Host::shutdown() {
    library_->shutdown();
}

void Plugin8Host::connectStatus(ConnectionId connection, int status) {
    library_->onConnectStatusChangeEvent(connection, status, 0);
}

void Plugin8Host::talkStatus(ConnectionId connection, bool talking, ClientId client) {
    library_->onTalkStatusChangeEvent(connection, talking ? 1 : 0, 0, client);
}

void Plugin8Host::voiceChannelCreated(ConnectionId connection, ClientId client, FMOD::Channel* channel) {
    library_->onFMODChannelCreatedEvent(connection, client, channel);
}

void Plugin8Host::command(ConnectionId connection, const std::string& pluginName, const std::string& text,
                          ClientId /*invoker*/) {
    // The event of this interface has no parameter for the sender, so the invoker is dropped.
    library_->onPluginCommandEvent(connection, pluginName.c_str(), text.c_str());
}

}  // namespace sim
