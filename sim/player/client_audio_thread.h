#pragma once
// The audio thread of a current (interface-26) voice client: every 10 ms it hands each
// talking speaker's voice to the plugin's playback callback, places and mutes the voices as
// the plugin set them, mixes them and hands the mix to the plugin's mixed-playback callback.
// It measures what the plugin did: which voices it changed and how much noise it added.
//
// The main thread tells it the voices (setVoices) from the voice client's model; the audio
// thread works on a copy and calls the plugin with no lock held.
//
// It may also keep what the plugin made of the sound (captureTo): every voice the playback
// callback changed and the noise the mixed-playback callback added, block by block, written to
// a file as it goes, for the session's rendering afterwards.

#include "host/voice_types.h"
#include "player/audio_capture.h"
#include "player/speech_signal.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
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
    struct Measure {
        // Voices the playback callback changed in the last block, or in the last one with sound.
        std::set<ClientId> edited;
        double noise = 0;  // the added noise as a level n: uniform within ±n of full scale
        // The noise shared out among the sources it should come from, as told with the voices.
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
    Measure measure() const;

private:
    void run();
    void block(long long firstSample);
    void talkStarts(const std::map<ClientId, Voice>& voices, long long firstSample);
    void capture(ClientId speaker, int channels, long long firstSample, const std::vector<short>& samples);
    bool measureNoise(const std::vector<short>& clean, const std::vector<short>& mixed);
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
    std::map<std::string, double> expectedNoise_;
    Measure measure_;

    // Audio thread only: the noise averaged over the blocks since its level last changed, and
    // the sample at which each voice now playing began.
    std::vector<double> noiseBlocks_;
    std::map<ClientId, long long> talkStarts_;
    std::set<ClientId> lastEdited_;  // a voice in a pause keeps what its last sound told
};

}  // namespace sim
