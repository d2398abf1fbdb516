/*
 * Keeps the local player's place among the talking peers and tells them its own state. setPosition
 * and updatePeer turn world positions into the player's frame through worldToLocal and pass them
 * to the client; a peer heard over either radio is put at the centre instead. broadcastState
 * gathers the position, the radios' announcements and the queued messages into one command.
 * Construction moves the user into the game's channel, and destruction moves them back unless
 * leaveQuietly was called.
 */
#include "listener/self.h"

#include "host/host.h"
#include "listener/channel_settings.h"
#include "messaging/peer_messages.h"

#include <cmath>
#include <vector>

namespace {

const char kSource[] = "self";

const double kVoiceScalePerLevel = 1.70000004768371582;  // 1.7 as a float
const double kVoiceScaleBase = 0.35;

}  // namespace

// The radios are built before the members declared after them, such as peerPositions and
// worldToLocal, so a Radio constructor must not read those through the reference it gets.
Self::Self() : shortRadio(*this, false), longRadio(*this, true) {
    moveIntoGameChannel();
}

Self::~Self() {
    if (!quiet) {
        leaveGameChannel();
    }
}

void Self::moveIntoGameChannel() {
    const QList<QByteArray> names = channelPath();
    QByteArray terminator;
    // Holds pointers into the byte arrays of names, which must outlive the call. No count is
    // passed, so an empty string marks the end: two names make three entries.
    std::vector<char*> path;
    for (const QByteArray& name : names) {
        path.push_back(const_cast<char*>(name.constData()));
    }
    path.push_back(terminator.data());
    ChannelId gameChannel = 0;
    if (hostFunctions.hostChannelIdByPath(currentConnection, path.data(), &gameChannel) != 0) {
        return;  // this server has no channel for the game
    }
    const ClientId own = ownClientId();
    // Has to be asked before the move, or the answer would be the game's channel. After the early
    // return above homeChannel stays 0, and leaveGameChannel then moves nobody.
    checkHost(hostFunctions.hostChannelOfClient(currentConnection, own, &homeChannel), kSource);
    const QByteArray password = channelPassword();
    checkHost(hostFunctions.hostMoveClient(currentConnection, own, gameChannel, password.constData(), nullptr),
              kSource);
}

void Self::leaveGameChannel() {
    // Starting at 0 means that a query which leaves status untouched also ends at the check below.
    int status = 0;
    checkHost(hostFunctions.hostConnectionStatus(currentConnection, &status), kSource);
    if (status < 2) {
        return;
    }
    // A radio still keyed would leave the microphone open after the game stopped.
    shortRadio.releaseForTeardown();
    longRadio.releaseForTeardown();
    // Sent directly, because broadcastState would send a position while talking is set and would
    // hold back a command equal to the last one.
    sendCommand(messages::command(ownClientId(), messages::stopTalkMessage()));
    if (homeChannel != 0) {
        const ClientId own = ownClientId();
        checkHost(hostFunctions.hostMoveClient(currentConnection, own, homeChannel, "", nullptr), kSource);
    }
}

ClientId Self::ownClientId() {
    ClientId own = 0;
    checkHost(hostFunctions.hostOwnClientId(currentConnection, &own), kSource);
    return own;
}

void Self::sendCommand(const QString& command) {
    // Latin-1 is what ts3plugin_onPluginCommandEvent expects on the receiving side; characters
    // outside it are lost here.
    const QByteArray text = command.toLatin1();
    hostFunctions.hostSendCommand(currentConnection, pluginCommandIdText(), text.constData(), 0, nullptr);
}

