#pragma once
// A peer heard over a radio: its voice channel, the distortion effect on it, and its signal.

#include "fmod_audio.h"

class RadioVoice {
public:
    explicit RadioVoice(float volume = 0.0f) : volume(volume) {}
    ~RadioVoice();  // releases the distortion effect
    RadioVoice(RadioVoice&& other) noexcept;
    RadioVoice& operator=(RadioVoice&& other) noexcept;
    RadioVoice(const RadioVoice&) = delete;
    RadioVoice& operator=(const RadioVoice&) = delete;

    FMOD::Channel* audioChannel = nullptr;  // the client's, not ours
    FMOD::DSP* distortion = nullptr;        // ours
    float volume = 0.0f;                    // 1 at the transmitter, 0 at the edge of its reach, below beyond
};
