#pragma once
// A peer heard over a radio: its voice channel, the radio effect on it, and its signal.

#include "radio/radio_audio.h"

class RadioVoice {
public:
    explicit RadioVoice(RadioAudio* audio = nullptr, float volume = 0.0f) : volume(volume), audio(audio) {}
    ~RadioVoice();  // releases the effect
    RadioVoice(RadioVoice&& other) noexcept;
    RadioVoice& operator=(RadioVoice&& other) noexcept;
    RadioVoice(const RadioVoice&) = delete;
    RadioVoice& operator=(const RadioVoice&) = delete;

    VoiceChannelHandle audioChannel = nullptr;  // the client's, not ours
    RadioAudio::Effect distortion = nullptr;    // ours
    float volume = 0.0f;                        // 1 at the transmitter, 0 at the edge of its reach, below beyond

private:
    void releaseEffect();

    RadioAudio* audio;
};