void Self::setPosition(const QVector3D& p, int heading) {
    position = p;
    // The rotation runs against the heading: 90 becomes 270, and 0 becomes a full turn, which
    // changes nothing. The inverse of the frame then takes world points into the player's view.
    const double turn = static_cast<double>(360LL - heading);
    const Transform frame = Transform() * Transform::translation(p.x(), p.y(), p.z()) * Transform::rotationZ(turn);
    worldToLocal = frame.inverted();
    // The player's move shifts each known peer relative to it, so all are placed again. Muting is
    // left as it is; updatePeer decides that at the peer's next report.
    for (const auto& peer : peerPositions) {
        const Vector3 vector = heardOverRadio(peer.first) ? Vector3{0, 0, 0} : voiceVector(peer.second);
        checkHost(hostFunctions.hostSet3DPosition(currentConnection, peer.first, &vector, nullptr), kSource);
    }
}

void Self::setTalking(bool on) {
    talking = on;
    broadcastState();
}

Vector3 Self::voiceVector(const PeerPosition& peer) const {
    const QVector3D& p = peer.position;
    const Point3 local = worldToLocal.map({p.x(), p.y(), p.z()});
    // Dividing by the scale brings a loud voice nearer: a peer 40 units away lands at about 114
    // with level 0 (scale 0.35) and at about 2.6 with level 9 (scale 15.65).
    const double scale = peer.voiceScale;
    return {roundToFloat(roundToFloat(local.x) / scale), roundToFloat(roundToFloat(local.y) / scale),
            roundToFloat(roundToFloat(local.z) / scale)};
}

bool Self::heardOverRadio(ClientId client) const {
    return shortRadio.hears(client) || longRadio.hears(client);
}

void Self::updatePeer(ClientId client, const QVector3D& p, int level) {
    PeerPosition& peer = peerPositions[client];
    peer.position = p;
    peer.voiceScale = static_cast<float>(level * kVoiceScalePerLevel + kVoiceScaleBase);

    const ClientId list[] = {client, 0};
    if (heardOverRadio(client)) {
        // The radio decides who is muted; its voice comes from the listener's own set.
        const Vector3 centre{0, 0, 0};
        checkHost(hostFunctions.hostSet3DPosition(currentConnection, client, &centre, nullptr), kSource);
        return;
    }
    const Vector3 v = voiceVector(peer);
    const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    // The length is already divided by the voice scale, so an earshot of 80 reaches about 28 world
    // units at level 0 and 1252 at level 9.
    if (length > kEarshot) {
        checkHost(hostFunctions.hostMuteClients(currentConnection, list, nullptr), kSource);
        return;
    }
    // Needed on each update in earshot, since an earlier update or dropPeer may have muted this
    // peer.
    checkHost(hostFunctions.hostUnmuteClients(currentConnection, list, nullptr), kSource);
    checkHost(hostFunctions.hostSet3DPosition(currentConnection, client, &v, nullptr), kSource);
}

void Self::dropPeer(ClientId client) {
    const ClientId list[] = {client, 0};
    checkHost(hostFunctions.hostMuteClients(currentConnection, list, nullptr), kSource);
    // Without its entry setPosition no longer places the peer and knowsPeer turns false; a later
    // updatePeer starts a new one.
    peerPositions.erase(client);
    longRadio.detachChannel(client);
    shortRadio.detachChannel(client);
}

void Self::queueMessage(const QString& message) {
    // The separator goes in front, so the pending text can follow the position message directly:
    // position|first|second.
    pendingMessages += QLatin1Char('|');
    pendingMessages += message;
}

void Self::broadcastState() {
    QString messagePart;
    if (talking || !pendingMessages.isEmpty()) {
        messagePart = messages::positionMessage(position, voiceLevel);
        // Both calls come before pendingMessages is appended and cleared, so that whatever they
        // queue goes out in this same command.
        shortRadio.queueFrequency();
        longRadio.queueFrequency();
        messagePart += pendingMessages;
        pendingMessages.clear();
    } else {
        messagePart = messages::stopTalkMessage();
    }
    const QString command = messages::command(ownClientId(), messagePart);
    // An unchanged state is sent once: a talker standing still, or one who stays silent, causes no
    // repeats.
    if (command != lastBroadcast) {
        sendCommand(command);
        lastBroadcast = command;
    }
}
