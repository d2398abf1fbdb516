/*
 * Keeps the state of a positional voice client with two radios in plain arrays and turns input
 * directly into host and audio calls. applyClipboard takes the listener's own record and ends in
 * broadcast; receiveCommand takes other clients' commands and ends in mute, position and mix
 * calls. The peers array and each radio's receivers are packed without gaps, with peerSlot and
 * slotOf mapping a client id to its slot or to -1, so array and table must change together.
 * Transmit changes wait in pending until a broadcast carries them. goIdle releases the radios and
 * forgets the peers, and reset sets everything up again.
 */
#include "floor_world.h"

#include "null_host.h"

#include <chrono>
#include <cmath>
#include <string>

namespace bench {

namespace {

// Limit for the length of the vector from voiceVector, which is already divided by the voice
// scale, not for the distance in the world.
constexpr double kEarshot = 80.0;
constexpr double kVoiceScalePerLevel = 1.70000004768371582;
// Keeps the scale above zero at voice level 0, where voiceVector would otherwise divide by zero.
constexpr double kVoiceScaleBase = 0.35;
constexpr int kShortRadioRange = 2000;
constexpr int kLongRadioRange = 10000;
constexpr int kInputDeactivated = 10;
// Multiplied by 1000000LL where it is used, because 10,000,000,000 ns does not fit in a 32-bit
// int.
constexpr int kIdleTimeoutMs = 10000;
// One entry for each id from 0 to 65535, since peerSlot, voiceChannels and slotOf are indexed by
// the client id itself.
constexpr size_t kClientIds = 65536;

}  // namespace

FloorWorld::FloorWorld()
    : host(benchHostTable()), peers(kMaxPeers), peerSlot(kClientIds, -1), voiceChannels(kClientIds, nullptr) {
    reset();
}

void FloorWorld::reset() {
    // The ids to clear are read from peers, so this has to come before peerCount is set to 0.
    for (int i = 0; i < peerCount; ++i) {
        peerSlot[peers[i].id] = -1;
        voiceChannels[peers[i].id] = nullptr;
    }
    peerCount = 0;
    idle = false;
    ClientId own = 0;
    host.hostOwnClientId(kConnection, &own);
    // The channel found here is the one goIdle moves the client back to.
    host.hostChannelOfClient(kConnection, own, &homeChannel);
    host.hostPlaybackSystem(kConnection, &audio);
    setUpRadio(shortRadio, kShortRadioRange, false);
    setUpRadio(longRadio, kLongRadioRange, true);
    // Ones on the diagonal and zeros elsewhere, also in the fourth column, which holds the shift:
    // until the first setPosition, localPoint returns its input unchanged.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            frame[r][c] = r == c ? 1.0 : 0.0;
        }
    }
    position[0] = position[1] = position[2] = 0.0f;
    talking = false;
    voiceLevel = 0;
    pending.clear();
    // An empty text never equals a command, which has at least an id and a colon, so the first
    // broadcast after a reset is sent.
    lastBroadcast.clear();
}

bool FloorWorld::start(const WorldSetup& setup) {
    reset();
    // The listener's record goes first because it sets the frame and both frequencies;
    // radioTunedTo and signalVolume need them when the peers' commands are read.
    const std::string first = listenerRecord(0, setup.ownTransmitState);
    applyClipboard(first.data(), first.size());
    setTalking(true);
    for (const std::string& text : setupCommands(setup)) {
        receiveCommand(text.data(), text.size());
    }
    return knownPeers() == setup.positionalPeers + setup.radioPeers;
}

