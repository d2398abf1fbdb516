/*
 * Plays a radio's beeps and hiss through the client's FMOD system and puts distortion effects on
 * voice channels. The constructor fetches the system first, because the sounds and the noise
 * oscillator are made from it. A missing system, sound or oscillator stays a null pointer, and the
 * later calls then skip their work, leaving that sound silent. The beeps and the hiss share one
 * gain. Distortion effects are kept by the caller, who hands them back through releaseEffect;
 * release() does not touch them.
 */
#include "fmod_radio_audio.h"

#include "api8_host.h"
#include "host/host.h"
#include "radio/radio_beeps.h"
#include "sounds/sound_files.h"

#include <cstring>

namespace {

const char kSource[] = "radio";  // log lines name the radio that asked

const float kBeepVolume = 0.7f;
const float kNoiseWaveform = 5.0f;  // the oscillator's noise waveform
// FMOD_OPENMEMORY makes createSound take its first argument as the address of the file's bytes
// instead of a file name.
const FMOD_MODE kSampleFromMemory = FMOD_LOOP_OFF | FMOD_2D | FMOD_CREATESAMPLE | FMOD_OPENMEMORY;

}  // namespace

std::unique_ptr<RadioAudio> makeRadioAudio(RadioSet set) {
    return std::make_unique<FmodRadioAudio>(set);
}

FmodRadioAudio::FmodRadioAudio(RadioSet set) {
    checkHost(api8::hostFunctions.hostPlaybackSystem(host::currentConnection, &fmodSystem), kSource);
    const RadioBeeps beeps = beepsOf(set);
    endBeep = loadSound(beeps.endBeep);
    // A set without a start beep leaves startBeep null, and playBeep(false) then does nothing.
    if (beeps.startBeep != nullptr) {
        startBeep = loadSound(beeps.startBeep);
    }
    if (fmodSystem != nullptr) {
        fmodSystem->createDSPByType(FMOD_DSP_TYPE_OSCILLATOR, &noiseDsp);
        if (noiseDsp != nullptr) {
            noiseDsp->setParameter(0, kNoiseWaveform);
        }
    }
}

// Each pointer is cleared once its object is gone, so a second call does nothing and a late
// playBeep or setHiss finds nothing to play. The hiss stops before its oscillator is released,
// since the channel is still playing it.
void FmodRadioAudio::release() {
    if (endBeep != nullptr) {
        endBeep->release();
        endBeep = nullptr;
    }
    if (startBeep != nullptr) {
        startBeep->release();
        startBeep = nullptr;
    }
    if (beepChannel != nullptr) {
        beepChannel->stop();
        beepChannel = nullptr;
    }
    stopHiss();
    if (noiseDsp != nullptr) {
        noiseDsp->release();
        noiseDsp = nullptr;
    }
}

FMOD::Sound* FmodRadioAudio::loadSound(const char* name) {
    const SoundFile* file = findSoundFile(name);
    if (fmodSystem == nullptr || file == nullptr) {
        return nullptr;
    }
    FMOD_CREATESOUNDEXINFO info;
    std::memset(&info, 0, sizeof info);
    // FMOD needs cbsize to recognise the structure, and length because bytes in memory do not tell
    // where they end.
    info.cbsize = sizeof info;
    info.length = static_cast<unsigned int>(file->size);
    FMOD::Sound* sound = nullptr;
    fmodSystem->createSound(reinterpret_cast<const char*>(file->bytes), kSampleFromMemory, &info, &sound);
    return sound;
}

// Turns percent into a factor: 50 gives 0.5, and a hiss asked for at 0.4 drops to 0.2 at once. A
// beep already playing keeps its volume; the next one takes the new gain.
void FmodRadioAudio::setOutput(const RadioOutput& output) {
    gain = static_cast<float>(output.volumePercent) / 100.0f;
    if (noiseChannel != nullptr) {
        noiseChannel->setVolume(hissLevel * gain);
    }
}

void FmodRadioAudio::playBeep(bool end) {
    FMOD::Sound* sound = end ? endBeep : startBeep;
    if (sound == nullptr || fmodSystem == nullptr) {
        return;
    }
    // Reusing beepChannel makes a new beep replace the one still playing. It starts paused so that
    // the volume is set before anything is heard: 0.7 * 0.5 = 0.35 at 50 percent.
    fmodSystem->playSound(FMOD_CHANNEL_REUSE, sound, true, &beepChannel);
    if (beepChannel != nullptr) {
        beepChannel->setVolume(kBeepVolume * gain);
        beepChannel->setPaused(false);
    }
}

// Only the first call after a stop starts the oscillator; later ones just change the volume. The
// level is stored without the gain so that setOutput can scale it afresh.
void FmodRadioAudio::setHiss(float volume) {
    if (noiseChannel == nullptr && fmodSystem != nullptr && noiseDsp != nullptr) {
        fmodSystem->playDSP(FMOD_CHANNEL_FREE, noiseDsp, false, &noiseChannel);
    }
    hissLevel = volume;
    if (noiseChannel != nullptr) {
        noiseChannel->setVolume(volume * gain);
    }
}

void FmodRadioAudio::stopHiss() {
    if (noiseChannel != nullptr) {
        noiseChannel->stop();
        // A null channel makes hissing() false and lets the next setHiss start the noise again;
        // the oscillator itself is kept for that.
        noiseChannel = nullptr;
    }
}

void FmodRadioAudio::distortChannel(VoiceChannelHandle channel, Effect* effect) {
    auto* distortion = static_cast<FMOD::DSP*>(*effect);
    if (distortion == nullptr && fmodSystem != nullptr) {
        // Created on first use and stored in the caller's slot, so later calls with the same slot
        // reuse this effect.
        fmodSystem->createDSPByType(FMOD_DSP_TYPE_DISTORTION, &distortion);
        *effect = distortion;
    }
    if (distortion != nullptr && channel != nullptr) {
        static_cast<FMOD::Channel*>(channel)->addDSP(distortion, nullptr);
    }
}

// An effect serves one voice at a time: taking it out of the chain it sits in takes it off that
// voice's channel.
void FmodRadioAudio::undistortChannel(VoiceChannelHandle channel, Effect effect) {
    if (effect != nullptr && channel != nullptr) {
        static_cast<FMOD::DSP*>(effect)->remove();
    }
}

void FmodRadioAudio::releaseEffect(Effect effect) {
    if (effect != nullptr) {
        static_cast<FMOD::DSP*>(effect)->release();
    }
}
