#pragma once
// The sound of one radio set: its beeps, its background hiss and the radio effect on the
// voices it carries. The radio decides when; each plugin interface makes the sound its own
// way (interface 8 through the client's audio library, interface 26 in the plugin's mixer).

#include "host/voice_types.h"
#include "radio/radio_output.h"
#include "radio/radio_set.h"

#include <cstddef>
#include <memory>

class RadioAudio {
public:
    // An effect on one peer's voice, owned by the radio's entry for that peer.
    using Effect = void*;

    virtual ~RadioAudio() = default;

    // Releases the sounds and stops what plays; the entries' effects go after this.
    virtual void release() = 0;

    // Where and how loud everything of this set plays from now on; a new set plays as
    // RadioOutput{} until told otherwise.
    virtual void setOutput(const RadioOutput& output) = 0;

    // The end beep, or the start beep where the set has one.
    virtual void playBeep(bool end) = 0;
    // Plays the background hiss at that volume, starting it when silent.
    virtual void setHiss(float volume) = 0;
    virtual void stopHiss() = 0;
    virtual bool hissing() const = 0;

    // Puts the radio effect on a peer's voice channel; creates the entry's effect first when
    // it has none. Where the interface hands out no channels this is never called.
    virtual void distortChannel(VoiceChannelHandle channel, Effect* effect) = 0;
    // Takes the effect off a voice channel that carries it; the effect stays the entry's.
    virtual void undistortChannel(VoiceChannelHandle channel, Effect effect) = 0;
    virtual void releaseEffect(Effect effect) = 0;
    // The peers heard aloud through this set now (in id order), for an interface that puts the
    // effect on their voices itself; a keyed set hears none.
    virtual void setHeardVoices(const ClientId* peers, size_t count) = 0;
    // Whether the set's volume reaches the voices it carries. Where it cannot, a set at 0 %
    // mutes them instead.
    virtual bool scalesVoices() const = 0;
};

// The interface's audio for that set, made for the current connection.
std::unique_ptr<RadioAudio> makeRadioAudio(RadioSet set);