void FloorWorld::setUpRadio(RadioSet& radio, int range, bool withStartBeep) {
    radio.frequency = 0;
    radio.range = range;
    radio.transmitting = false;
    // Sized to the maximum once, so taking a receiver later only raises receiverCount and never
    // allocates or moves the entries.
    radio.receivers.resize(kMaxPeers);
    radio.receiverCount = 0;
    radio.slotOf.assign(kClientIds, -1);
    radio.beepChannel = nullptr;
    radio.noiseChannel = nullptr;
    audio->createSound(nullptr, 0, nullptr, &radio.endBeep);
    radio.startBeep = nullptr;
    // Without a start beep the pointer stays null, and playBeep returns silently when a peer
    // starts on that radio.
    if (withStartBeep) {
        audio->createSound(nullptr, 0, nullptr, &radio.startBeep);
    }
    audio->createDSPByType(FMOD_DSP_TYPE_OSCILLATOR, &radio.noiseDsp);
}

void FloorWorld::applyClipboard(const char* text, size_t size) {
    int status = 0;
    host.hostConnectionStatus(kConnection, &status);
    if (status < 4) {
        return;
    }
    RawRecord r;
    if (!scanRecord(text, size, &r)) {
        return;
    }
    // Restarting the idle timer costs at least a reading of the clock for the new deadline.
    idleDeadlineNs = std::chrono::steady_clock::now().time_since_epoch().count() + kIdleTimeoutMs * 1000000LL;
    setPosition(r.x, r.y, r.z, r.heading);
    voiceLevel = r.voiceLevel;
    if (shortRadio.frequency != r.shortFrequency) {
        setFrequency(shortRadio, r.shortFrequency);
    }
    if (longRadio.frequency != r.longFrequency) {
        setFrequency(longRadio, r.longFrequency);
    }
    // Read after the frequency changes, because setFrequency stops a keyed radio. If the short
    // radio is keyed and a record brings a new frequency with state 1, a stop is queued there,
    // shortKeyed is false here, and the start below is queued with the new frequency.
    const bool shortKeyed = shortRadio.transmitting;
    const bool longKeyed = longRadio.transmitting;
    // Both stops come before both starts. When the state goes from 1 to 2, the short radio's stop
    // writes 1 to kInputDeactivated and the long radio's start then writes 0; the other way round
    // the input would end up deactivated.
    if (shortKeyed && r.transmitState != 1) {
        stopTransmit(shortRadio);
    }
    if (longKeyed && r.transmitState != 2) {
        stopTransmit(longRadio);
    }
    if (!shortKeyed && r.transmitState == 1) {
        startTransmit(shortRadio);
    }
    if (!longKeyed && r.transmitState == 2) {
        startTransmit(longRadio);
    }
    broadcast();
}

void FloorWorld::receiveCommand(const char* text, size_t size) {
    ClientId sender = 0;
    size_t payload = 0;
    if (!scanSender(text, size, &sender, &payload)) {
        return;
    }
    ClientId own = 0;
    host.hostOwnClientId(kConnection, &own);
    ChannelId senderChannel = 0;
    ChannelId ownChannel = 0;
    // The own id is tested first, so a command that came from this client costs no channel lookup.
    // A nonzero result from either lookup counts as failure.
    if (sender == own || host.hostChannelOfClient(kConnection, sender, &senderChannel) != 0 ||
        host.hostChannelOfClient(kConnection, own, &ownChannel) != 0 || senderChannel != ownChannel) {
        return;
    }
    RawMessages m;
    scanMessages(text + payload, size - payload, &m);
    // A command without a position, such as the stopTalk that broadcast sends, means that the
    // sender is no longer to be heard at all.
    if (!m.hasPosition) {
        peerStopTransmit(shortRadio, sender);
        peerStopTransmit(longRadio, sender);
        dropPeer(sender);
        return;
    }
    // Has to precede the radio messages: signalVolume measures from the stored position and
    // returns -1 for a peer without a slot.
    updatePeer(sender, m.x, m.y, m.z, m.voiceLevel);
    // Handled before startTransmit, so a command with both leaves the peer transmitting. The
    // message names no frequency, hence the call for both radios.
    if (m.stopTransmit) {
        peerStopTransmit(shortRadio, sender);
        peerStopTransmit(longRadio, sender);
    }
    if (m.startTransmit.found) {
        if (RadioSet* radio = radioTunedTo(m.startTransmit.frequency)) {
            peerStartTransmit(*radio, sender, m.startTransmit.range);
        }
    }
    // A keyed radio repeats this message, which keeps the volume in step with the distance. It
    // also takes in a peer whose startTransmit was not received, though without a beep.
    if (m.frequency.found) {
        if (RadioSet* radio = radioTunedTo(m.frequency.frequency)) {
            setVoiceVolume(*radio, sender, signalVolume(sender, m.frequency.range));
        }
    }
}

