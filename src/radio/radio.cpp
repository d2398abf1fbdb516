/*
 * Plays the part of one radio set over the host's calls and FMOD: it opens the microphone to
 * transmit, and keeps a table of the peers it receives with their signal volumes. The calls that
 * change the table end in refreshMix(), which mutes or unmutes those peers and sets the background
 * noise from the strongest signal. While the radio transmits it does not receive: hears() is
 * false, no beep starts and the noise stops. Sounds, effects and channels may be null, so their
 * uses are guarded.
 */
#include "radio/radio.h"

#include "host/host.h"
#include "listener/self.h"
#include "messaging/peer_messages.h"

#include <QResource>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const char kSource[] = "radio";

const char kShortEndBeep[] = ":/sound/rbt_short.wav";
const char kLongEndBeep[] = ":/sound/rbt_long.wav";
const char kLongStartBeep[] = ":/sound/beep_in_long.wav";

const int kInputDeactivated = 10;
const float kBeepVolume = 0.7f;
const float kNoiseFloor = 0.025f;
const float kNoiseWaveform = 5.0f;  // the oscillator's noise waveform
const FMOD_MODE kSampleFromMemory = FMOD_LOOP_OFF | FMOD_2D | FMOD_CREATESAMPLE | FMOD_OPENMEMORY;

}  // namespace

Radio::Radio(Self& owner, bool longRange) : range_(longRange ? kLongRange : kShortRange), owner(owner) {
    checkHost(hostFunctions.hostPlaybackSystem(currentConnection, &fmodSystem), kSource);
    if (longRange) {
        endBeep = loadSound(kLongEndBeep);
        startBeep = loadSound(kLongStartBeep);
    } else {
        endBeep = loadSound(kShortEndBeep);
    }
    if (fmodSystem != nullptr) {
        fmodSystem->createDSPByType(FMOD_DSP_TYPE_OSCILLATOR, &noiseDsp);
        if (noiseDsp != nullptr) {
            noiseDsp->setParameter(0, kNoiseWaveform);
        }
    }
    char* vad = nullptr;
    // The setting is read once, here: if voice activation was on, startTransmit() switches it off
    // and restoreMicrophone() switches it on again. The string is the host's allocation, so it
    // goes back through hostFree().
    if (checkHost(hostFunctions.hostGetPreprocessorValue(currentConnection, "vad", &vad), kSource) && vad != nullptr) {
        restoreVad = std::strcmp(vad, "true") == 0;
        hostFunctions.hostFree(vad);
    }
}

Radio::~Radio() {
    if (endBeep != nullptr) {
        endBeep->release();
    }
    if (startBeep != nullptr) {
        startBeep->release();
    }
    if (beepChannel != nullptr) {
        beepChannel->stop();
    }
    if (noiseChannel != nullptr) {
        noiseChannel->stop();
    }
    if (noiseDsp != nullptr) {
        noiseDsp->release();
    }
    receivers.clear();
}

FMOD::Sound* Radio::loadSound(const QString& path) {
    const QResource resource(path, QLocale());
    if (fmodSystem == nullptr || !resource.isValid() || resource.data() == nullptr || resource.size() <= 0) {
        return nullptr;
    }
    FMOD_CREATESOUNDEXINFO info;
    std::memset(&info, 0, sizeof info);
    // FMOD needs the structure's size and, for a sound in memory, its length in bytes.
    info.cbsize = sizeof info;
    info.length = static_cast<unsigned int>(resource.size());
    FMOD::Sound* sound = nullptr;
    fmodSystem->createSound(reinterpret_cast<const char*>(resource.data()), kSampleFromMemory, &info, &sound);
    return sound;
}

void Radio::setFrequency(int frequency) {
    if (frequency == frequency_) {
        return;
    }
    frequency_ = frequency;
    if (transmitting_) {
        stopTransmit();
    }
    // These peers were heard on the old frequency; those on the new one come in through later peer
    // calls. Setting the same frequency again returns above and keeps the table.
    receivers.clear();
    refreshMix();
}

void Radio::startTransmit() {
    transmitting_ = true;
    owner.queueMessage(messages::startTransmitMessage(frequency_, range_));
    // Voice activation would gate the input during the transmission, so it is off until
    // restoreMicrophone().
    if (restoreVad) {
        checkHost(hostFunctions.hostSetPreprocessorValue(currentConnection, "vad", "false"), kSource);
    }
    checkHost(hostFunctions.hostSetSelfInt(currentConnection, kInputDeactivated, 0), kSource);
    checkHost(hostFunctions.hostFlushSelf(currentConnection), kSource);
    refreshMix();
}

void Radio::stopTransmit() {
    transmitting_ = false;
    owner.queueMessage(messages::stopTransmitMessage());
    restoreMicrophone();
    refreshMix();
}

