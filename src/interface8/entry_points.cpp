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
#include "readers/command_reader.h"
#include "readers/text_encoding.h"

#include <string>

namespace {

const char kSource[] = "ts3plugin";
const int kApiVersion = 8;

// Commands carry their sender's id in the text, which any client could forge: only a client
// that sits in our own channel may speak for itself.
bool sitsWithUs(ClientId sender, ClientId own) {
    ChannelId senderChannel = 0;
    ChannelId ownChannel = 0;
    return host::getChannelOfClient(sender, &senderChannel) == 0 && host::getChannelOfClient(own, &ownChannel) == 0 &&
           senderChannel == ownChannel;
}

void onPeerCommandText(uint64_t connection, std::string_view command) {
    if (!pluginAccepts(connection)) {
        return;
    }
    // This client's commands are Latin-1.
    std::string converted;
    const std::optional<readers::Command> split = readers::splitCommand(latin1AsUtf8(command, &converted));
    if (!split) {
        return;
    }
    const ClientId own = ownClientId(kSource);
    if (split->sender == own || !sitsWithUs(split->sender, own)) {
        return;
    }
    activePlugin()->onPeerCommand(split->sender, split->payload);
}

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
    hostFunctions = functions;
}

// The client's main thread: init first of all the events, shutdown last. Both wait for their
// work, which runs at once there, so that it is done when they return (host/main_thread.h says
// why the wait cannot deadlock).
int ts3plugin_init() {
    guarded(services::startServices);
    runOnMainThread(
        [] {
            loadChannelSettings(services::userConfigFolder());
            currentConnection = hostFunctions.hostCurrentConnection ? hostFunctions.hostCurrentConnection() : 0;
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
    deliverConnectionChange(connection, [](ConnectionId changed) { currentConnection = changed; });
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
    runOnMainThreadWithText(command, [connection](std::string_view text) { onPeerCommandText(connection, text); });
}

}  // extern "C"