void FloorWorld::setTalking(bool on) {
    talking = on;
    broadcast();
}

void FloorWorld::talkStatus(ClientId client, bool talks) {
    if (idle) {
        return;
    }
    ClientId own = 0;
    host.hostOwnClientId(kConnection, &own);
    if (client == own) {
        setTalking(talks);
        return;
    }
    if (talks) {
        // A client without a known position stays muted until updatePeer places it. Client lists
        // end with a 0 entry.
        if (peerSlot[client] < 0) {
            const ClientId list[] = {client, 0};
            host.hostMuteClients(kConnection, list, nullptr);
        }
        return;
    }
    // A peer that stops talking is dropped, with what its radios heard of it.
    peerStopTransmit(shortRadio, client);
    peerStopTransmit(longRadio, client);
    dropPeer(client);
}

void FloorWorld::voiceChannelCreated(ClientId client, FMOD::Channel* channel) {
    if (idle) {
        return;
    }
    // Kept even if no radio hears the client yet, so that takePeer can attach the effect later.
    voiceChannels[client] = channel;
    // The short radio is asked first and the loop ends at the first match, so this call attaches
    // the channel to one receiver at most.
    for (RadioSet* radio : {&shortRadio, &longRadio}) {
        const int slot = radio->slotOf[client];
        if (!radio->transmitting && slot >= 0) {
            attachChannel(radio->receivers[slot], channel);
            return;
        }
    }
}

void FloorWorld::goIdle() {
    if (idle) {
        return;
    }
    // Set before the teardown, so a repeated call returns at once and talkStatus and
    // voiceChannelCreated do nothing from here on.
    idle = true;
    int status = 0;
    host.hostConnectionStatus(kConnection, &status);
    ClientId own = 0;
    if (status >= 2) {
        for (RadioSet* radio : {&shortRadio, &longRadio}) {
            if (radio->transmitting) {
                // Cleared directly, not through stopTransmit, which would also queue a message and
                // refresh a mix that is about to be released.
                radio->transmitting = false;
                host.hostSetSelfInt(kConnection, kInputDeactivated, 1);
                host.hostFlushSelf(kConnection);
            }
        }
        host.hostOwnClientId(kConnection, &own);
        // Sent without the comparison in broadcast, so it goes out even if the last broadcast had
        // the same text.
        command.clear();
        command.appendInt(own);
        command.append(":KX::stopTalk{}", 15);
        host.hostSendCommand(kConnection, kCommandId, command.c_str(), 0, nullptr);
        if (homeChannel != 0) {
            host.hostOwnClientId(kConnection, &own);
            host.hostMoveClient(kConnection, own, homeChannel, "", nullptr);
        }
    }
    releaseRadio(longRadio);
    releaseRadio(shortRadio);
    for (int i = 0; i < peerCount; ++i) {
        peerSlot[peers[i].id] = -1;
        voiceChannels[peers[i].id] = nullptr;
    }
    peerCount = 0;
    host.hostConnectionStatus(kConnection, &status);
    if (status < 2) {
        return;
    }
    ClientId* clients = nullptr;
    if (host.hostListClients(kConnection, &clients) != 0 || clients == nullptr) {
        return;
    }
    // Covers every listed client, not just the peers, because talkStatus also mutes clients that
    // have no slot. The list belongs to the host and goes back through hostFree.
    host.hostUnmuteClients(kConnection, clients, nullptr);
    const Vector3 centre{0, 0, 0};
    for (const ClientId* client = clients; *client != 0; ++client) {
        host.hostSet3DPosition(kConnection, *client, &centre, nullptr);
    }
    host.hostFree(clients);
}

