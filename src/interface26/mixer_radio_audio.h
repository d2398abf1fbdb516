#pragma once
// A radio's sound in the interface-26 module: the beeps are the client's to play from the
// plugin's files; the radio effect on the voices it hears and its hiss are the plugin's own
// mixer's, to which this publishes what the radio decided.

#include "mixer/radio_mixer.h"
#include "radio/radio_audio.h"

#include <string>
#include <vector>

class MixerRadioAudio : public RadioAudio {
public:
    MixerRadioAudio(RadioMixer& mixer, RadioSet set);
    ~MixerRadioAudio() override;
    MixerRadioAudio(const MixerRadioAudio&) = delete;
    MixerRadioAudio& operator=(const MixerRadioAudio&) = delete;

    void release() override;
    // The mixer plays the set's voices and hiss at its ear and volume; its beeps come from
    // files made for them.
    void setOutput(const RadioOutput& output) override;
    void playBeep(bool end) override;
    void setHiss(float volume) override;
    void stopHiss() override;
    bool hissing() const override { return hiss > 0.0f; }
    // The client hands out no voice channels: the mixer carries the effect.
    void distortChannel(VoiceChannelHandle, Effect*) override {}
    void undistortChannel(VoiceChannelHandle, Effect) override {}
    void releaseEffect(Effect) override {}
    void setHeardVoices(const ClientId* peers, size_t count) override;
    // The mixer plays every voice of the set at the set's volume.
    bool scalesVoices() const override { return true; }

private:
    RadioMixer& mixer;
    RadioMixer::RadioIndex radio;
    const char* endBeepName;
    const char* startBeepName;  // null for a set without one
    std::string endBeep;        // the files, as the client takes them; "" for none
    std::string startBeep;
    float hiss = 0.0f;
    std::vector<ClientId> heard;  // in id order, as the mixer has them
};