// Unlike stopTransmit(), this queues no message and leaves the mix alone; only the microphone is
// put back.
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
        checkHost(hostFunctions.hostSetPreprocessorValue(currentConnection, "vad", "true"), kSource);
        return;
    }
    checkHost(hostFunctions.hostSetSelfInt(currentConnection, kInputDeactivated, 1), kSource);
    checkHost(hostFunctions.hostFlushSelf(currentConnection), kSource);
}

void Radio::queueFrequency() {
    if (transmitting_) {
        owner.queueMessage(messages::frequencyMessage(frequency_, range_));
    }
}

bool Radio::hears(ClientId peer) const {
    return !transmitting_ && receivers.count(peer) != 0;
}

float Radio::signalVolume(ClientId peer, int peerRange) const {
    const auto known = owner.peerPositions.find(peer);
    if (peerRange <= 0 || known == owner.peerPositions.end()) {
        return -1.0f;  // out of reach
    }
    const QVector3D& p = known->second.position;
    const Point3 local = owner.worldToLocal.map({p.x(), p.y(), p.z()});
    const float distance = roundToFloat(std::sqrt(local.x * local.x + local.y * local.y + local.z * local.z));
    return static_cast<float>(1.0 - static_cast<double>(distance) / peerRange);
}

void Radio::peerStartTransmit(ClientId peer, int peerRange) {
    // Entered before the beep, since playBeep() looks up the peer's volume in the table; an older
    // entry is replaced and its effect released.
    receivers.put(peer, RadioVoice(signalVolume(peer, peerRange)));
    playBeep(peer, false);
    refreshMix();
}

void Radio::peerStopTransmit(ClientId peer) {
    if (receivers.count(peer) == 0) {
        return;
    }
    // The beep needs the entry's volume, so it comes before the erase.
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
        // Changed in place, so that the voice keeps its channel and distortion; a peer not yet in
        // the table gets an entry without a start beep.
        known->second.volume = volume;
    } else {
        receivers.put(peer, RadioVoice(volume));
    }
    refreshMix();
}

void Radio::attachChannel(ClientId peer, FMOD::Channel* channel) {
    const auto known = receivers.find(peer);
    if (known == receivers.end()) {
        return;
    }
    RadioVoice& voice = known->second;
    voice.audioChannel = channel;
    // The effect is made once per entry and serves again when the peer's voice comes on another
    // channel.
    if (voice.distortion == nullptr && fmodSystem != nullptr) {
        fmodSystem->createDSPByType(FMOD_DSP_TYPE_DISTORTION, &voice.distortion);
    }
    if (voice.distortion != nullptr && channel != nullptr) {
        channel->addDSP(voice.distortion, nullptr);
    }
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
    FMOD::Sound* sound = end ? endBeep : startBeep;
    if (sound == nullptr || fmodSystem == nullptr) {
        return;
    }
    // Started paused, so that the volume is set before anything sounds. The channel is reused, so
    // a new beep cuts off one still playing.
    fmodSystem->playSound(FMOD_CHANNEL_REUSE, sound, true, &beepChannel);
    if (beepChannel != nullptr) {
        beepChannel->setVolume(kBeepVolume);
        beepChannel->setPaused(false);
    }
}

void Radio::refreshMix() {
    if (transmitting_ || receivers.empty()) {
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
    if (!audible.empty()) {
        // A zero ends the id list for the host. It is added only to a list that has ids, so the
        // later check of audible still tells whether anyone is heard.
        audible.push_back(0);
        checkHost(hostFunctions.hostUnmuteClients(currentConnection, audible.data(), nullptr), kSource);
    }
    if (!silent.empty()) {
        silent.push_back(0);
        checkHost(hostFunctions.hostMuteClients(currentConnection, silent.data(), nullptr), kSource);
    }
    if (audible.empty()) {
        stopNoise();
        return;
    }
    if (noiseChannel == nullptr && fmodSystem != nullptr && noiseDsp != nullptr) {
        fmodSystem->playDSP(FMOD_CHANNEL_FREE, noiseDsp, false, &noiseChannel);
    }
    if (noiseChannel != nullptr) {
        const double c = strongest;
        // Equals (1 - c) squared, halved, plus the floor: 0.025 at full signal, 0.15 at half,
        // close to 0.525 near the edge of reach.
        noiseChannel->setVolume(static_cast<float>((1.0 - 2.0 * c + c * c) / 2.0 + kNoiseFloor));
    }
}

void Radio::stopNoise() {
    if (noiseChannel != nullptr) {
        noiseChannel->stop();
        // With the channel null, the next refreshMix() that finds an audible peer starts the noise
        // anew.
        noiseChannel = nullptr;
    }
}
