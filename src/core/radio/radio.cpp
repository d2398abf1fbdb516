#include "radio/radio.h"

#include "host/host.h"
#include "messages/peer_messages.h"

#include <cstring>

namespace {

const char kSource[] = "radio";

const float kNoiseFloor = 0.025f;

}  // namespace

Radio::Radio(RadioListener& listener, bool longRange)
    : range_(longRange ? kLongRange : kShortRange), audio(makeRadioAudio(longRange)), listener(listener) {
    char* vad = nullptr;
    if (checkHost(host::getPreprocessorValue("vad", &vad), kSource) && vad != nullptr) {
        restoreVad = std::strcmp(vad, "true") == 0;
        host::freeMemory(vad);
    }
}

Radio::~Radio() {
    audio->release();
    receivers.clear();
}

void Radio::setFrequency(int frequency) {
    if (frequency == frequency_) {
        return;
    }
    frequency_ = frequency;
    if (transmitting_) {
        stopTransmit();
    }
    receivers.clear();
    refreshMix();
}

void Radio::setOutput(const RadioOutput& output) {
    output_ = output;
    audio->setOutput(output);
}

void Radio::startTransmit() {
    transmitting_ = true;
    listener.queueMessage(messages::startTransmitMessage(frequency_, range_));
    if (restoreVad) {
        checkHost(host::setPreprocessorValue("vad", "false"), kSource);
    }
    checkHost(host::setInputDeactivated(0), kSource);
    checkHost(host::flushSelfUpdates(), kSource);
    refreshMix();
}

void Radio::stopTransmit() {
    transmitting_ = false;
    listener.queueMessage(messages::stopTransmitMessage());
    restoreMicrophone();
    refreshMix();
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

float Radio::signalVolume(ClientId peer, int peerRange) const {
    float distance = 0.0f;
    if (peerRange <= 0 || !listener.peerDistance(peer, &distance)) {
        return -1.0f;  // out of reach
    }
    return static_cast<float>(1.0 - static_cast<double>(distance) / peerRange);
}

void Radio::takePeer(ClientId peer, float volume) {
    receivers.put(peer, RadioVoice(audio.get(), volume));
    if (VoiceChannelHandle channel = listener.voiceChannelOf(peer)) {
        attachChannel(peer, channel);
    }
}

void Radio::peerStartTransmit(ClientId peer, int peerRange) {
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
    if (known == receivers.end()) {
        return;
    }
    RadioVoice& voice = known->second;
    if (voice.distortion != nullptr && voice.audioChannel == channel) {
        return;  // that voice carries this entry's effect already
    }
    voice.audioChannel = channel;
    audio->distortChannel(channel, &voice.distortion);
}

void Radio::detachChannel(ClientId peer) {
    const auto known = receivers.find(peer);
    if (known != receivers.end()) {
        known->second.audioChannel = nullptr;
    }
}

void Radio::playBeep(ClientId peer, bool end) {
    if (transmitting_) {
        return;
    }
    const auto known = receivers.find(peer);
    if (known == receivers.end() || known->second.volume <= 0.0f) {
        return;
    }
    audio->playBeep(end);
}

void Radio::refreshMix() {
    if (transmitting_ || receivers.empty()) {
        audio->setHeardVoices(nullptr, 0);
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
    const size_t heard = audible.size();
    audio->setHeardVoices(audible.data(), heard);
    if (!audible.empty()) {
        audible.push_back(0);
        checkHost(host::unmuteClients(audible.data()), kSource);
    }
    if (!silent.empty()) {
        silent.push_back(0);
        checkHost(host::muteClients(silent.data()), kSource);
    }
    if (audible.empty()) {
        stopNoise();
        return;
    }
    const double c = strongest;
    audio->setHiss(static_cast<float>((1.0 - 2.0 * c + c * c) / 2.0 + kNoiseFloor));
}

void Radio::stopNoise() {
    audio->stopHiss();
}
