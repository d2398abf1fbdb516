/*
 * Turns clipboard records and client events into calls on the local player, which exists only
 * while game data flows. A valid record creates the player, restarts the idle timer and updates
 * position and radios; when the timer runs out, setIdle deletes the player and resets the other
 * clients' mutes and voice positions. The event handlers return at once while idle is true, and
 * that check is what lets them use player without testing it for null.
 */
#include "gamelink/plugin.h"

#include "gamelink/game_record.h"
#include "host/host.h"
#include "listener/self.h"
#include "messaging/peer_messages.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

const char kSource[] = "plugin";

}  // namespace

Plugin::Plugin() : QObject(nullptr) {
    idleTimer.setSingleShot(true);
    idleTimer.setInterval(kIdleTimeoutMs);
    // A coarse timer may end the game's session up to half a second early or late.
    idleTimer.setTimerType(Qt::PreciseTimer);
    // The timer is single-shot and restarted by each applied record, so it fires kIdleTimeoutMs
    // after the latest one.
    connect(&idleTimer, SIGNAL(timeout()), this, SLOT(setIdle()));
    // Without a GUI application there is no clipboard to watch: the plugin then stays idle.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        connect(QGuiApplication::clipboard(), SIGNAL(dataChanged()), this, SLOT(parseClipboard()));
    }
}

Plugin::~Plugin() {
    // From status 2 on, setIdle can also restore the other clients through the host; below that,
    // the player is just told to leave quietly and deleted.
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
        const QClipboard* clipboard = QGuiApplication::clipboard();
        GameRecord record;
        // Clipboard text without a record returns before the idle timer is touched, so copying
        // other text does not prolong the session.
        if (clipboard == nullptr || !findGameRecord(clipboard->text(QClipboard::Clipboard), &record)) {
            return;
        }
        applyRecord(record);
    });
}

void Plugin::applyRecord(const GameRecord& record) {
    if (idle) {
        player = new Self();
        idle = false;  // only once there is a player to hand events to
    }
    idleTimer.start();
    player->setPosition(record.position, record.heading);
    player->setVoiceLevel(record.voiceLevel);
    Radio& shortRadio = player->shortRadio;
    Radio& longRadio = player->longRadio;
    // Records repeat the same frequency while the game runs, so the setter is called on a change
    // alone.
    if (shortRadio.frequency() != record.shortFrequency) {
        shortRadio.setFrequency(record.shortFrequency);
    }
    if (longRadio.frequency() != record.longFrequency) {
        longRadio.setFrequency(record.longFrequency);
    }
    // Both states are sampled before anything is released. With the short radio keyed and
    // transmitState 2, short stops and long starts; a repeated 2 then changes nothing, and a 0
    // releases long.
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
    // Comes last, so that the broadcast follows the position, frequency and keying updates of this
    // record.
    player->broadcastState();
}

void Plugin::setIdle() {
    guarded([this] {
        if (idle) {
            return;
        }
        // Set before the player is deleted, so a handler or a second setIdle call entered from
        // here on returns early instead of using the player.
        idle = true;
        idleTimer.stop();
        delete player;
        player = nullptr;

        // Below status 2 the local cleanup above is done, but the host is not asked to restore
        // anyone.
        if (connectionStatus(kSource) < 2) {
            return;
        }
        ClientId* clients = nullptr;
        if (!checkHost(host::listClients(&clients), kSource) || clients == nullptr) {
            return;
        }
        // Lifts the mutes that onTalkStarted placed. The list ends with a 0 id and is still read
        // by the loop below, so it is freed last.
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
        // The host takes a list closed by a 0 id, even for a single client.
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
    // The short radio is asked first and the long one only if it does not hear the client, so a
    // channel is attached to one radio at most.
    if (player->shortRadio.hears(client)) {
        player->shortRadio.attachChannel(client, channel);
    } else if (player->longRadio.hears(client)) {
        player->longRadio.attachChannel(client, channel);
    }
}

void Plugin::onPeerCommand(ClientId sender, const QString& payload) {
    if (idle) {
        return;
    }
    player->noteSender(sender);
    messages::Position position;
    // A position is what keeps a peer known: without one, its receptions end, it is dropped and
    // the payload's other messages are not looked at.
    if (!messages::findPosition(payload, &position)) {
        endReception(sender);
        player->dropPeer(sender);
        return;
    }
    player->updatePeer(sender, position.position, position.voiceLevel);
    // The stop is handled before the start, so a payload that carries both leaves the new
    // transmission running.
    if (messages::hasStopTransmit(payload)) {
        endReception(sender);
    }
    messages::RadioAnnouncement announcement;
    if (messages::findStartTransmit(payload, &announcement)) {
        // A frequency that neither radio is tuned to gives null, and the announcement is passed
        // over.
        if (Radio* radio = radioTunedTo(announcement.frequency)) {
            radio->peerStartTransmit(sender, announcement.range);
        }
    }
    if (messages::findFrequency(payload, &announcement)) {
        if (Radio* radio = radioTunedTo(announcement.frequency)) {
            radio->peerFrequency(sender, announcement.range);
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

// Stops the peer on both radios, since the caller does not know which one, if either, is receiving
// it.
void Plugin::endReception(ClientId peer) {
    player->shortRadio.peerStopTransmit(peer);
    player->longRadio.peerStopTransmit(peer);
}