void FloorWorld::releaseRadio(RadioSet& radio) {
    for (FMOD::Sound** sound : {&radio.endBeep, &radio.startBeep}) {
        if (*sound != nullptr) {
            (*sound)->release();
            *sound = nullptr;
        }
    }
    if (radio.beepChannel != nullptr) {
        radio.beepChannel->stop();
        radio.beepChannel = nullptr;
    }
    // The channel is playing noiseDsp, so it is stopped before the DSP is released.
    stopNoise(radio);
    if (radio.noiseDsp != nullptr) {
        radio.noiseDsp->release();
        radio.noiseDsp = nullptr;
    }
    for (int i = 0; i < radio.receiverCount; ++i) {
        releaseEffect(radio.receivers[i]);
        radio.slotOf[radio.receivers[i].id] = -1;
    }
    radio.receiverCount = 0;
}

void FloorWorld::broadcast() {
    ClientId own = 0;
    host.hostOwnClientId(kConnection, &own);
    command.clear();
    command.appendInt(own);
    command.append(":", 1);
    // Queued transmit changes go out with a position even when nobody talks, since a receiver
    // drops a sender whose command has none. A short radio keyed on 100 by client 5 gives
    // "5:KX::position{x;y;z;2}|KX::freq{100,2000}" at voice level 2.
    if (talking || pending.size() != 0) {
        command.append("KX::position{", 13);
        command.appendCoordinate(position[0]);
        command.append(";", 1);
        command.appendCoordinate(position[1]);
        command.append(";", 1);
        command.appendCoordinate(position[2]);
        command.append(";", 1);
        // positionAt reads exactly one digit and then expects '}', so a level of 10 would make the
        // whole position unreadable.
        command.appendInt(voiceLevel > 9 ? 9 : voiceLevel);
        command.append("}", 1);
        command.append(pending.data(), pending.size());
        for (const RadioSet* radio : {&shortRadio, &longRadio}) {
            if (radio->transmitting) {
                command.append("|KX::freq{", 10);
                command.appendInt(radio->frequency);
                command.append(",", 1);
                command.appendInt(radio->range);
                command.append("}", 1);
            }
        }
        pending.clear();
    } else {
        command.append("KX::stopTalk{}", 14);
    }
    // An unchanged command is not sent again, so a listener who neither moves nor keys a radio
    // causes no traffic.
    if (command != lastBroadcast) {
        host.hostSendCommand(kConnection, kCommandId, command.c_str(), 0, nullptr);
        lastBroadcast.assign(command);
    }
}

void FloorWorld::setPosition(float x, float y, float z, int heading) {
    position[0] = x;
    position[1] = y;
    position[2] = z;
    // The inverse of "translate to the listener, then turn by 360 - heading", written out.
    const double radians = static_cast<double>(360LL - heading) * M_PI / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // With heading 90 the angle is 270 degrees, so c is about 0 and s is -1. For a listener at
    // (100, 50, 0) the first two rows become (0, -1, 0, 50) and (1, 0, 0, -100), and a peer at
    // (110, 50, 0) comes out at about (0, 10, 0).
    frame[0][0] = c, frame[0][1] = s, frame[0][2] = 0, frame[0][3] = -(c * x + s * y);
    frame[1][0] = -s, frame[1][1] = c, frame[1][2] = 0, frame[1][3] = -(-s * x + c * y);
    frame[2][0] = 0, frame[2][1] = 0, frame[2][2] = 1, frame[2][3] = -static_cast<double>(z);
    // The frame has changed for all peers, so each is placed again from its stored position;
    // muting is left to updatePeer.
    for (int i = 0; i < peerCount; ++i) {
        const Peer& peer = peers[i];
        const Vector3 v = heardOverRadio(peer.id) ? Vector3{0, 0, 0} : voiceVector(peer);
        host.hostSet3DPosition(kConnection, peer.id, &v, nullptr);
    }
}

