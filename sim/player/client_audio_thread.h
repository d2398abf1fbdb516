#pragma once
// The audio thread of a current (interface-26) voice client: every 10 ms it hands each
// talking speaker's voice to the plugin's playback callback, places and mutes the voices as
// the plugin set them, mixes them and hands the mix to the plugin's mixed-playback callback.
// It measures what the plugin did: which voices it changed, how loud each changed voice is
// against the known radio effect at 100 % and which channels carry it, and how much noise it
// added to each channel.
//
// The main thread tells it the voices (setVoices) from the voice client's model; the audio
// thread works on a copy and calls the plugin with no lock held.
//
// It may also keep what the plugin made of the sound (captureTo): every voice the playback
// callback changed and the noise the mixed-playback callback added, block by block, written to
// a file as it goes, for the session's rendering afterwards.

#include "host/voice_types.h"
#include "player/audio_capture.h"
#include "player/client/sim_effects.h"
#include "player/speech_signal.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class ClientAudioThread {
public:
    struct Voice {
        bool muted = false;
        Vector3 position{0, 0, 0};
    };
    // What the listener hears of a voice the playback callback changed (a radio voice), over
    // its last sounding blocks.
    struct VoiceSound {
        // Its loudness against the clean voice through the known radio effect at 100 %
        // (SimEffects::interface26Effect): 1 at the set's full volume, 0.5 at half.
        double level = 0;
        // The share of its power in the left channel of the mix; below 0 while it is silent.
        double leftShare = -1;
    };
    static constexpr int kChannels = 2;  // the mix: front left, front right
    // Per channel of the mix, by source: noise levels.
    using NoiseByChannel = std::array<std::map<std::string, double>, kChannels>;

    struct Measure {
        // Voices the playback callback changed in the last block, or in the last one with sound
        // (a voice muted or in a pause since then tells nothing new).
        std::set<ClientId> edited;
        std::map<ClientId, VoiceSound> sounds;  // of the edited voices that sounded
        double noise = 0;                       // the added noise as a level n: uniform within ±n of full scale
        // The noise shared out among the sources it should come from, as told with the voices:
        // per channel, and per source in the channel where it is loudest.
        NoiseByChannel channelShares;
        std::map<std::string, double> shares;
    };

    static constexpr int kRate = 48000;
    static constexpr int kFrames = 480;  // 10 ms

    using VoiceEdit = std::function<void(uint64_t, uint16_t, short*, int, int)>;
    using MixEdit = std::function<void(uint64_t, short*, int, int, const unsigned int*, unsigned int*)>;

    // The two edits of the sound: the plugin's voice callbacks, or what the simulated audio
    // system does for an interface-8 plugin (FmodPlayback). changed: called on the audio
    // thread when what it measures changes. speech: what the speakers say, which must outlive
    // this thread.
    ClientAudioThread(VoiceEdit voiceCallback, MixEdit mixCallback, ConnectionId connection,
                      std::function<void()> changed, const SpeechSignal& speech);
    ~ClientAudioThread();  // stops the thread
    ClientAudioThread(const ClientAudioThread&) = delete;
    ClientAudioThread& operator=(const ClientAudioThread&) = delete;

    // Before start(): writes the plugin's sound into this file (AudioCapture's format), which
    // stays the caller's to close after stop().
    void captureTo(std::FILE* file) { capture_ = file; }
    void start();
    void stop();
    // The voices that play here now (none while not connected), and the noise levels the plugin
    // should add for each of its sources. Noises add up by power: n^2 = n_1^2 + n_2^2 + ...;
    // the measured noise is shared out in proportion, and counted as "unknown" when none should
    // sound. Told together, so that a block measures the plugin against what was true for it.
    void setVoices(const std::map<ClientId, Voice>& voices, bool connected,
                   const std::map<std::string, double>& expectedNoise);
    // The same with each channel's own expected noise: sources that play in one ear only.
    void setVoices(const std::map<ClientId, Voice>& voices, bool connected, const NoiseByChannel& expectedNoise);
    Measure measure() const;
    // How the client places a voice into the two channels: panned by its side, quieter with
    // distance; {left, right}.
    static std::array<double, kChannels> placement(const Vector3& position);

private:
    void run();
    void block(long long firstSample);
    void talkStarts(const std::map<ClientId, Voice>& voices, long long firstSample);
    // Per sounding block of a radio voice: its power, that of the reference, and its power in
    // each channel.
    struct SoundBlock {
        double power;
        double reference;
        double left;
        double right;
    };
    struct RadioVoiceTrack {
        SimEffects::Distortion reference = SimEffects::interface26Effect();
        std::deque<SoundBlock> blocks;
    };

    void capture(ClientId speaker, int channels, long long firstSample, const std::vector<short>& samples);
    void trackRadioVoice(ClientId speaker, const std::vector<short>& clean, const std::vector<short>& voice,
                         const std::array<double, kChannels>& gains);
    std::map<ClientId, VoiceSound> radioVoiceSounds() const;
    // True when the noise's level changed in some channel.
    bool measureNoise(const std::vector<short>& clean, const std::vector<short>& mixed);
    static double noiseLevel(const std::vector<double>& blocks);
    static bool addNoiseBlock(std::vector<double>& blocks, double power);
    static std::map<std::string, double> share(double noise, const std::map<std::string, double>& expected);

    VoiceEdit voiceCallback_;
    MixEdit mixCallback_;
    ConnectionId connection_;
    std::function<void()> changed_;
    const SpeechSignal& speech_;
    std::FILE* capture_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;  // the simulator's own: the plugin never sees it
    std::map<ClientId, Voice> voices_;
    bool connected_ = false;
    NoiseByChannel expectedNoise_;
    Measure measure_;

    // Audio thread only: the noise averaged over the blocks since its level last changed, and
    // the sample at which each voice now playing began.
    std::vector<double> noiseBlocks_;
    std::array<std::vector<double>, kChannels> channelNoiseBlocks_;
    std::map<ClientId, RadioVoiceTrack> radioVoices_;
    std::map<ClientId, long long> talkStarts_;
    std::set<ClientId> lastEdited_;  // a voice in a pause keeps what its last sound told
};

}  // namespace sim
