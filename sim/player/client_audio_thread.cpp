#include "player/client_audio_thread.h"

#include "session/monotonic_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace sim {

namespace {

constexpr int kMixChannels = 2;
constexpr unsigned int kFrontLeft = 0x1;
constexpr unsigned int kFrontRight = 0x2;
constexpr size_t kNoiseBlocksAveraged = 10;
// A block whose noise power differs from the average by more than this starts a new average.
constexpr double kNoiseStep = 0.25;

// Below this peak a voice block is a pause: whatever an effect does to it may round away.
constexpr int kSilencePeak = 64;

bool nearlySilent(const std::vector<short>& samples) {
    return std::all_of(samples.begin(), samples.end(),
                       [](short sample) { return sample > -kSilencePeak && sample < kSilencePeak; });
}

short clamp16(double value) {
    return static_cast<short>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

}  // namespace

ClientAudioThread::ClientAudioThread(VoiceEdit voiceCallback, MixEdit mixCallback, ConnectionId connection,
                                     std::function<void()> changed, const SpeechSignal& speech)
    : voiceCallback_(std::move(voiceCallback)),
      mixCallback_(std::move(mixCallback)),
      connection_(connection),
      changed_(std::move(changed)),
      speech_(speech) {}

ClientAudioThread::~ClientAudioThread() {
    stop();
}

void ClientAudioThread::start() {
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void ClientAudioThread::stop() {
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void ClientAudioThread::setVoices(const std::map<ClientId, Voice>& voices, bool connected,
                                  const std::map<std::string, double>& expectedNoise) {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_ = voices;
    connected_ = connected;
    expectedNoise_ = expectedNoise;
}

std::map<std::string, double> ClientAudioThread::share(double noise, const std::map<std::string, double>& expected) {
    std::map<std::string, double> shares;
    double power = 0;
    for (const auto& source : expected) {
        power += source.second * source.second;
    }
    if (noise <= 0) {
        return shares;
    }
    if (power <= 0) {
        shares["unknown"] = noise;
        return shares;
    }
    for (const auto& source : expected) {
        shares[source.first] = source.second * noise / std::sqrt(power);
    }
    return shares;
}

ClientAudioThread::Measure ClientAudioThread::measure() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return measure_;
}

void ClientAudioThread::run() {
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    if (capture_) {
        AudioCapture::writeHead(capture_, monotonicMs());
    }
    for (long long sample = 0; !stopping_; sample += kFrames) {
        block(sample);
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
}

// One 10 ms block: every voice through the playback callback, placed into the stereo mix, the
// mix through the mixed-playback callback.
void ClientAudioThread::block(long long firstSample) {
    std::map<ClientId, Voice> voices;
    std::map<std::string, double> expectedNoise;
    bool connected = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        voices = voices_;
        connected = connected_;
        expectedNoise = expectedNoise_;
    }
    talkStarts(voices, firstSample);
    std::set<ClientId> edited;
    std::vector<int> sum(static_cast<size_t>(kFrames) * kMixChannels, 0);
    std::vector<short> clean(kFrames), voice(kFrames);
    for (const auto& entry : voices) {
        if (!connected || entry.second.muted) {
            continue;  // the client plays no muted voice
        }
        for (int i = 0; i < kFrames; ++i) {
            clean[static_cast<size_t>(i)] = speech_.at(entry.first, firstSample - talkStarts_[entry.first] + i);
        }
        voice = clean;
        voiceCallback_(connection_, entry.first, voice.data(), kFrames, 1);
        if (voice != clean) {
            edited.insert(entry.first);
            capture(entry.first, 1, firstSample, voice);
        } else if (nearlySilent(clean) && lastEdited_.count(entry.first) != 0) {
            edited.insert(entry.first);  // a pause between words tells nothing
        }
        // Placed by the position the plugin gave: panned by its side, quieter with distance.
        const Vector3& p = entry.second.position;
        const double distance = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        const double pan = distance > 0 ? p.x / distance : 0;
        const double gain = 1.0 / (1.0 + distance / 20.0);
        const double left = gain * std::sqrt((1 - pan) / 2) * M_SQRT2;
        const double right = gain * std::sqrt((1 + pan) / 2) * M_SQRT2;
        for (int i = 0; i < kFrames; ++i) {
            sum[static_cast<size_t>(2 * i)] += static_cast<int>(std::lround(voice[static_cast<size_t>(i)] * left));
            sum[static_cast<size_t>(2 * i + 1)] += static_cast<int>(std::lround(voice[static_cast<size_t>(i)] * right));
        }
    }
    bool noiseChanged = false;
    if (connected) {
        std::vector<short> mix(sum.size());
        std::transform(sum.begin(), sum.end(), mix.begin(), [](int value) { return clamp16(value); });
        const std::vector<short> voicesOnly = mix;
        const unsigned int speakers[kMixChannels] = {kFrontLeft, kFrontRight};
        unsigned int fill = voices.empty() ? 0u : (1u << kMixChannels) - 1;
        mixCallback_(connection_, mix.data(), kFrames, kMixChannels, speakers, &fill);
        noiseChanged = measureNoise(voicesOnly, mix);
        if (mix != voicesOnly) {
            std::vector<short> added(mix.size());
            std::transform(mix.begin(), mix.end(), voicesOnly.begin(), added.begin(),
                           [](short after, short before) { return clamp16(after - before); });
            capture(AudioCapture::kMix, kMixChannels, firstSample, added);
        }
    } else {
        noiseChanged = !noiseBlocks_.empty();
        noiseBlocks_.clear();
    }
    double noise = 0;
    if (!noiseBlocks_.empty()) {
        double power = 0;
        for (double block : noiseBlocks_) {
            power += block;
        }
        noise = std::sqrt(power / noiseBlocks_.size()) * std::sqrt(3.0) / 32767.0;
    }
    lastEdited_ = edited;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The plugin may have changed while the block ran: what was expected at its start or
        // at its end may be what it did.
        for (const auto& source : expectedNoise_) {
            expectedNoise[source.first] = std::max(expectedNoise[source.first], source.second);
        }
        std::map<std::string, double> shares = share(noise, expectedNoise);
        changed = edited != measure_.edited || noiseChanged;
        measure_.edited = edited;
        measure_.noise = noise;
        measure_.shares = std::move(shares);
    }
    if (changed && changed_) {
        changed_();
    }
}

// A voice is said from its start whenever it comes back after a pause.
void ClientAudioThread::talkStarts(const std::map<ClientId, Voice>& voices, long long firstSample) {
    for (auto it = talkStarts_.begin(); it != talkStarts_.end();) {
        it = voices.count(it->first) == 0 ? talkStarts_.erase(it) : std::next(it);
    }
    for (const auto& entry : voices) {
        talkStarts_.emplace(entry.first, firstSample);
    }
}

void ClientAudioThread::capture(ClientId speaker, int channels, long long firstSample,
                                const std::vector<short>& samples) {
    if (capture_) {
        AudioCapture::writeBlock(capture_, speaker, channels, firstSample, samples);
    }
}

// The noise is what the mixed-playback callback added to the voices; clipped samples tell
// nothing and are left out. True when its level changed.
bool ClientAudioThread::measureNoise(const std::vector<short>& clean, const std::vector<short>& mixed) {
    double power = 0;
    size_t counted = 0;
    for (size_t i = 0; i < mixed.size(); ++i) {
        if (mixed[i] == 32767 || mixed[i] == -32768) {
            continue;
        }
        const double added = static_cast<double>(mixed[i]) - clean[i];
        power += added * added;
        ++counted;
    }
    power = counted == 0 ? 0 : power / counted;
    if (noiseBlocks_.empty()) {
        noiseBlocks_.push_back(power);
        return power > 0;
    }
    double average = 0;
    for (double block : noiseBlocks_) {
        average += block;
    }
    average /= noiseBlocks_.size();
    const bool step = (average == 0) != (power == 0) || std::abs(power - average) > kNoiseStep * average;
    if (step) {
        noiseBlocks_.clear();
    } else if (noiseBlocks_.size() == kNoiseBlocksAveraged) {
        noiseBlocks_.erase(noiseBlocks_.begin());
    }
    noiseBlocks_.push_back(power);
    return step;
}

}  // namespace sim
