#include "api8/plugin_exports.h"

#include "api8_host.h"
#include "host/host.h"
#include "host/main_thread.h"
#include "listener/channel_settings.h"
#include "platform_services.h"
#include "plugin/client_events.h"
#include "plugin/plugin.h"
#include "plugin/plugin_info.h"
#include "plugin/plugin_instance.h"

#include <string>

namespace {

const int kApiVersion = 8;

}  // namespace

extern "C" {

// Any thread, any time, before init too: constant texts and numbers.
const char* ts3plugin_name() {
    return plugin_info::kName;
}

const char* ts3plugin_version() {
    return plugin_info::kVersion;
}

int ts3plugin_apiVersion() {
    return kApiVersion;
}

const char* ts3plugin_author() {
    return plugin_info::kAuthor;
}

const char* ts3plugin_description() {
    return plugin_info::kDescription;
}

// The client's main thread, once, before init.
void ts3plugin_setFunctionPointers(const HostFunctions functions) {
    api8::hostFunctions = functions;
}

// The client's main thread: init first of all the events, shutdown last. Both wait for their
// work, which runs at once there, so that it is done when they return (host/main_thread.h says
// why the wait cannot deadlock).
int ts3plugin_init() {
    guarded(services::startServices);
    runOnMainThread(
        [] {
            loadChannelSettings(services::userConfigFolder());
            host::currentConnection =
                api8::hostFunctions.hostCurrentConnection ? api8::hostFunctions.hostCurrentConnection() : 0;
            restartPlugin();
        },
        true);
    return 0;
}

void ts3plugin_shutdown() {
    runOnMainThread(
        [] {
            destroyPlugin();
            releasePluginCommandId();
        },
        true);
    guarded(services::stopServices);
}

// The client's main thread as it calls them; a call from another thread is handed over there.
void ts3plugin_currentServerConnectionChanged(uint64_t connection) {
    deliverConnectionChange(connection, [](ConnectionId changed) { host::currentConnection = changed; });
}

void ts3plugin_registerPluginCommandID(const char* commandId) {
    deliverCommandId(commandId);
}

// Any thread: the client's network and audio threads raise these. Each hands its work to the
// main thread without waiting (where the caller is the main thread, it runs there and then),
// the command with a copy of its text.
void ts3plugin_onConnectStatusChangeEvent(uint64_t /*connection*/, int status, unsigned int /*error*/) {
    deliverConnectStatus(status);
}

void ts3plugin_onTalkStatusChangeEvent(uint64_t connection, int status, int /*whisper*/, uint16_t client) {
    deliverTalkStatus(connection, status, client);
}

void ts3plugin_onFMODChannelCreatedEvent(uint64_t connection, uint16_t client, FMOD::Channel* channel) {
    runOnMainThread([=] {
        if (pluginAccepts(connection)) {
            activePlugin()->onVoiceChannelCreated(client, channel);
        }
    });
}

void ts3plugin_onPluginCommandEvent(uint64_t connection, const char* /*pluginName*/, const char* command) {
    // This client's commands are Latin-1, and it does not name their sender.
    deliverPeerCommand(connection, command, CommandEncoding::Latin1, std::nullopt);
}

}  // extern "C"