void FloorWorld::localPoint(float x, float y, float z, double* lx, double* ly, double* lz) const {
    *lx = frame[0][0] * x + frame[0][1] * y + frame[0][2] * z + frame[0][3];
    *ly = frame[1][0] * x + frame[1][1] * y + frame[1][2] * z + frame[1][3];
    *lz = frame[2][0] * x + frame[2][1] * y + frame[2][2] * z + frame[2][3];
}

Vector3 FloorWorld::voiceVector(const Peer& peer) const {
    double lx, ly, lz;
    localPoint(peer.x, peer.y, peer.z, &lx, &ly, &lz);
    const double scale = peer.voiceScale;
    // A larger scale brings the voice closer: at level 1 the scale is about 2.05, so a peer 20.5
    // away is placed about 10 away.
    return {static_cast<float>(static_cast<float>(lx) / scale), static_cast<float>(static_cast<float>(ly) / scale),
            static_cast<float>(static_cast<float>(lz) / scale)};
}

bool FloorWorld::heardOverRadio(ClientId id) const {
    // A radio that is transmitting does not receive, so a peer known only to that radio falls back
    // to its direct voice position.
    return (!shortRadio.transmitting && shortRadio.slotOf[id] >= 0) ||
           (!longRadio.transmitting && longRadio.slotOf[id] >= 0);
}

void FloorWorld::updatePeer(ClientId id, float x, float y, float z, int level) {
    int& slot = peerSlot[id];
    if (slot < 0) {
        // Checked before the slot is assigned: with a full table the newcomer is ignored and its
        // table entry stays -1.
        if (peerCount == kMaxPeers) {
            return;
        }
        slot = peerCount++;
        peers[slot].id = id;
    }
    Peer& peer = peers[slot];
    peer.x = x, peer.y = y, peer.z = z;
    peer.voiceScale = static_cast<float>(level * kVoiceScalePerLevel + kVoiceScaleBase);
    const ClientId list[] = {id, 0};
    // A radio voice has no direction, so it is centred. Muting is not touched here, because
    // refreshMix decides it by signal volume.
    if (heardOverRadio(id)) {
        const Vector3 centre{0, 0, 0};
        host.hostSet3DPosition(kConnection, id, &centre, nullptr);
        return;
    }
    const Vector3 v = voiceVector(peer);
    // The same distance can pass or fail depending on the level: 400 away is about 73 at level 3
    // (scale 5.45) and heard, but about 195 at level 1 and muted.
    if (std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z) > kEarshot) {
        host.hostMuteClients(kConnection, list, nullptr);
        return;
    }
    host.hostUnmuteClients(kConnection, list, nullptr);
    host.hostSet3DPosition(kConnection, id, &v, nullptr);
}

void FloorWorld::dropPeer(ClientId id) {
    const ClientId list[] = {id, 0};
    host.hostMuteClients(kConnection, list, nullptr);
    voiceChannels[id] = nullptr;
    for (RadioSet* radio : {&shortRadio, &longRadio}) {
        if (radio->slotOf[id] >= 0) {
            radio->receivers[radio->slotOf[id]].channel = nullptr;
        }
    }
    const int slot = peerSlot[id];
    if (slot >= 0) {
        // The last peer fills the gap, so its table entry must follow it. If the dropped peer is
        // itself the last, the next line writes its old slot again, which is why -1 is stored at
        // the end.
        peers[slot] = peers[--peerCount];
        peerSlot[peers[slot].id] = slot;
        peerSlot[id] = -1;
    }
}

void FloorWorld::setFrequency(RadioSet& radio, int frequency) {
    radio.frequency = frequency;
    if (radio.transmitting) {
        stopTransmit(radio);
    }
    // The receivers were heard on the old frequency, so they are all let go. refreshMix then finds
    // none and only stops the noise.
    for (int i = 0; i < radio.receiverCount; ++i) {
        releaseEffect(radio.receivers[i]);
        radio.slotOf[radio.receivers[i].id] = -1;
    }
    radio.receiverCount = 0;
    refreshMix(radio);
}

