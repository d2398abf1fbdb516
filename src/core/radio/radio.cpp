/*
 * Runs one radio set: it opens and closes the microphone for a transmission, and keeps a table of
 * the peers on its frequency with a signal and a voice effect for each. Peer events change the
 * table and then call refreshMix, which sorts the peers into audible and silent, sends the mute
 * requests and sets the hiss. While the set is keyed the table is still kept up to date, but
 * beeps, hiss and effects are off; the release rebuilds the sound from the table.
 */
#include "radio/radio.h"

#include "host/host.h"
#include "messages/peer_messages.h"

#include <algorithm>
#include <cstring>

namespace {

const char kSource[] = "radio";

// What is left of the hiss under a signal of full strength, where the rest of the formula in
// refreshMix is 0.
const float kNoiseFloor = 0.025f;

}  // namespace

Radio::Radio(RadioListener& listener, RadioSet set)
    : range_(set == RadioSet::LongRange ? kLongRange : kShortRange), audio(makeRadioAudio(set)), listener(listener) {
    // The input mode is read once, here. If the query fails, restoreVad stays false and the end of
    // a transmission deactivates the input. The string belongs to the host's allocator, so it goes
    // back through freeMemory.
    char* vad = nullptr;
    if (checkHost(host::getPreprocessorValue("vad", &vad), kSource) && vad != nullptr) {
        restoreVad = std::strcmp(vad, "true") == 0;
        host::freeMemory(vad);
    }
}

// The order matters: RadioAudio wants its sounds released before the effects, and clearing the
// table makes each voice hand its effect back through audio, which must still exist. The
// microphone is not given back here, so a keyed set needs releaseForTeardown first.
Radio::~Radio() {
    audio->release();
    receivers.clear();
}

void Radio::setFrequency(int frequency) {
    // Tuning to the same frequency must not end a transmission or drop the peers being heard.
    if (frequency == frequency_) {
        return;
    }
    frequency_ = frequency;
    if (transmitting_) {
        stopTransmit();
    }
    // These peers were heard on the old frequency. The mix of the emptied table stops the hiss and
    // unmutes those muted for the volume.
    receivers.clear();
    refreshMix();
}

void Radio::setOutput(const RadioOutput& output) {
    // Taken before output_ changes, because mutesForVolume reads it. Only crossing into or out of
    // muting needs a new mix: where voices cannot be scaled, 50 to 0 does and 50 to 80 does not.
    const bool mutedForVolumeBefore = mutesForVolume();
    output_ = output;
    audio->setOutput(output);
    if (mutesForVolume() != mutedForVolumeBefore) {
        refreshMix();
    }
}

void Radio::startTransmit() {
    // Set first, since refreshMix and attachChannel go by it.
    transmitting_ = true;
    listener.queueMessage(messages::startTransmitMessage(frequency_, range_));
    // Voice activation would gate the input, so it is off for as long as the set is keyed.
    if (restoreVad) {
        checkHost(host::setPreprocessorValue("vad", "false"), kSource);
    }
    checkHost(host::setInputDeactivated(0), kSource);
    checkHost(host::flushSelfUpdates(), kSource);
    takeEffectsOff();
    refreshMix();
}

void Radio::stopTransmit() {
    // Must be false before putEffectsBack, or attachChannel would turn every voice away.
    transmitting_ = false;
    listener.queueMessage(messages::stopTransmitMessage());
    restoreMicrophone();
    putEffectsBack();
    refreshMix();
}

// Only the channel is forgotten; the effect stays with the entry. The null channel then lets
// attachChannel put the same effect back, even on an unchanged channel.
void Radio::takeEffectsOff() {
    for (auto& entry : receivers) {
        RadioVoice& voice = entry.second;
        if (voice.audioChannel != nullptr && voice.distortion != nullptr) {
            audio->undistortChannel(voice.audioChannel, voice.distortion);
        }
        voice.audioChannel = nullptr;
    }
}

// The client may have made a new channel for a peer while the set was keyed.
void Radio::putEffectsBack() {
    for (const auto& entry : receivers) {
        if (VoiceChannelHandle channel = listener.voiceChannelOf(entry.first)) {
            attachChannel(entry.first, channel);
        }
    }
}

void Radio::releaseForTeardown() {
    if (!transmitting_) {
        return;
    }
    transmitting_ = false;
    restoreMicrophone();
}

void Radio::restoreMicrophone() {
    if (restoreVad) {
        // Voice activation gates the input again; the input itself stays active.
        checkHost(host::setPreprocessorValue("vad", "true"), kSource);
        return;
    }
    checkHost(host::setInputDeactivated(1), kSource);
    checkHost(host::flushSelfUpdates(), kSource);
}

void Radio::queueFrequency() {
    if (transmitting_) {
        listener.queueMessage(messages::frequencyMessage(frequency_, range_));
    }
}

bool Radio::hears(ClientId peer) const {
    return !transmitting_ && receivers.count(peer) != 0;
}

// Falls in a straight line from 1 at the peer to 0 at its range and below 0 beyond: with a range
// of 2000, a distance of 500 gives 0.75 and 2500 gives -0.25. Testing the range first also keeps
// the division from meeting 0.
float Radio::signalVolume(ClientId peer, int peerRange) const {
    float distance = 0.0f;
    if (peerRange <= 0 || !listener.peerDistance(peer, &distance)) {
        return -1.0f;  // out of reach
    }
    return static_cast<float>(1.0 - static_cast<double>(distance) / peerRange);
}

