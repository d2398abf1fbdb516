#pragma once
// A radio's sound through the interface-8 client's audio library: two beep sounds from the
// compiled-in files, an oscillator playing noise as the hiss, a distortion effect per voice.

#include "api8/fmod_audio.h"
#include "radio/radio_audio.h"

class FmodRadioAudio : public RadioAudio {
public:
    explicit FmodRadioAudio(RadioSet set);  // asks the client for its playback system
    FmodRadioAudio(const FmodRadioAudio&) = delete;
    FmodRadioAudio& operator=(const FmodRadioAudio&) = delete;

    void release() override;
    // The volume holds for the beeps and the hiss. The ear cannot: the client's audio library
    // offers the plugin no call that pans a channel, so they stay in the middle (the voices go
    // to the ear by their position, which the listener sets).
    void setOutput(const RadioOutput& output) override;
    void playBeep(bool end) override;
    void setHiss(float volume) override;
    void stopHiss() override;
    bool hissing() const override { return noiseChannel != nullptr; }
    void distortChannel(VoiceChannelHandle channel, Effect* effect) override;
    void undistortChannel(VoiceChannelHandle channel, Effect effect) override;
    void releaseEffect(Effect effect) override;
    void setHeardVoices(const ClientId*, size_t) override {}  // the channels carry the effect
    // The voice channels are the client's: the plugin may not change their volume.
    bool scalesVoices() const override { return false; }

private:
    friend class FmodRadioInspector;  // reads the hiss's channel

    FMOD::Sound* loadSound(const char* name);  // one of the module's sound files

    FMOD::System* fmodSystem = nullptr;
    FMOD::Sound* endBeep = nullptr;
    FMOD::Sound* startBeep = nullptr;
    FMOD::Channel* beepChannel = nullptr;
    FMOD::Channel* noiseChannel = nullptr;
    FMOD::DSP* noiseDsp = nullptr;
    float gain = 1.0f;       // the player's volume for this set
    float hissLevel = 0.0f;  // as the radio asked, before the gain
};
