#include "plugin/client_events.h"

#include "host/host.h"
#include "host/main_thread.h"
#include "plugin/plugin.h"
#include "plugin/plugin_instance.h"
#include "readers/command_reader.h"
#include "readers/text_encoding.h"

#include <string>

namespace {

const char kSource[] = "ts3plugin";  // a peer command's checks log as its entry point's

// Commands carry their sender's id in the text, which any client could forge: only a client
// that sits in our own channel may speak for itself.
bool sitsWithUs(ClientId sender, ClientId own) {
    ChannelId senderChannel = 0;
    ChannelId ownChannel = 0;
    return host::getChannelOfClient(sender, &senderChannel) == 0 && host::getChannelOfClient(own, &ownChannel) == 0 &&
           senderChannel == ownChannel;
}

void acceptPeerCommand(ConnectionId connection, std::string_view command, CommandEncoding encoding,
                       std::optional<ClientId> invoker) {
    if (!pluginAccepts(connection)) {
        return;
    }
    std::string converted;
    const std::string_view text = encoding == CommandEncoding::Latin1 ? latin1AsUtf8(command, &converted) : command;
    const std::optional<readers::Command> split = readers::splitCommand(text);
    if (!split) {
        return;
    }
    if (invoker && split->sender != *invoker) {
        return;  // it speaks for another client than the one that sent it
    }
    const ClientId own = ownClientId(kSource);
    if (split->sender == own) {
        return;  // our own broadcast, back from the server
    }
    if (!invoker && !sitsWithUs(split->sender, own)) {
        return;
    }
    activePlugin()->onPeerCommand(split->sender, split->payload);
}

}  // namespace

void deliverCommandId(const char* id) {
    if (id == nullptr) {
        runOnMainThread([] { setPluginCommandId(nullptr); });
        return;
    }
    runOnMainThreadWithText(id, [](std::string_view text) { setPluginCommandId(std::string(text).c_str()); });
}

void deliverConnectStatus(int status) {
    runOnMainThread([status] {
        if (status == kEstablished) {
            ensurePlugin();
        } else if (status == kDisconnected) {
            destroyPlugin();
        }
    });
}

// Not talking, and talking while the input is off, both end a spurt.
void deliverTalkStatus(ConnectionId connection, int status, ClientId client) {
    runOnMainThread([=] {
        if (!pluginAccepts(connection)) {
            return;
        }
        if (status == kTalking) {
            activePlugin()->onTalkStarted(client);
        } else {
            activePlugin()->onTalkStopped(client);
        }
    });
}

void deliverConnectionChange(ConnectionId connection, void (*use)(ConnectionId)) {
    runOnMainThread([connection, use] { use(connection); });
}

void deliverPeerCommand(ConnectionId connection, const char* command, CommandEncoding encoding,
                        std::optional<ClientId> invoker) {
    runOnMainThreadWithText(command, [connection, encoding, invoker](std::string_view text) {
        acceptPeerCommand(connection, text, encoding, invoker);
    });
}
