#include "listener/self.h"

#include "host/host.h"
#include "listener/channel_settings.h"
#include "listener/radio_settings.h"
#include "messages/peer_messages.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kSource[] = "self";

const double kVoiceScalePerLevel = 1.70000004768371582;  // 1.7 as a float
const double kVoiceScaleBase = 0.35;

Vector3 earPosition(RadioEar ear, float offset) {
    switch (ear) {
        case RadioEar::Left:
            return {-offset, 0, 0};
        case RadioEar::Right:
            return {offset, 0, 0};
        case RadioEar::Both:
            break;
    }
    return {0, 0, 0};  // centred: the listener's own set
}

double lengthOf(const Vector3& v) {
    return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

// Messages follow one another in a command, each after a '|'.
void appendMessage(std::string* messages, const std::string& message) {
    *messages += '|';
    *messages += message;
}

std::string joinedPath(const std::vector<std::string>& names) {
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) {
        joined += (i == 0 ? "" : "/") + names[i];
    }
    return joined;
}

}  // namespace

Self::Self()
    : shortRadio(*this, RadioSet::ShortRange),
      longRadio(*this, RadioSet::LongRange),
      refreshTimer(services::makeSingleShotTimer([this] { guarded([this] { refreshState(); }); })) {
    applyRadioSettings();
    // The client tells talk changes only: a microphone open before the game started would
    // otherwise pass for silence.
    talking = ownClientTalks();
    moveIntoGameChannel();
}

Self::~Self() {
    if (quiet) {
        // A radio still keyed would keep the user's microphone settings as keying left them,
        // and the next radios would read them as the user's own.
        shortRadio.releaseForTeardown();
        longRadio.releaseForTeardown();
        return;
    }
    leaveGameChannel();
}

void Self::applyRadioSettings() {
    const RadioSettings settings = readRadioSettings();
    // A set's sound is touched only when it changes: a new set plays as nobody set it up.
    if (settings.shortRange != shortRadio.output()) {
        shortRadio.setOutput(settings.shortRange);
    }
    if (settings.longRange != longRadio.output()) {
        longRadio.setOutput(settings.longRange);
    }
    placeRadioVoices();
}

bool Self::ownClientTalks() {
    int flag = 0;
    return checkHost(host::getOwnTalking(&flag), kSource) && flag == 1;
}

void Self::moveIntoGameChannel() {
    std::vector<std::string> names = channelPath();
    std::string terminator;
    std::vector<char*> path;
    for (std::string& name : names) {
        path.push_back(name.data());
    }
    path.push_back(terminator.data());
    if (host::getChannelByPath(path.data(), &gameChannel) != 0) {
        gameChannel = 0;
        // A mistyped path would otherwise fail in silence.
        logNotice("no channel \"" + joinedPath(names) + "\" on this server; staying in the current channel", kLogInfo);
        return;
    }
    const ClientId own = ownClientId(kSource);
    checkHost(host::getChannelOfClient(own, &homeChannel), kSource);
    const std::string password = channelPassword();
    // The answer is kept for the info panel; the log line names this line.
    checkHost(moveError = host::moveClient(own, gameChannel, password.c_str()), kSource);
}

void Self::leaveGameChannel() {
    if (connectionStatus(kSource) < kConnected) {
        return;
    }
    // A radio still keyed would leave the microphone open after the game stopped.
    shortRadio.releaseForTeardown();
    longRadio.releaseForTeardown();
    sendCommand(messages::command(ownClientId(kSource), messages::stopTalkMessage()));
    if (homeChannel != 0) {
        const ClientId own = ownClientId(kSource);
        checkHost(host::moveClient(own, homeChannel, ""), kSource);
    }
}

void Self::sendCommand(const std::string& command) {
    host::sendCommand(command.c_str());
}

void Self::setPosition(const Vector3& p, int heading) {
    position = p;
    const double turn = static_cast<double>(360LL - heading);
    const Transform frame = Transform() * Transform::translation(p.x, p.y, p.z) * Transform::rotationZ(turn);
    worldToLocal = frame.inverted();
    // Most records come with no radio hearing anyone: then no peer needs looking up there.
    const bool radiosHear = shortRadio.hearsAnyone() || longRadio.hearsAnyone();
    // Only the positions follow the listener: whether a peer is within earshot is decided on
    // that peer's own position messages alone (placeVoice), so a move mutes and unmutes nobody.
    for (const auto& peer : peerPositions) {
        const Radio* radio = radiosHear ? radioHearing(peer.first) : nullptr;
        const Vector3 vector = voicePosition(peer.second, radio);
        checkHost(host::setVoicePosition(peer.first, vector), kSource);
    }
}

