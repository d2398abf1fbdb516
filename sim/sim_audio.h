#pragma once
// The simulated audio system: defines the FMOD operations the plugin calls, keeps sounds,
// channels and effects as real objects, records every call and keeps a ledger of what is
// alive, so that tests can see every beep, every noise volume and every leak.

#include "fmod_audio.h"

#include <string>
#include <vector>

namespace sim {

enum class AudioKind { Sound, Dsp, Channel };

struct SoundInfo {
    int id;                   // "Sound#<id>" in call records
    FMOD::System* system;
    bool alive;
    std::vector<unsigned char> bytes;  // the WAV file as handed over
    int sampleRate;
    double durationMs;
    FMOD_MODE mode;
};

struct DspInfo {
    int id;  // "DSP#<id>"
    FMOD::System* system;
    bool alive;
    FMOD_DSP_TYPE type;
    std::vector<std::pair<int, float>> parameters;  // every setParameter, in order
};

struct ChannelInfo {
    int id;  // "Channel#<id>"
    FMOD::System* system;
    bool voice;      // created by the client for a speaker, not by the plugin
    bool playing;    // false once stopped (or a beep ran out)
    bool paused;
    float volume;
    FMOD::Sound* sound;              // what plays on it, if a sound
    FMOD::DSP* dsp;                  // what plays on it, if an effect (the noise)
    std::vector<FMOD::DSP*> effects;  // added with addDSP, in order
    double elapsedMs;                // play time since the last unpause/start
};

// One playSound or playDSP, kept for reports ("the end beep played").
struct PlayRecord {
    FMOD::System* system;
    FMOD::Channel* channel;
    FMOD::Sound* sound;  // null for playDSP
    FMOD::DSP* dsp;      // null for playSound
    double atMs;         // the audio clock when it was played
};

class SimAudio {
public:
    // Systems stand for one voice client's playback system each.
    FMOD::System* createSystem();
    // The client's channel for a speaker's voice: owned by the client, never by the plugin.
    FMOD::Channel* createVoiceChannel(FMOD::System* system);

    const SoundInfo* sound(const FMOD::Sound* sound) const;
    const DspInfo* dsp(const FMOD::DSP* dsp) const;
    const ChannelInfo* channel(const FMOD::Channel* channel) const;

    // The ledger: objects the plugin created and did not release (null system: all systems).
    int liveSounds(const FMOD::System* system = nullptr) const;
    int liveDsps(const FMOD::System* system = nullptr) const;
    // Channels started by the plugin that still play (beeps until they run out, the noise).
    std::vector<const ChannelInfo*> playingChannels(const FMOD::System* system = nullptr) const;
    // The noise: a playing channel whose source is an oscillator effect.
    std::vector<const ChannelInfo*> noiseChannels(const FMOD::System* system = nullptr) const;

    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    const std::vector<PlayRecord>& plays() const { return plays_; }
    // Misuse seen: a call on a released or unknown object, a bad argument.
    const std::vector<std::string>& faults() const { return faults_; }

    // Lets the next n createSound / createDSPByType calls fail (the object stays absent).
    void failCreateSound(int n) { failSounds_ = n; }
    void failCreateDsp(int n) { failDsps_ = n; }

    // Advances the audio clock: beeps whose sound has played to its end stop by themselves.
    void advance(double ms);
    double nowMs() const { return nowMs_; }

    // Forgets everything (objects are kept allocated until then, so that stale handles
    // are caught instead of reused).
    void reset();

    // Used by the FMOD definitions.
    FMOD_RESULT createSound(FMOD::System* system, const char* data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                            FMOD::Sound** sound);
    // ... and the other operations, implementation's choice

private:
    std::vector<std::string> calls_;
    std::vector<PlayRecord> plays_;
    std::vector<std::string> faults_;
    int failSounds_ = 0;
    int failDsps_ = 0;
    double nowMs_ = 0;
    // ... implementation's choice
};

// The one audio system of this process.
SimAudio& audio();

}  // namespace sim