void FloorWorld::startTransmit(RadioSet& radio) {
    radio.transmitting = true;
    // Only queued here; applyClipboard sends it with its closing broadcast, after the position.
    pending.append("|KX::startTransmit{", 19);
    pending.appendInt(radio.frequency);
    pending.append(",", 1);
    pending.appendInt(radio.range);
    pending.append("}", 1);
    host.hostSetSelfInt(kConnection, kInputDeactivated, 0);
    host.hostFlushSelf(kConnection);
    refreshMix(radio);
}

void FloorWorld::stopTransmit(RadioSet& radio) {
    radio.transmitting = false;
    pending.append("|KX::stopTransmit{}", 19);
    host.hostSetSelfInt(kConnection, kInputDeactivated, 1);
    host.hostFlushSelf(kConnection);
    // Receivers are still recorded while the radio transmits, so this brings their muting and the
    // noise back at once.
    refreshMix(radio);
}

FloorWorld::RadioSet* FloorWorld::radioTunedTo(int frequency) {
    // The long radio wins if both are tuned to the same frequency.
    if (longRadio.frequency == frequency) {
        return &longRadio;
    }
    if (shortRadio.frequency == frequency) {
        return &shortRadio;
    }
    return nullptr;
}

float FloorWorld::signalVolume(ClientId id, int peerRange) const {
    const int slot = peerSlot[id];
    // The -1 counts as silent wherever volumes are tested, and the range check also rules out a
    // division by zero.
    if (peerRange <= 0 || slot < 0) {
        return -1.0f;
    }
    const Peer& peer = peers[slot];
    double lx, ly, lz;
    localPoint(peer.x, peer.y, peer.z, &lx, &ly, &lz);
    const float distance = static_cast<float>(std::sqrt(lx * lx + ly * ly + lz * lz));
    // Falls in a straight line from 1 at the listener to 0 at the range and is negative beyond it.
    // With range 2000, a distance of 500 gives 0.75 and 2500 gives -0.25.
    return static_cast<float>(1.0 - static_cast<double>(distance) / peerRange);
}

// A new entry for the peer, in place of any it had; a voice the client created gets the effect.
void FloorWorld::takePeer(RadioSet& radio, ClientId id, float volume) {
    int& slot = radio.slotOf[id];
    if (slot < 0) {
        if (radio.receiverCount == kMaxPeers) {
            return;
        }
        slot = radio.receiverCount++;
    } else {
        // The assignment below replaces the whole entry, and the pointer to the old distortion
        // would be lost with it.
        releaseEffect(radio.receivers[slot]);
    }
    radio.receivers[slot] = Receiver{id, volume};
    if (voiceChannels[id] != nullptr) {
        attachChannel(radio.receivers[slot], voiceChannels[id]);
    }
}

void FloorWorld::attachChannel(Receiver& receiver, FMOD::Channel* channel) {
    // The effect already sits on this channel; going on would add the same DSP a second time.
    if (receiver.distortion != nullptr && receiver.channel == channel) {
        return;
    }
    receiver.channel = channel;
    if (receiver.distortion == nullptr) {
        audio->createDSPByType(FMOD_DSP_TYPE_DISTORTION, &receiver.distortion);
    }
    if (receiver.distortion != nullptr && channel != nullptr) {
        channel->addDSP(receiver.distortion, nullptr);
    }
}

void FloorWorld::releaseEffect(Receiver& receiver) {
    if (receiver.distortion != nullptr) {
        receiver.distortion->release();
        receiver.distortion = nullptr;
    }
}

void FloorWorld::peerStartTransmit(RadioSet& radio, ClientId id, int peerRange) {
    // The entry has to exist before the beep, because playBeep tests its volume. The slot is still
    // -1 afterwards if the radio had no room.
    takePeer(radio, id, signalVolume(id, peerRange));
    const int slot = radio.slotOf[id];
    if (slot >= 0) {
        playBeep(radio, radio.receivers[slot], false);
    }
    refreshMix(radio);
}

