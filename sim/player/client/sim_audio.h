#pragma once
// The simulated audio system: defines the FMOD operations the plugin calls, keeps sounds,
// channels and effects as real objects, records every call and keeps a ledger of what is
// alive, so that tests can see every beep, every noise volume and every leak.

#include "fmod_audio.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim {

enum class AudioKind { Sound, Dsp, Channel };

struct SoundInfo {
    int id;  // "Sound#<id>" in call records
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
    bool voice;    // created by the client for a speaker, not by the plugin
    bool playing;  // false once stopped (or a beep ran out)
    bool paused;
    float volume;
    FMOD::Sound* sound;               // what plays on it, if a sound
    FMOD::DSP* dsp;                   // what plays on it, if an effect (the noise)
    std::vector<FMOD::DSP*> effects;  // added with addDSP, in order
    double elapsedMs;                 // time played while not paused, since the last start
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

    // Lets the next n createSound / createDSPByType calls fail with FMOD_ERR_MEMORY (the out
    // pointer is set to null).
    void failCreateSound(int n) { failSounds_ = n; }
    void failCreateDsp(int n) { failDsps_ = n; }

    // Advances the audio clock: beeps whose sound has played to its end stop by themselves.
    void advance(double ms);
    double nowMs() const { return nowMs_; }

    // Forgets everything (objects are kept allocated until then, so that stale handles
    // are caught instead of reused).
    void reset();

    // How the call records name an object: "Sound#3"; "null"; "Sound#?" for a pointer this
    // audio system never handed out.
    std::string label(const FMOD::System* system) const;
    std::string label(const FMOD::Sound* sound) const;
    std::string label(const FMOD::DSP* dsp) const;
    std::string label(const FMOD::Channel* channel) const;

    ~SimAudio();

    // Used by the FMOD definitions. A call on a released or unknown object records a fault
    // and answers FMOD_ERR_INVALID_HANDLE; a call on a channel that stopped answers it too,
    // without a fault, as channel handles go stale when their sound ends.
    FMOD_RESULT createSound(FMOD::System* system, const char* data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                            FMOD::Sound** sound);
    FMOD_RESULT createDsp(FMOD::System* system, FMOD_DSP_TYPE type, FMOD::DSP** dsp);
    // Index -2 with a playing channel of this system in *channel restarts that channel with
    // the new source; otherwise (and for -1) a new channel. A voice channel, a channel of
    // another system or an unknown one given to reuse is a fault. The records show the given
    // channel only for -2: "System#1.playSound(-2, Sound#2, paused, Channel#3) -> Channel#3".
    FMOD_RESULT playSound(FMOD::System* system, FMOD_CHANNELINDEX index, FMOD::Sound* sound, bool paused,
                          FMOD::Channel** channel);
    FMOD_RESULT playDsp(FMOD::System* system, FMOD_CHANNELINDEX index, FMOD::DSP* dsp, bool paused,
                        FMOD::Channel** channel);
    FMOD_RESULT setVolume(FMOD::Channel* channel, float volume);
    FMOD_RESULT setPaused(FMOD::Channel* channel, bool paused);
    FMOD_RESULT stop(FMOD::Channel* channel);
    FMOD_RESULT addDsp(FMOD::Channel* channel, FMOD::DSP* dsp, FMOD::DSPConnection** connection);
    FMOD_RESULT releaseSound(FMOD::Sound* sound);  // also stops the channels playing it
    FMOD_RESULT setParameter(FMOD::DSP* dsp, int index, float value);
    FMOD_RESULT removeDsp(FMOD::DSP* dsp);   // off every channel it was added to
    FMOD_RESULT releaseDsp(FMOD::DSP* dsp);  // also stops channels playing it, leaves every channel's effects

private:
    void fault(const std::string& call, const std::string& what);
    // Each answers the object when it may be used and otherwise records why not and answers null.
    bool knownSystem(const FMOD::System* system, const std::string& call);
    SoundInfo* liveSound(const FMOD::Sound* sound, const std::string& call);
    DspInfo* liveDsp(const FMOD::DSP* dsp, const std::string& call);
    ChannelInfo* knownChannel(const FMOD::Channel* channel, const std::string& call);
    FMOD_RESULT makeSound(FMOD::System* system, const char* data, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo,
                          const std::string& call, FMOD::Sound** sound);
    // The channel a play call starts on: a new one, or the given one to reuse; null after a fault.
    FMOD::Channel* channelToPlayOn(FMOD::System* system, FMOD_CHANNELINDEX index, FMOD::Channel* given,
                                   const std::string& call);
    FMOD::Channel* newChannel(FMOD::System* system, bool voice);
    void start(FMOD::Channel* channel, FMOD::Sound* sound, FMOD::DSP* dsp, bool paused);

    std::map<const FMOD::System*, int> systems_;
    std::map<const FMOD::Sound*, SoundInfo> sounds_;
    std::map<const FMOD::DSP*, DspInfo> dsps_;
    std::map<const FMOD::Channel*, ChannelInfo> channels_;
    std::vector<std::unique_ptr<FMOD::System>> ownedSystems_;
    std::vector<std::unique_ptr<FMOD::Sound>> ownedSounds_;
    std::vector<std::unique_ptr<FMOD::DSP>> ownedDsps_;
    std::vector<std::unique_ptr<FMOD::Channel>> ownedChannels_;
    std::vector<std::unique_ptr<FMOD::DSPConnection>> ownedConnections_;
    int nextSystemId_ = 1;
    int nextSoundId_ = 1;
    int nextDspId_ = 1;
    int nextChannelId_ = 1;

    std::vector<std::string> calls_;
    std::vector<PlayRecord> plays_;
    std::vector<std::string> faults_;
    int failSounds_ = 0;
    int failDsps_ = 0;
    double nowMs_ = 0;
};

// The one audio system of this process.
SimAudio& audio();

}  // namespace sim
