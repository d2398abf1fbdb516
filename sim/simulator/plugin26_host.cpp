/*
 * Adapts an interface-26 module to the common LoadedPlugin interface, mostly by passing each call
 * to the library with strings and flags turned into C arguments. open() is the way in: it yields a
 * host only for a library that loaded. start() must come before the events, as it gives the module
 * its function table and command id.
 */
#include "plugin26_host.h"

#include "plugin_library26.h"

namespace sim {

std::unique_ptr<LoadedPlugin> Plugin26Host::open(const std::string& path, std::string* error) {
    auto library = std::make_unique<PluginLibrary26>(path);
    if (!library->loaded()) {
        *error = library->error();
        // The caller gets null and the reason in *error, which therefore must not be a null
        // pointer.
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it and new is used here.
    return std::unique_ptr<LoadedPlugin>(new Plugin26Host(std::move(library)));
}

Plugin26Host::Plugin26Host(std::unique_ptr<PluginLibrary26> library) : library_(std::move(library)) {}

// Defined here, where PluginLibrary26 is a complete type, as the unique_ptr needs for deleting it.
// It does not call shutdown() itself.
Plugin26Host::~Plugin26Host() = default;

int Plugin26Host::api() const {
    return library_->apiVersion();
}

std::string Plugin26Host::name() const {
    return library_->name();
}

std::string Plugin26Host::version() const {
    return library_->version();
}

void Plugin26Host::start(SimClient& client, const std::string& commandId) {
    // The function table goes in before init(), so that the module can already call the client
    // from there.
    library_->setFunctionPointers(client.functions26());
    library_->init();
    library_->registerPluginID(commandId.c_str());
}

void Plugin26Host::shutdown() {
    library_->shutdown();
}

void Plugin26Host::connectStatus(ConnectionId connection, int status) {
    library_->onConnectStatusChangeEvent(connection, status, 0);
}

void Plugin26Host::talkStatus(ConnectionId connection, bool talking, ClientId client) {
    library_->onTalkStatusChangeEvent(connection, talking ? 1 : 0, 0, client);
}

// The current client creates no voice channel for plugins.
void Plugin26Host::voiceChannelCreated(ConnectionId, ClientId, FMOD::Channel*) {}

// The client names the command's sender as the server told it.
void Plugin26Host::command(ConnectionId connection, const std::string& pluginName, const std::string& text,
                           ClientId invoker) {
    // Both texts are made from the id alone: invoker 7 becomes "client 7" and "uid7=". They live
    // only until this call returns.
    const std::string invokerName = "client " + std::to_string(invoker);
    const std::string invokerUid = "uid" + std::to_string(invoker) + "=";
    library_->onPluginCommandEvent(connection, pluginName.c_str(), text.c_str(), invoker, invokerName.c_str(),
                                   invokerUid.c_str());
}

}  // namespace sim