void Self::setTalking(bool on) {
    talking = on;
    broadcastState();
}

Vector3 Self::voicePosition(const PeerPosition& peer, const Radio* hearing) const {
    return hearing != nullptr ? earPosition(hearing->output().ear, kEarOffset) : voiceVector(peer);
}

Vector3 Self::voiceVector(const PeerPosition& peer) const {
    const Vector3& p = peer.position;
    const Point3 local = worldToLocal.map({p.x, p.y, p.z});
    const double scale = peer.voiceScale;
    return {roundToFloat(roundToFloat(local.x) / scale), roundToFloat(roundToFloat(local.y) / scale),
            roundToFloat(roundToFloat(local.z) / scale)};
}

void Self::updatePeer(ClientId client, const Vector3& p, int level) {
    PeerPosition& peer = peerPositions[client];
    peer.position = p;
    peer.voiceScale = static_cast<float>(level * kVoiceScalePerLevel + kVoiceScaleBase);
    placeVoice(client, peer);
}

void Self::placeVoice(ClientId client, const PeerPosition& peer) {
    const ClientId list[] = {client, 0};
    if (const Radio* radio = radioHearing(client)) {
        // The radio decides who is muted; its voice comes from the listener's own set.
        const Vector3 atTheSet = voicePosition(peer, radio);
        checkHost(host::setVoicePosition(client, atTheSet), kSource);
        const RadioEar ear = radio->output().ear;
        if (ear != RadioEar::Both) {
            placedAtEar[client] = ear;
        } else {
            placedAtEar.erase(client);
        }
        return;
    }
    placedAtEar.erase(client);
    const Vector3 v = voiceVector(peer);
    if (lengthOf(v) > kEarshot) {
        checkHost(host::muteClients(list), kSource);
        return;
    }
    checkHost(host::unmuteClients(list), kSource);
    checkHost(host::setVoicePosition(client, v), kSource);
}

bool Self::outOfEarshot(const PeerPosition& peer) const {
    return lengthOf(voiceVector(peer)) > kEarshot;
}

bool Self::beyondEarshot(ClientId client) const {
    const auto known = peerPositions.find(client);
    return known != peerPositions.end() && outOfEarshot(known->second);
}

const Radio* Self::radioHearing(ClientId client) const {
    if (shortRadio.hears(client)) {
        return &shortRadio;
    }
    return longRadio.hears(client) ? &longRadio : nullptr;
}

void Self::placeRadioVoices() {
    const bool oneEarSet = shortRadio.output().ear != RadioEar::Both || longRadio.output().ear != RadioEar::Both;
    if (!oneEarSet && placedAtEar.empty()) {
        return;  // every voice heard over a set is where it always was
    }
    std::vector<ClientId> misplaced;
    for (const auto& placed : placedAtEar) {
        const Radio* radio = radioHearing(placed.first);
        if (radio == nullptr || radio->output().ear != placed.second) {
            misplaced.push_back(placed.first);
        }
    }
    for (const Radio* radio : {&shortRadio, &longRadio}) {
        if (radio->output().ear == RadioEar::Both) {
            continue;
        }
        radio->forEachHeard([&](ClientId peer) {
            const auto placed = placedAtEar.find(peer);
            if (placed == placedAtEar.end() || placed->second != radio->output().ear) {
                misplaced.push_back(peer);
            }
        });
    }
    for (const ClientId client : misplaced) {
        const auto known = peerPositions.find(client);
        if (known != peerPositions.end()) {
            placeVoice(client, known->second);
        } else {
            placedAtEar.erase(client);
        }
    }
}

void Self::dropPeer(ClientId client) {
    const ClientId list[] = {client, 0};
    checkHost(host::muteClients(list), kSource);
    peerPositions.erase(client);
    placedAtEar.erase(client);
    voiceChannels.erase(client);
    longRadio.detachChannel(client);
    shortRadio.detachChannel(client);
}