void FloorWorld::peerStopTransmit(RadioSet& radio, ClientId id) {
    const int slot = radio.slotOf[id];
    if (slot < 0) {
        return;
    }
    // Played while the entry still holds the peer's volume; a peer out of range ends without a
    // beep.
    playBeep(radio, radio.receivers[slot], true);
    releaseEffect(radio.receivers[slot]);
    // Filled from the end as in dropPeer, with -1 again written last in case the leaving peer was
    // the last entry.
    radio.receivers[slot] = radio.receivers[--radio.receiverCount];
    radio.slotOf[radio.receivers[slot].id] = slot;
    radio.slotOf[id] = -1;
    refreshMix(radio);
}

void FloorWorld::setVoiceVolume(RadioSet& radio, ClientId id, float volume) {
    const int slot = radio.slotOf[id];
    if (slot >= 0) {
        radio.receivers[slot].volume = volume;
    } else {
        takePeer(radio, id, volume);
    }
    refreshMix(radio);
}

void FloorWorld::playBeep(RadioSet& radio, const Receiver& receiver, bool end) {
    FMOD::Sound* sound = end ? radio.endBeep : radio.startBeep;
    if (radio.transmitting || receiver.volume <= 0.0f || sound == nullptr) {
        return;
    }
    // Started paused, so the volume is set before anything is heard.
    audio->playSound(FMOD_CHANNEL_REUSE, sound, true, &radio.beepChannel);
    if (radio.beepChannel != nullptr) {
        radio.beepChannel->setVolume(0.7f);
        radio.beepChannel->setPaused(false);
    }
}

void FloorWorld::refreshMix(RadioSet& radio) {
    if (radio.transmitting || radio.receiverCount == 0) {
        stopNoise(radio);
        return;
    }
    // One more than the maximum, for the closing 0 when all receivers land in the same list.
    ClientId audible[kMaxPeers + 1];
    ClientId silent[kMaxPeers + 1];
    int audibleCount = 0;
    int silentCount = 0;
    float strongest = 0.0f;
    for (int i = 0; i < radio.receiverCount; ++i) {
        const Receiver& receiver = radio.receivers[i];
        if (receiver.volume > strongest) {
            strongest = receiver.volume;
        }
        if (receiver.volume > 0.0f) {
            audible[audibleCount++] = receiver.id;
        } else {
            silent[silentCount++] = receiver.id;
        }
    }
    if (audibleCount != 0) {
        audible[audibleCount] = 0;
        host.hostUnmuteClients(kConnection, audible, nullptr);
    }
    if (silentCount != 0) {
        silent[silentCount] = 0;
        host.hostMuteClients(kConnection, silent, nullptr);
    }
    // Receivers that are all out of range produce no noise either.
    if (audibleCount == 0) {
        stopNoise(radio);
        return;
    }
    if (radio.noiseChannel == nullptr && radio.noiseDsp != nullptr) {
        audio->playDSP(FMOD_CHANNEL_FREE, radio.noiseDsp, false, &radio.noiseChannel);
    }
    if (radio.noiseChannel != nullptr) {
        const double c = strongest;
        // This is (1 - c) squared, halved, plus a floor of 0.025, so noise fades as the strongest
        // signal grows: about 0.525 near c = 0, 0.15 at 0.5 and 0.025 at 1.
        radio.noiseChannel->setVolume(static_cast<float>((1.0 - 2.0 * c + c * c) / 2.0 + 0.025f));
    }
}

void FloorWorld::stopNoise(RadioSet& radio) {
    if (radio.noiseChannel != nullptr) {
        radio.noiseChannel->stop();
        // The null pointer is what lets refreshMix start the noise again.
        radio.noiseChannel = nullptr;
    }
}

}  // namespace bench