// The new entry has no effect yet, so attachChannel cannot take its early return and
// distortChannel creates one.
void Radio::takePeer(ClientId peer, float volume) {
    receivers.put(peer, RadioVoice(audio.get(), volume));
    if (VoiceChannelHandle channel = listener.voiceChannelOf(peer)) {
        attachChannel(peer, channel);
    }
}

void Radio::peerStartTransmit(ClientId peer, int peerRange) {
    // The peer enters the table before the beep, because playBeep looks up its signal there;
    // peerStopTransmit beeps before it erases for the same reason.
    takePeer(peer, signalVolume(peer, peerRange));
    playBeep(peer, false);
    refreshMix();
}

void Radio::peerStopTransmit(ClientId peer) {
    if (receivers.count(peer) == 0) {
        return;
    }
    playBeep(peer, true);
    receivers.erase(peer);
    refreshMix();
}

void Radio::peerFrequency(ClientId peer, int peerRange) {
    setVoiceVolume(peer, signalVolume(peer, peerRange));
}

// A known peer keeps its entry and effect and only its signal changes. An unknown one is taken in
// without a start beep.
void Radio::setVoiceVolume(ClientId peer, float volume) {
    const auto known = receivers.find(peer);
    if (known != receivers.end()) {
        known->second.volume = volume;
    } else {
        takePeer(peer, volume);
    }
    refreshMix();
}

void Radio::attachChannel(ClientId peer, VoiceChannelHandle channel) {
    const auto known = receivers.find(peer);
    if (known == receivers.end() || transmitting_) {
        return;  // a keyed set puts its effect on no voice
    }
    RadioVoice& voice = known->second;
    if (voice.distortion != nullptr && voice.audioChannel == channel) {
        return;  // that voice carries this entry's effect already
    }
    voice.audioChannel = channel;
    // The entry's slot is passed, not its value, so that a first effect can be stored in it; a
    // later channel gets the effect already there.
    audio->distortChannel(channel, &voice.distortion);
}

void Radio::detachChannel(ClientId peer) {
    const auto known = receivers.find(peer);
    if (known != receivers.end()) {
        // The effect stays in the entry for the peer's next channel, and the null keeps
        // takeEffectsOff from touching the old one.
        known->second.audioChannel = nullptr;
    }
}

void Radio::playBeep(ClientId peer, bool end) {
    if (transmitting_) {
        return;
    }
    const auto known = receivers.find(peer);
    // A peer at the edge of its reach or beyond is not heard, so its beep is not either.
    if (known == receivers.end() || known->second.volume <= 0.0f) {
        return;
    }
    audio->playBeep(end);
}

void Radio::refreshMix() {
    // With both lists empty, requestMutes mutes nobody and only unmutes the voices that were muted
    // for the volume.
    if (transmitting_ || receivers.empty()) {
        audio->setHeardVoices(nullptr, 0);
        audible.clear();
        silent.clear();
        requestMutes();
        stopNoise();
        return;
    }
    float strongest = 0.0f;
    audible.clear();
    silent.clear();
    for (const auto& entry : receivers) {
        const float volume = entry.second.volume;
        if (volume > strongest) {
            strongest = volume;
        }
        if (volume > 0.0f) {
            audible.push_back(entry.first);
        } else {
            silent.push_back(entry.first);
        }
    }
    audio->setHeardVoices(audible.data(), audible.size());
    requestMutes();
    if (audible.empty()) {
        stopNoise();
        return;
    }
    const double c = strongest;
    // This is (1 - c)² / 2 plus the floor, so the hiss fades as the strongest signal grows: 0.025
    // at c = 1, 0.15 at c = 0.5, and close to 0.525 near the edge.
    audio->setHiss(static_cast<float>((1.0 - 2.0 * c + c * c) / 2.0 + kNoiseFloor));
}

void Radio::requestMutes() {
    const bool volumeMutes = mutesForVolume();
    unmuting.clear();
    muting.assign(silent.begin(), silent.end());
    if (volumeMutes) {
        muting.insert(muting.end(), audible.begin(), audible.end());
        std::sort(muting.begin(), muting.end());
    } else {
        unmuting.assign(audible.begin(), audible.end());
    }
    // A voice muted for the volume that this mix carries no longer is unmuted with the others.
    const bool carries = !transmitting_;
    // A peer still in the table is already in one of the lists above, so only those that left it
    // are added, or all of them once the set is keyed. At 0 % peer 3 is muted and remembered; if
    // it stops talking, this loop unmutes it.
    for (const ClientId peer : mutedForVolume) {
        if (!carries || receivers.count(peer) == 0) {
            unmuting.push_back(peer);
        }
    }
    std::sort(unmuting.begin(), unmuting.end());
    stillMutedForVolume.clear();
    if (volumeMutes) {
        stillMutedForVolume.assign(audible.begin(), audible.end());
    }
    mutedForVolume.swap(stillMutedForVolume);
    if (!unmuting.empty()) {
        // The 0 ends the list for the host. It is added after the sort, which would otherwise move
        // it to the front, and an empty list is not sent at all.
        unmuting.push_back(0);
        checkHost(host::unmuteClients(unmuting.data()), kSource);
    }
    if (!muting.empty()) {
        muting.push_back(0);
        checkHost(host::muteClients(muting.data()), kSource);
    }
}

void Radio::stopNoise() {
    audio->stopHiss();
}
