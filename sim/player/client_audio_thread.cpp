#include "player/client_audio_thread.h"

#include "common/monotonic_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace sim {

namespace {

constexpr int kMixChannels = ClientAudioThread::kChannels;
constexpr unsigned int kFrontLeft = 0x1;
constexpr unsigned int kFrontRight = 0x2;
constexpr size_t kNoiseBlocksAveraged = 10;
// A block whose noise power differs from the average by more than this starts a new average.
constexpr double kNoiseStep = 0.25;
// How many of a radio voice's last sounding blocks tell its level and channels: half a second.
constexpr size_t kVoiceBlocksMeasured = 50;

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
    setVoices(voices, connected, NoiseByChannel{expectedNoise, expectedNoise});
}

void ClientAudioThread::setVoices(const std::map<ClientId, Voice>& voices, bool connected,
                                  const NoiseByChannel& expectedNoise) {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_ = voices;
    connected_ = connected;
    expectedNoise_ = expectedNoise;
}

std::array<double, ClientAudioThread::kChannels> ClientAudioThread::placement(const Vector3& p) {
    const double distance = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    const double pan = distance > 0 ? p.x / distance : 0;
    const double gain = 1.0 / (1.0 + distance / 20.0);
    return {gain * std::sqrt((1 - pan) / 2) * M_SQRT2, gain * std::sqrt((1 + pan) / 2) * M_SQRT2};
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
    NoiseByChannel expectedNoise;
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
            // The client plays no muted voice, so the plugin sees nothing of it: the voice keeps
            // what its last sound told, as in a pause, until it sounds again once unmuted.
            if (connected && lastEdited_.count(entry.first) != 0) {
                edited.insert(entry.first);
            }
            continue;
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
        // Placed by the position the plugin gave.
        const std::array<double, kMixChannels> gains = placement(entry.second.position);
        const double left = gains[0];
        const double right = gains[1];
        if (edited.count(entry.first) != 0) {
            trackRadioVoice(entry.first, clean, voice, gains);
        } else {
            radioVoices_.erase(entry.first);
        }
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
        for (std::vector<double>& blocks : channelNoiseBlocks_) {
            blocks.clear();
        }
    }
    for (auto it = radioVoices_.begin(); it != radioVoices_.end();) {
        it = edited.count(it->first) == 0 ? radioVoices_.erase(it) : std::next(it);
    }
    const double noise = noiseLevel(noiseBlocks_);
    std::map<ClientId, VoiceSound> sounds = radioVoiceSounds();
    lastEdited_ = edited;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Measure measure;
        for (int c = 0; c < kMixChannels; ++c) {
            // The plugin may have changed while the block ran: what was expected at its start
            // or at its end may be what it did.
            std::map<std::string, double>& expected = expectedNoise[static_cast<size_t>(c)];
            for (const auto& source : expectedNoise_[static_cast<size_t>(c)]) {
                expected[source.first] = std::max(expected[source.first], source.second);
            }
            measure.channelShares[static_cast<size_t>(c)] =
                share(noiseLevel(channelNoiseBlocks_[static_cast<size_t>(c)]), expected);
            for (const auto& source : measure.channelShares[static_cast<size_t>(c)]) {
                measure.shares[source.first] = std::max(measure.shares[source.first], source.second);
            }
        }
        changed = edited != measure_.edited || noiseChanged;
        measure.edited = edited;
        measure.sounds = std::move(sounds);
        measure.noise = noise;
        measure_ = std::move(measure);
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

// The noise is what the mixed-playback callback added to the voices, over the whole mix and in
// each channel; clipped samples tell nothing and are left out. True when its level changed.
bool ClientAudioThread::measureNoise(const std::vector<short>& clean, const std::vector<short>& mixed) {
    double power = 0;
    size_t counted = 0;
    std::array<double, kMixChannels> channelPower{};
    std::array<size_t, kMixChannels> channelCounted{};
    for (size_t i = 0; i < mixed.size(); ++i) {
        if (mixed[i] == 32767 || mixed[i] == -32768) {
            continue;
        }
        const double added = static_cast<double>(mixed[i]) - clean[i];
        power += added * added;
        ++counted;
        channelPower[i % kMixChannels] += added * added;
        ++channelCounted[i % kMixChannels];
    }
    bool step = addNoiseBlock(noiseBlocks_, counted == 0 ? 0 : power / counted);
    for (size_t c = 0; c < kMixChannels; ++c) {
        const double average = channelCounted[c] == 0 ? 0 : channelPower[c] / channelCounted[c];
        step = addNoiseBlock(channelNoiseBlocks_[c], average) || step;
    }
    return step;
}

// The block's noise power joins the average of those before it, or starts a new one when it
// differs from it by more than kNoiseStep. True when it did.
bool ClientAudioThread::addNoiseBlock(std::vector<double>& blocks, double power) {
    if (blocks.empty()) {
        blocks.push_back(power);
        return power > 0;
    }
    double average = 0;
    for (double block : blocks) {
        average += block;
    }
    average /= blocks.size();
    const bool step = (average == 0) != (power == 0) || std::abs(power - average) > kNoiseStep * average;
    if (step) {
        blocks.clear();
    } else if (blocks.size() == kNoiseBlocksAveraged) {
        blocks.erase(blocks.begin());
    }
    blocks.push_back(power);
    return step;
}

double ClientAudioThread::noiseLevel(const std::vector<double>& blocks) {
    if (blocks.empty()) {
        return 0;
    }
    double power = 0;
    for (double block : blocks) {
        power += block;
    }
    return std::sqrt(power / blocks.size()) * std::sqrt(3.0) / 32767.0;
}

// A radio voice against the clean one through the known effect at 100 %, kept in step with the
// plugin's effect over pauses too; only blocks with speech count.
void ClientAudioThread::trackRadioVoice(ClientId speaker, const std::vector<short>& clean,
                                        const std::vector<short>& voice, const std::array<double, kChannels>& gains) {
    RadioVoiceTrack& track = radioVoices_[speaker];
    SoundBlock block{0, 0, 0, 0};
    for (size_t i = 0; i < clean.size(); ++i) {
        const double reference = track.reference.next(clean[i] / 32768.0f) * 32768.0;
        block.reference += reference * reference;
        block.power += static_cast<double>(voice[i]) * voice[i];
    }
    if (nearlySilent(clean)) {
        return;
    }
    block.left = block.power * gains[0] * gains[0];
    block.right = block.power * gains[1] * gains[1];
    track.blocks.push_back(block);
    if (track.blocks.size() > kVoiceBlocksMeasured) {
        track.blocks.pop_front();
    }
}

std::map<ClientId, ClientAudioThread::VoiceSound> ClientAudioThread::radioVoiceSounds() const {
    std::map<ClientId, VoiceSound> sounds;
    for (const auto& entry : radioVoices_) {
        SoundBlock sum{0, 0, 0, 0};
        for (const SoundBlock& block : entry.second.blocks) {
            sum.power += block.power;
            sum.reference += block.reference;
            sum.left += block.left;
            sum.right += block.right;
        }
        if (sum.reference <= 0) {
            continue;
        }
        VoiceSound& sound = sounds[entry.first];
        sound.level = std::sqrt(sum.power / sum.reference);
        sound.leftShare = sum.left + sum.right > 0 ? sum.left / (sum.left + sum.right) : -1;
    }
    return sounds;
}

}  // namespace sim
