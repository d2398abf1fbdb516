/*
 * Turns clipboard changes, a timer and the client's events into calls on one Self, which lives
 * while game records keep coming. A record creates the player if there is none and restarts the
 * idle timer; when that fires, setIdle() destroys the player and undoes the muting and placing of
 * voices. Events that arrive while idle are dropped, so their handlers use the player without a
 * null check.
 */
#include "plugin/plugin.h"

#include "host/host.h"
#include "listener/self.h"
#include "plugin/plugin_status.h"
#include "readers/command_reader.h"
#include "readers/record_reader.h"

namespace {

const char kSource[] = "plugin";

}  // namespace

// The watch is the last member, so it is made after the timer that parseClipboard() needs and is
// destroyed before it.
Plugin::Plugin()
    : idleTimer(services::makeSingleShotTimer([this] { setIdle(); })),
      // Without a clipboard to watch the plugin stays idle.
      clipboardWatch(services::watchClipboard([this] { parseClipboard(); })) {}

Plugin::~Plugin() {
    if (connectionStatus(kSource) >= kConnected) {
        setIdle();
    } else if (player != nullptr) {
        // Must come before the reset, since the player's destructor is what would speak to the
        // server.
        player->leaveQuietly();
        player.reset();
    }
}

void Plugin::parseClipboard() {
    guarded([this] {
        if (connectionStatus(kSource) < kEstablished) {
            return;
        }
        const std::optional<readers::GameRecord> record = readers::findGameRecord(services::clipboardText());
        // Clipboard text without a game record leaves the session and its timer as they are.
        if (record) {
            applyRecord(*record);
            statusMayHaveChanged();
        }
    });
}

void Plugin::applyRadioSettings() {
    if (player != nullptr) {
        player->applyRadioSettings();
    }
}

void Plugin::applyRecord(const readers::GameRecord& record) {
    if (idle) {
        player = std::make_unique<Self>();
        idle = false;  // only once there is a player to hand events to
        recordSeen = true;
    }
    // Each record restarts the ten seconds, so the session ends once none has come for that long.
    idleTimer->start(kIdleTimeoutMs);
    player->setPosition(record.position, record.heading);
    player->setVoiceLevel(record.voiceLevel);
    player->setRadios(record.shortFrequency, record.longFrequency, record.transmitState);
    // Comes last, so that the state compared with the last one sent holds the whole record.
    player->broadcastState();
}

void Plugin::setIdle() {
    guarded([this] {
        if (idle) {
            return;
        }
        // Set before the player goes, so that an event arriving during its destruction stops at
        // the idle check.
        idle = true;
        idleTimer->stop();
        player.reset();
        statusMayHaveChanged();

        // The session has ended by now; only the clean-up of the other clients' voices needs a
        // connection.
        if (connectionStatus(kSource) < kConnected) {
            return;
        }
        ClientId* clients = nullptr;
        if (!checkHost(host::listClients(&clients), kSource) || clients == nullptr) {
            return;
        }
        checkHost(host::unmuteClients(clients), kSource);
        const Vector3 centre{0, 0, 0};
        for (const ClientId* client = clients; *client != 0; ++client) {
            checkHost(host::setVoicePosition(*client, centre), kSource);
        }
        host::freeMemory(clients);
    });
}

void Plugin::onTalkStarted(ClientId client) {
    if (idle) {
        return;
    }
    if (client == ownClientId(kSource)) {
        player->setTalking(true);
    } else if (!player->knowsPeer(client)) {
        // A peer without a known position cannot be placed, so it is muted for now; a zero id ends
        // the list.
        const ClientId list[] = {client, 0};
        checkHost(host::muteClients(list), kSource);
    }
}

void Plugin::onTalkStopped(ClientId client) {
    if (idle) {
        return;
    }
    if (client == ownClientId(kSource)) {
        player->setTalking(false);
        return;
    }
    // A peer that vanished without its stop announcement must not keep a radio hissing.
    player->peerStopTransmit(client);
    player->dropPeer(client);
    statusMayHaveChanged();
}

void Plugin::onVoiceChannelCreated(ClientId client, VoiceChannelHandle channel) {
    if (idle) {
        return;
    }
    player->noteVoiceChannel(client, channel);
}

void Plugin::onPeerCommand(ClientId sender, std::string_view payload) {
    if (idle) {
        return;
    }
    const readers::Messages messages = readers::readMessages(payload);
    statusMayHaveChanged();
    // A command without a position, such as stopTalk{}, ends the peer's talking, and other
    // messages in it are not looked at.
    if (!messages.position) {
        player->peerStopTransmit(sender);
        player->dropPeer(sender);
        return;
    }
    player->updatePeer(sender, messages.position->position, messages.position->voiceLevel);
    // Stop is handled before start, so a payload that carries both leaves the peer transmitting.
    if (messages.stopTransmit) {
        player->peerStopTransmit(sender);
    }
    if (messages.startTransmit) {
        player->peerStartTransmit(sender, messages.startTransmit->frequency, messages.startTransmit->range);
    }
    if (messages.frequency) {
        player->peerFrequency(sender, messages.frequency->frequency, messages.frequency->range);
    }
}
