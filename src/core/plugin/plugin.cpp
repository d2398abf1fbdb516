#include "plugin/plugin.h"

#include "host/host.h"
#include "listener/self.h"
#include "readers/command_reader.h"
#include "readers/record_reader.h"

namespace {

const char kSource[] = "plugin";

}  // namespace

Plugin::Plugin()
    : idleTimer(services::makeSingleShotTimer([this] { setIdle(); })),
      // Without a clipboard to watch the plugin stays idle.
      clipboardWatch(services::watchClipboard([this] { parseClipboard(); })) {}

Plugin::~Plugin() {
    if (connectionStatus(kSource) >= 2) {
        setIdle();
    } else if (player != nullptr) {
        player->leaveQuietly();
        delete player;
        player = nullptr;
    }
}

void Plugin::parseClipboard() {
    guarded([this] {
        if (connectionStatus(kSource) < 4) {
            return;
        }
        const std::optional<readers::GameRecord> record = readers::findGameRecord(services::clipboardText());
        if (record) {
            applyRecord(*record);
        }
    });
}

void Plugin::applyRecord(const readers::GameRecord& record) {
    if (idle) {
        player = new Self();
        idle = false;  // only once there is a player to hand events to
    }
    idleTimer->start(kIdleTimeoutMs);
    player->setPosition(record.position, record.heading);
    player->setVoiceLevel(record.voiceLevel);
    Radio& shortRadio = player->shortRadio;
    Radio& longRadio = player->longRadio;
    if (shortRadio.frequency() != record.shortFrequency) {
        shortRadio.setFrequency(record.shortFrequency);
    }
    if (longRadio.frequency() != record.longFrequency) {
        longRadio.setFrequency(record.longFrequency);
    }
    const bool shortKeyed = shortRadio.transmitting();
    const bool longKeyed = longRadio.transmitting();
    // Releases come before keying, so a switch from one radio to the other ends with the
    // microphone open.
    if (shortKeyed && record.transmitState != 1) {
        shortRadio.stopTransmit();
    }
    if (longKeyed && record.transmitState != 2) {
        longRadio.stopTransmit();
    }
    if (!shortKeyed && record.transmitState == 1) {
        shortRadio.startTransmit();
    }
    if (!longKeyed && record.transmitState == 2) {
        longRadio.startTransmit();
    }
    player->broadcastState();
}

void Plugin::setIdle() {
    guarded([this] {
        if (idle) {
            return;
        }
        idle = true;
        idleTimer->stop();
        delete player;
        player = nullptr;

        if (connectionStatus(kSource) < 2) {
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
    endReception(client);
    player->dropPeer(client);
}

void Plugin::onVoiceChannelCreated(ClientId client, VoiceChannelHandle channel) {
    if (idle) {
        return;
    }
    // The voice may come before the announcement that puts its speaker on a radio.
    player->noteVoiceChannel(client, channel);
    if (player->shortRadio.hears(client)) {
        player->shortRadio.attachChannel(client, channel);
    } else if (player->longRadio.hears(client)) {
        player->longRadio.attachChannel(client, channel);
    }
}

void Plugin::onPeerCommand(ClientId sender, std::string_view payload) {
    if (idle) {
        return;
    }
    const readers::Messages messages = readers::readMessages(payload);
    if (!messages.position) {
        endReception(sender);
        player->dropPeer(sender);
        return;
    }
    player->updatePeer(sender, messages.position->position, messages.position->voiceLevel);
    if (messages.stopTransmit) {
        endReception(sender);
    }
    if (messages.startTransmit) {
        if (Radio* radio = radioTunedTo(messages.startTransmit->frequency)) {
            radio->peerStartTransmit(sender, messages.startTransmit->range);
        }
    }
    if (messages.frequency) {
        if (Radio* radio = radioTunedTo(messages.frequency->frequency)) {
            radio->peerFrequency(sender, messages.frequency->range);
        }
    }
}

Radio* Plugin::radioTunedTo(int frequency) {
    // The long-range set wins when both are tuned alike.
    if (player->longRadio.frequency() == frequency) {
        return &player->longRadio;
    }
    if (player->shortRadio.frequency() == frequency) {
        return &player->shortRadio;
    }
    return nullptr;
}

void Plugin::endReception(ClientId peer) {
    player->shortRadio.peerStopTransmit(peer);
    player->longRadio.peerStopTransmit(peer);
}
