#pragma once
// What the fuzz targets read of an interface-8 radio's sound: the channel of the client's audio
// library that its hiss plays on.

#include "fmod_radio_audio.h"
#include "radio/radio_inspector.h"

class FmodRadioInspector {
public:
    // Null while the set plays no hiss. This module's sets all sound through FmodRadioAudio
    // (makeRadioAudio).
    static const FMOD::Channel* noise(const Radio& radio) {
        return static_cast<const FmodRadioAudio&>(RadioInspector(radio).sound()).noiseChannel;
    }
};
