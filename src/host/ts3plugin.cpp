/*
 * Exports the C entry points the client calls and routes its events to one controller.
 * ts3plugin_setFunctionPointers fills the table the others call through, so it has to come before
 * ts3plugin_init, which takes the current connection and creates the controller if that is
 * established. A later connect event creates one when none runs; a disconnect or the shutdown
 * deletes it. Talk, voice channel and command events reach it only when they belong to the current
 * connection.
 */
#include "plugin_exports.h"

#include "gamelink/plugin.h"
#include "host/host.h"
#include "host/plugin_instance.h"
#include "messaging/peer_messages.h"

#include <QByteArray>
#include <QString>

namespace {

const char kSource[] = "ts3plugin";
const int kApiVersion = 8;

Plugin* thePlugin = nullptr;
// Backs the pointer ts3plugin_version returns, so the text has to outlive that call.
QByteArray versionText;

// Nothing thrown inside may reach the voice client.
template <typename Work>
void guarded(Work work) noexcept {
    // The catch has to take everything: an exception leaving a noexcept function ends the process
    // through std::terminate.
    try {
        work();
    } catch (...) {
    }
}

void destroyPlugin() {
    delete thePlugin;
    thePlugin = nullptr;
}

// Events of other connections, and events while disconnected, are none of ours.
bool accepts(uint64_t connection) {
    // Callers use thePlugin without another check once this answers true.
    return thePlugin != nullptr && connection == currentConnection;
}

ClientId ownClientId(uint64_t connection) {
    ClientId own = 0;
    checkHost(hostFunctions.hostOwnClientId(connection, &own), kSource);
    return own;
}

// Commands carry their sender's id in the text, which any client could forge: only a client
// that sits in our own channel may speak for itself.
bool sitsWithUs(uint64_t connection, ClientId sender, ClientId own) {
    ChannelId senderChannel = 0;
    ChannelId ownChannel = 0;
    // Both lookups must succeed before the channels are compared; two failed ones could otherwise
    // pass as 0 == 0.
    return hostFunctions.hostChannelOfClient(connection, sender, &senderChannel) == 0 &&
           hostFunctions.hostChannelOfClient(connection, own, &ownChannel) == 0 && senderChannel == ownChannel;
}

}  // namespace

Plugin* activePlugin() {
    return thePlugin;
}

extern "C" {

const char* ts3plugin_name() {
    return "Valdra radio TS plugin";
}

const char* ts3plugin_version() {
    guarded([] { versionText = QString("0.9.9 (%1 %2)").arg(__DATE__, __TIME__).append(" no MD").toLatin1(); });
    return versionText.constData();
}

int ts3plugin_apiVersion() {
    return kApiVersion;
}

const char* ts3plugin_author() {
    return "The Valdra radio developers";
}

const char* ts3plugin_description() {
    return "Valdra radio";
}

void ts3plugin_setFunctionPointers(const HostFunctions functions) {
    hostFunctions = functions;
}

int ts3plugin_init() {
    guarded([] {
        destroyPlugin();  // a second initialisation must not leak the first controller, nor its session
        // This call comes before the check of the whole table, so its pointer is tested on its
        // own.
        currentConnection = hostFunctions.hostCurrentConnection ? hostFunctions.hostCurrentConnection() : 0;
        if (currentConnection == 0 || !hostTableComplete()) {
            return;
        }
        int status = 0;
        hostFunctions.hostConnectionStatus(currentConnection, &status);
        if (status == 4) {
            thePlugin = new Plugin();
        }
    });
    // The answer is 0 even when no controller was started; a later connect event can still create
    // one.
    return 0;
}

void ts3plugin_shutdown() {
    guarded([] {
        // The controller goes first, so the command id is still set during its teardown.
        destroyPlugin();
        releasePluginCommandId();
    });
}

void ts3plugin_currentServerConnectionChanged(uint64_t connection) {
    currentConnection = connection;
}

void ts3plugin_registerPluginCommandID(const char* commandId) {
    setPluginCommandId(commandId);
}

void ts3plugin_onConnectStatusChangeEvent(uint64_t /*connection*/, int status, unsigned int /*error*/) {
    guarded([status] {
        // Statuses other than 4 and 0 change nothing, and the null check keeps a repeated 4 from
        // replacing a running controller.
        if (status == 4 && thePlugin == nullptr && hostTableComplete()) {
            thePlugin = new Plugin();
        } else if (status == 0 && thePlugin != nullptr) {
            destroyPlugin();
        }
    });
}

void ts3plugin_onTalkStatusChangeEvent(uint64_t connection, int status, int /*whisper*/, uint16_t client) {
    guarded([=] {
        if (!accepts(connection)) {
            return;
        }
        if (status == 1) {
            thePlugin->onTalkStarted(client);
        } else {
            thePlugin->onTalkStopped(client);
        }
    });
}

void ts3plugin_onFMODChannelCreatedEvent(uint64_t connection, uint16_t client, FMOD::Channel* channel) {
    guarded([=] {
        if (accepts(connection)) {
            thePlugin->onVoiceChannelCreated(client, channel);
        }
    });
}

void ts3plugin_onPluginCommandEvent(uint64_t connection, const char* /*pluginName*/, const char* command) {
    guarded([=] {
        if (!accepts(connection) || command == nullptr) {
            return;
        }
        ClientId sender = 0;
        QString payload;
        if (!messages::splitCommand(QString::fromLatin1(command), &sender, &payload)) {
            return;
        }
        const ClientId own = ownClientId(connection);
        // The comparison comes first and spares the client's own commands two channel lookups.
        if (sender == own || !sitsWithUs(connection, sender, own)) {
            return;
        }
        thePlugin->onPeerCommand(sender, payload);
    });
}

}  // extern "C"
