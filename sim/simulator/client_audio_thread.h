#pragma once
// The audio thread of a current (interface-26) voice client: every 10 ms it hands each
// talking speaker's voice to the plugin's playback callback, places and mutes the voices as
// the plugin set them, mixes them and hands the mix to the plugin's mixed-playback callback.
// It measures what the plugin did: which voices it changed and how much noise it added.
//
// The main thread tells it the voices (setVoices) from the voice client's model; the audio
// thread works on a copy and calls the plugin with no lock held.

#include "api26/plugin_exports.h"
#include "voice_types.h"

#include <atomic>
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
        std::set<ClientId> edited;  // voices the playback callback changed in the last block
        double noise = 0;           // the added noise as a level n: uniform within ±n of full scale
        // The noise shared out among the sources it should come from, as told with the voices.
        std::map<std::string, double> shares;
    };

    static constexpr int kRate = 48000;
    static constexpr int kFrames = 480;  // 10 ms
    static constexpr short kVoicePeak = 6000;

    // The plugin's two voice callbacks; changed: called on the audio thread when what it
    // measures changes.
    ClientAudioThread(valdra26::PlaybackVoiceFn voiceCallback, valdra26::MixedPlaybackFn mixCallback,
                      ConnectionId connection, std::function<void()> changed);
    ~ClientAudioThread();  // stops the thread
    ClientAudioThread(const ClientAudioThread&) = delete;
    ClientAudioThread& operator=(const ClientAudioThread&) = delete;

    void start();
    void stop();
    // The voices that play here now (none while not connected), and the noise levels the plugin
    // should add for each of its sources. Noises add up by power: n^2 = n_1^2 + n_2^2 + ...;
    // the measured noise is shared out in proportion, and counted as "unknown" when none should
    // sound. Told together, so that a block measures the plugin against what was true for it.
    void setVoices(const std::map<ClientId, Voice>& voices, bool connected,
                   const std::map<std::string, double>& expectedNoise);
    Measure measure() const;

    // The speech-like signal of a speaker: a few harmonics under a syllable envelope.
    static short speech(ClientId speaker, long long sample);

private:
    void run();
    void block(long long firstSample);
    bool measureNoise(const std::vector<short>& clean, const std::vector<short>& mixed);
    static std::map<std::string, double> share(double noise, const std::map<std::string, double>& expected);

    valdra26::PlaybackVoiceFn voiceCallback_;
    valdra26::MixedPlaybackFn mixCallback_;
    ConnectionId connection_;
    std::function<void()> changed_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;  // the simulator's own: the plugin never sees it
    std::map<ClientId, Voice> voices_;
    bool connected_ = false;
    std::map<std::string, double> expectedNoise_;
    Measure measure_;

    // Audio thread only: the noise averaged over the blocks since its level last changed.
    std::vector<double> noiseBlocks_;
};

}  // namespace sim
