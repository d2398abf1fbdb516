/*
 * Carries out what one radio set decides about its sound. Beeps go to the client as file paths,
 * while hiss, ear, volume and the effect on voices go to the shared mixer under this set's radio
 * index. The object remembers the hiss volume and the voices it last published, so that it can
 * answer for them and send the mixer only the changes. Because the mixer outlives the object,
 * release has to undo everything set there, and the destructor calls it too.
 */
#include "mixer_radio_audio.h"

#include "api26_host.h"
#include "beep_files.h"
#include "host/host.h"
#include "radio/radio_beeps.h"

#include <algorithm>

namespace {

// Log lines name this file, so that a line number cannot be read as radio.cpp's.
const char kSource[] = "mixer_radio_audio";

}  // namespace

std::unique_ptr<RadioAudio> makeRadioAudio(RadioSet set) {
    return std::make_unique<MixerRadioAudio>(api26::mixer(), set);
}

// The paths are built from the two names, so the names have to stay declared before them in the
// class: members are initialised in that order.
MixerRadioAudio::MixerRadioAudio(RadioMixer& mixer, RadioSet set)
    : mixer(mixer),
      radio(set == RadioSet::LongRange ? RadioMixer::kLongRangeRadio : RadioMixer::kShortRangeRadio),
      endBeepName(beepsOf(set).endBeep),
      startBeepName(beepsOf(set).startBeep),
      endBeep(beepFilePath(endBeepName)),
      startBeep(startBeepName != nullptr ? beepFilePath(startBeepName) : std::string()) {}

MixerRadioAudio::~MixerRadioAudio() {
    release();
}

void MixerRadioAudio::release() {
    // An empty list switches the effect off for each voice still held. A second release finds none
    // left, so calling it again before the destructor does no harm.
    setHeardVoices(nullptr, 0);
    stopHiss();
    // The mixer outlives the set: the next game's set starts as nobody set it up.
    mixer.setOutput(radio, Ear::Both, 1.0f);
}

namespace {

Ear mixerEar(RadioEar ear) {
    return ear == RadioEar::Left ? Ear::Left : ear == RadioEar::Right ? Ear::Right : Ear::Both;
}

}  // namespace

void MixerRadioAudio::setOutput(const RadioOutput& output) {
    const Ear ear = mixerEar(output.ear);
    // The mixer takes a factor where the setting is a percentage: 50 becomes 0.5.
    mixer.setOutput(radio, ear, static_cast<float>(output.volumePercent) / 100.0f);
    // playWaveFile is given only a path, without ear or volume, so any other setting needs files
    // that already carry both. Default output goes back to the plain files.
    if (output.isDefault()) {
        endBeep = beepFilePath(endBeepName);
        startBeep = startBeepName != nullptr ? beepFilePath(startBeepName) : std::string();
        return;
    }
    endBeep = placedBeepFilePath(endBeepName, ear, output.volumePercent);
    startBeep = startBeepName != nullptr ? placedBeepFilePath(startBeepName, ear, output.volumePercent) : std::string();
}

void MixerRadioAudio::playBeep(bool end) {
    const std::string& file = end ? endBeep : startBeep;
    if (!file.empty()) {
        checkHost(api26::hostTable.playWaveFile(host::currentConnection, file.c_str()), kSource);
    }
}

void MixerRadioAudio::setHiss(float volume) {
    hiss = volume;
    mixer.setNoise(radio, volume);
}

void MixerRadioAudio::stopHiss() {
    hiss = 0.0f;
    mixer.setNoise(radio, 0.0f);
}

// Publishes the difference between the old list and the new one: from {3, 5} to {5, 9}, voice 3
// loses the effect, 9 gains it and 5 is not touched. Both lists are searched by halves, so peers
// must come in ascending id order; the copy kept at the end is the next call's old list.
void MixerRadioAudio::setHeardVoices(const ClientId* peers, size_t count) {
    const ClientId* end = peers + count;
    for (ClientId gone : heard) {
        if (!std::binary_search(peers, end, gone)) {
            mixer.setVoiceEffect(radio, gone, false);
        }
    }
    for (const ClientId* peer = peers; peer != end; ++peer) {
        if (!std::binary_search(heard.begin(), heard.end(), *peer)) {
            mixer.setVoiceEffect(radio, *peer, true);
        }
    }
    heard.assign(peers, end);
}