void Self::noteVoiceChannel(ClientId client, VoiceChannelHandle channel) {
    voiceChannels[client] = channel;
    if (shortRadio.hears(client)) {
        shortRadio.attachChannel(client, channel);
    } else if (longRadio.hears(client)) {
        longRadio.attachChannel(client, channel);
    }
}

void Self::setRadios(int shortFrequency, int longFrequency, readers::TransmitState transmitState) {
    if (shortRadio.frequency() != shortFrequency) {
        shortRadio.setFrequency(shortFrequency);
    }
    if (longRadio.frequency() != longFrequency) {
        longRadio.setFrequency(longFrequency);
    }
    const bool shortKeyed = shortRadio.transmitting();
    const bool longKeyed = longRadio.transmitting();
    const bool keyShort = transmitState == readers::TransmitState::ShortRange;
    const bool keyLong = transmitState == readers::TransmitState::LongRange;
    // Releases come before keying, so a switch from one radio to the other ends with the
    // microphone open.
    if (shortKeyed && !keyShort) {
        shortRadio.stopTransmit();
    }
    if (longKeyed && !keyLong) {
        longRadio.stopTransmit();
    }
    if (!shortKeyed && keyShort) {
        shortRadio.startTransmit();
    }
    if (!longKeyed && keyLong) {
        longRadio.startTransmit();
    }
    placeRadioVoices();
}

void Self::peerStartTransmit(ClientId peer, int frequency, int range) {
    if (Radio* radio = radioTunedTo(frequency)) {
        radio->peerStartTransmit(peer, range);
    }
    placeRadioVoices();
}

void Self::peerFrequency(ClientId peer, int frequency, int range) {
    if (Radio* radio = radioTunedTo(frequency)) {
        radio->peerFrequency(peer, range);
    }
    placeRadioVoices();
}

void Self::peerStopTransmit(ClientId peer) {
    shortRadio.peerStopTransmit(peer);
    longRadio.peerStopTransmit(peer);
    placeRadioVoices();
}

Radio* Self::radioTunedTo(int frequency) {
    // The long-range set wins when both are tuned alike.
    if (longRadio.frequency() == frequency) {
        return &longRadio;
    }
    if (shortRadio.frequency() == frequency) {
        return &shortRadio;
    }
    return nullptr;
}

VoiceChannelHandle Self::voiceChannelOf(ClientId peer) const {
    const auto known = voiceChannels.find(peer);
    return known != voiceChannels.end() ? known->second : nullptr;
}

bool Self::peerDistance(ClientId peer, float* distance) const {
    const auto known = peerPositions.find(peer);
    if (known == peerPositions.end()) {
        return false;
    }
    const Vector3& p = known->second.position;
    const Point3 local = worldToLocal.map({p.x, p.y, p.z});
    *distance = roundToFloat(std::sqrt(local.x * local.x + local.y * local.y + local.z * local.z));
    return true;
}

void Self::queueMessage(const std::string& message) {
    appendMessage(&pendingMessages, message);
}

void Self::broadcastState() {
    sendState(false);
}

// A talker's unchanged state reaches whoever lacks it: a player who joined the channel after
// it was sent, or one who dropped the talker when its voice stopped there on a channel move.
// It costs at most one command per refresh period per talker, and nothing while it changes.
void Self::refreshState() {
    if (talking) {
        sendState(true);
    }
}

void Self::sendState(bool evenIfUnchanged) {
    std::string messagePart;
    if (talking || !pendingMessages.empty()) {
        messagePart = messages::positionMessage(position, voiceLevel);
        // A keyed set's frequency report follows the queued messages, the short-range set's
        // first: each set queues its own here, as it queues its start and stop.
        shortRadio.queueFrequency();
        longRadio.queueFrequency();
        messagePart += pendingMessages;
        pendingMessages.clear();
    } else {
        messagePart = messages::stopTalkMessage();
    }
    std::string command = messages::command(ownClientId(kSource), messagePart);
    if (command == lastBroadcast && !evenIfUnchanged) {
        return;
    }
    sendCommand(command);
    lastBroadcast = std::move(command);
    if (talking) {
        refreshTimer->start(kRefreshMs);
    } else {
        refreshTimer->stop();
    }
}
