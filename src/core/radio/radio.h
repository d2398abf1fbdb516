#pragma once
// One radio set of the local player: tuning and keying (its transmitting side), and the
// peers it hears on its frequency with their beeps, distortion and background hiss.

#include "host/voice_types.h"
#include "radio/radio_audio.h"
#include "radio/radio_listener.h"
#include "radio/receiver_table.h"

#include <memory>
#include <string>
#include <vector>

class Radio {
public:
    static constexpr int kShortRange = 2000;
    static constexpr int kLongRange = 10000;

    Radio(RadioListener& listener, RadioSet set);
    ~Radio();
    Radio(const Radio&) = delete;
    Radio& operator=(const Radio&) = delete;

    int frequency() const { return frequency_; }
    const RadioOutput& output() const { return output_; }
    // Where and how loud the set plays, from the player's settings.
    void setOutput(const RadioOutput& output);
    int range() const { return range_; }
    bool transmitting() const { return transmitting_; }

    // Tuning and keying.
    void setFrequency(int frequency);
    void startTransmit();
    void stopTransmit();
    // Queues the frequency report of a keyed set on the listener, for every state it sends;
    // nothing while the set is not keyed.
    void queueFrequency();
    // Ends a transmission on teardown: the microphone returns to the user's mode, nothing
    // is announced and nothing is remixed, since the radio is about to go.
    void releaseForTeardown();

    // Reception.
    bool hears(ClientId peer) const;
    void peerStartTransmit(ClientId peer, int peerRange);
    void peerStopTransmit(ClientId peer);
    void peerFrequency(ClientId peer, int peerRange);
    void setVoiceVolume(ClientId peer, float volume);
    void attachChannel(ClientId peer, VoiceChannelHandle channel);
    void detachChannel(ClientId peer);
    void refreshMix();

    // Whether hears() holds for any peer.
    bool hearsAnyone() const { return !transmitting_ && !receivers.empty(); }
    // Calls visit(peer) for every peer hears() holds for.
    template <typename Visit>
    void forEachHeard(Visit visit) const {
        if (transmitting_) {
            return;
        }
        for (const auto& entry : receivers) {
            visit(entry.first);
        }
    }

private:
    friend class RadioInspector;  // reads the table and the sound for tests and tools

    float signalVolume(ClientId peer, int peerRange) const;
    // Takes a peer into the table; a voice the client created already gets the effect at once.
    void takePeer(ClientId peer, float volume);
    void playBeep(ClientId peer, bool end);
    void restoreMicrophone();
    void stopNoise();
    // A keyed set hears nothing: its voices lose the radio effect until the release, which
    // puts it on the voice each peer talks with then.
    void takeEffectsOff();
    void putEffectsBack();
    // A set at 0 % whose interface cannot scale a voice mutes the voices it carries.
    bool mutesForVolume() const { return output_.volumePercent == 0 && !audio->scalesVoices(); }
    // The mute and unmute requests of a mix; returns a voice the set no longer carries to the
    // unmuted state it would have at any other volume.
    void requestMutes();

    int frequency_ = 0;
    int range_;
    bool transmitting_ = false;
    bool restoreVad = false;
    RadioOutput output_;
    std::unique_ptr<RadioAudio> audio;
    ReceiverTable receivers;
    RadioListener& listener;
    // The mute and unmute lists of the last mix, kept to spare an allocation per change.
    std::vector<ClientId> audible;
    std::vector<ClientId> silent;
    std::vector<ClientId> unmuting;
    std::vector<ClientId> muting;
    // The voices muted for the set's volume alone, in id order.
    std::vector<ClientId> mutedForVolume;
    std::vector<ClientId> stillMutedForVolume;
};
