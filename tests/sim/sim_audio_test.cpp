/*
 * Checks the simulated audio system that stands in for FMOD in the plugin's tests. The tests call
 * the FMOD interface as a plugin would, then read the simulation's own records: the literal call
 * log, the faults, the live objects and the channel states. The fixture resets the shared
 * simulation around each test and creates one system, which is why object numbers in the expected
 * logs start at 1. Time passes only through advance().
 */
#include "player/client/sim_audio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Calls = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

namespace {

// WAV fields are little-endian: the lowest byte goes first, whatever the byte order of the
// machine. The caller makes sure that four bytes exist from the given offset on.
void put32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

void put16(Bytes& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<unsigned char>(value);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

// A 16-bit mono PCM WAV of the plainest form: the 44-byte header, then the samples.
Bytes makeWav(uint32_t sampleRate, uint32_t samples) {
    // Two bytes per sample: 1801 samples make 44 + 3602 = 3646 bytes, the size that the call log
    // shows.
    Bytes bytes(44 + 2 * samples, 0);
    std::memcpy(&bytes[0], "RIFF", 4);
    // The RIFF size leaves out the eight bytes of the tag and of the size field itself.
    put32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
    std::memcpy(&bytes[8], "WAVEfmt ", 8);
    put32(bytes, 16, 16);
    put16(bytes, 20, 1);
    put16(bytes, 22, 1);
    put32(bytes, 24, sampleRate);
    // Bytes per second and, two lines on, bytes per frame: one channel of 16 bits takes 2 bytes a
    // frame. The reader checks the frame size, as the "block align off" row shows, so these fields
    // must change together with the sample format.
    put32(bytes, 28, 2 * sampleRate);
    put16(bytes, 32, 2);
    put16(bytes, 34, 16);
    std::memcpy(&bytes[36], "data", 4);
    put32(bytes, 40, 2 * samples);
    for (uint32_t i = 0; i < samples; ++i) {
        // The product is cut to 16 bits, so the values climb and wrap (sample 676 gives 65572,
        // stored as 36). Neighbouring samples differ, which lets a comparison of the bytes notice
        // shifted data.
        put16(bytes, 44 + 2 * i, static_cast<uint16_t>(i * 97));
    }
    return bytes;
}

constexpr FMOD_MODE kBeepMode = 0x909;

class SimAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The simulation is shared by the tests of this program; without the reset, object
        // numbers, faults and the clock would carry over from whatever ran before.
        sim::audio().reset();
        system = audio.createSystem();
    }
    // Leaves no objects behind for a later test that uses the simulation without this fixture.
    void TearDown() override { sim::audio().reset(); }

    // Creates a sound from bytes in memory, with the length passed in the exinfo block. The
    // defaults are the arguments the simulation accepts without a fault; a test overrides mode or
    // cbsize to provoke one.
    FMOD_RESULT load(const Bytes& bytes, FMOD::Sound** sound, FMOD_MODE mode = kBeepMode, int cbsize = 120) {
        FMOD_CREATESOUNDEXINFO exinfo{};
        exinfo.cbsize = cbsize;
        exinfo.length = static_cast<unsigned int>(bytes.size());
        return system->createSound(reinterpret_cast<const char*>(bytes.data()), mode, &exinfo, sound);
    }
    // The result code is dropped, so a failed creation shows up as a null sound.
    FMOD::Sound* beep(uint32_t sampleRate, uint32_t samples) {
        FMOD::Sound* sound = nullptr;
        load(makeWav(sampleRate, samples), &sound);
        return sound;
    }
    FMOD::DSP* effect(FMOD_DSP_TYPE type) {
        FMOD::DSP* dsp = nullptr;
        system->createDSPByType(type, &dsp);
        return dsp;
    }

    sim::SimAudio& audio = sim::audio();
    FMOD::System* system = nullptr;
};

}  // namespace

TEST_F(SimAudioTest, CreateSoundReadsTheWavHeader) {
    struct Row {
        uint32_t sampleRate;
        uint32_t samples;
        double durationMs;
    };
    // The expected durations are samples over rate: 1801 / 44100 s is 40.839 ms and 5376 / 32000 s
    // is 168 ms. The last row has a header and no samples, which is still a valid sound, of length
    // zero.
    for (const Row& row : {Row{44100, 1801, 40.839}, Row{32000, 5376, 168.0}, Row{8000, 0, 0.0}}) {
        Bytes wav = makeWav(row.sampleRate, row.samples);
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(load(wav, &sound), FMOD_OK) << row.sampleRate;
        const sim::SoundInfo* info = audio.sound(sound);
        // Stops here on null, since the lines below dereference the info.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->sampleRate, static_cast<int>(row.sampleRate));
        EXPECT_NEAR(info->durationMs, row.durationMs, 0.001);
        EXPECT_EQ(info->bytes, wav);
        EXPECT_EQ(info->mode, kBeepMode);
    }
    EXPECT_EQ(audio.calls(), (Calls{"System#1.createSound(3646 bytes, 0x909, exinfo{120, 3646}) -> Sound#1",
                                    "System#1.createSound(10796 bytes, 0x909, exinfo{120, 10796}) -> Sound#2",
                                    "System#1.createSound(44 bytes, 0x909, exinfo{120, 44}) -> Sound#3"}));
    EXPECT_EQ(audio.liveSounds(), 3);
    EXPECT_TRUE(audio.faults().empty());
}

TEST_F(SimAudioTest, DataThatIsNoPcmWavGivesNoSound) {
    const Bytes good = makeWav(44100, 100);
    // Overwrites part of a copy without the text's terminating zero, so that the bytes after the
    // tag keep their values.
    auto changed = [&good](size_t at, const char* text) {
        Bytes bytes = good;
        std::memcpy(&bytes[at], text, std::strlen(text));
        return bytes;
    };
    // The data chunk still announces 200 bytes, but 199 are left.
    Bytes truncated(good.begin(), good.end() - 1);
    Bytes floats = good;
    put16(floats, 20, 3);
    Bytes badAlign = good;
    // One channel of 16 bits needs an alignment of 2, so 4 contradicts the rest of the header.
    put16(badAlign, 32, 4);
    const std::vector<std::pair<const char*, Bytes>> rows = {
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}},
        {"riff header only", Bytes(good.begin(), good.begin() + 12)},
        {"not RIFF", changed(0, "RIFX")},
        {"not WAVE", changed(8, "AVI ")},
        {"no fmt chunk", changed(12, "junk")},
        {"no data chunk", changed(36, "junk")},
        {"data past the end", truncated},
        {"float samples", floats},
        {"block align off", badAlign},
    };
    for (const auto& row : rows) {
        // Starts from a non-null value, so that the null below proves that createSound cleared the
        // pointer on failure.
        FMOD::Sound* sound = reinterpret_cast<FMOD::Sound*>(&audio);
        EXPECT_EQ(load(row.second, &sound), FMOD_ERR_FORMAT) << row.first;
        EXPECT_EQ(sound, nullptr) << row.first;
    }
    EXPECT_EQ(audio.liveSounds(), 0);
    // Bad data is an ordinary error with its own code; the faults list is kept for wrong use of
    // the interface.
    EXPECT_TRUE(audio.faults().empty());
}

TEST_F(SimAudioTest, CreateSoundArgumentsOtherThanTheBeepsAreFaults) {
    FMOD::Sound* sound = nullptr;
    // A fault and an error code are separate things. The wrong cbsize gives both, the other mode
    // below still creates the sound yet adds a fault, and null data again gives both, so the fault
    // count rises by one with each call.
    EXPECT_EQ(load(makeWav(44100, 10), &sound, kBeepMode, 100), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(sound, nullptr);
    EXPECT_EQ(audio.faults().size(), 1u);
    EXPECT_EQ(load(makeWav(44100, 10), &sound, 0x809), FMOD_OK);
    EXPECT_EQ(audio.faults().size(), 2u);
    EXPECT_EQ(system->createSound(nullptr, kBeepMode, nullptr, &sound), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(audio.faults().size(), 3u);
}

TEST_F(SimAudioTest, ScriptedCreationFailuresLeaveTheObjectAbsent) {
    // The number says how many of the coming creations fail: the first sound here, and the first
    // two effects whatever their type. The creation after those succeeds again.
    audio.failCreateSound(1);
    audio.failCreateDsp(2);
    FMOD::Sound* sound = reinterpret_cast<FMOD::Sound*>(&audio);
    FMOD::DSP* dsp = reinterpret_cast<FMOD::DSP*>(&audio);
    EXPECT_NE(load(makeWav(44100, 10), &sound), FMOD_OK);
    EXPECT_EQ(sound, nullptr);
    EXPECT_NE(system->createDSPByType(FMOD_DSP_TYPE_OSCILLATOR, &dsp), FMOD_OK);
    EXPECT_EQ(dsp, nullptr);
    EXPECT_NE(system->createDSPByType(FMOD_DSP_TYPE_DISTORTION, &dsp), FMOD_OK);
    EXPECT_EQ(load(makeWav(44100, 10), &sound), FMOD_OK);
    EXPECT_NE(sound, nullptr);
    EXPECT_EQ(system->createDSPByType(FMOD_DSP_TYPE_DISTORTION, &dsp), FMOD_OK);
    EXPECT_NE(dsp, nullptr);
    EXPECT_EQ(audio.liveSounds(), 1);
    EXPECT_EQ(audio.liveDsps(), 1);
    // A failed creation is logged too, with null as its result, and it adds nothing to the live
    // counts above.
    EXPECT_EQ(audio.calls()[0], "System#1.createSound(64 bytes, 0x909, exinfo{120, 64}) -> null");
    EXPECT_EQ(audio.calls()[1], "System#1.createDSPByType(2) -> null");
    EXPECT_TRUE(audio.faults().empty());
}

TEST_F(SimAudioTest, ReuseRestartsTheGivenChannelAndFreeTakesANewOne) {
    FMOD::Sound* start = beep(44100, 1801);
    FMOD::Sound* end = beep(44100, 4000);
    FMOD::DSP* noise = effect(FMOD_DSP_TYPE_OSCILLATOR);
    // Drops the creation calls from the log; the numbers of the objects stay, so the sounds are
    // still Sound#1 and Sound#2.
    audio.clearCalls();

    FMOD::Channel* beepChannel = nullptr;
    // Reuse reads the handle it is given. It is null here, so a new channel is taken; the second
    // playSound passes Channel#1 and gets the same channel back.
    system->playSound(FMOD_CHANNEL_REUSE, start, true, &beepChannel);
    beepChannel->setVolume(0.7f);
    beepChannel->setPaused(false);
    FMOD::Channel* first = beepChannel;
    system->playSound(FMOD_CHANNEL_REUSE, end, true, &beepChannel);
    FMOD::Channel* noiseChannel = nullptr;
    system->playDSP(FMOD_CHANNEL_FREE, noise, false, &noiseChannel);
    noiseChannel->setVolume(0.15f);
    // The handle goes in filled on purpose: with FMOD_CHANNEL_FREE it is ignored and overwritten,
    // so Channel#1 is left alone and the sound lands on Channel#3.
    FMOD::Channel* other = beepChannel;
    system->playSound(FMOD_CHANNEL_FREE, start, false, &other);

    EXPECT_EQ(beepChannel, first);
    EXPECT_EQ(audio.calls(), (Calls{
                                 "System#1.playSound(-2, Sound#1, paused, null) -> Channel#1",
                                 "Channel#1.setVolume(0.7)",
                                 "Channel#1.setPaused(false)",
                                 "System#1.playSound(-2, Sound#2, paused, Channel#1) -> Channel#1",
                                 "System#1.playDSP(-1, DSP#1, playing) -> Channel#2",
                                 "Channel#2.setVolume(0.15)",
                                 "System#1.playSound(-1, Sound#1, playing) -> Channel#3",
                             }));
    const sim::ChannelInfo* reused = audio.channel(beepChannel);
    EXPECT_EQ(reused->sound, end);
    // A restart brings the channel back to its defaults: it is paused as the call asked, and the
    // volume is 1 again, not the 0.7 set for the first beep. A caller has to set the volume after
    // each play.
    EXPECT_TRUE(reused->paused);
    EXPECT_EQ(reused->volume, 1.0f);
    // The three playSound calls and the playDSP call each count as a play.
    EXPECT_EQ(audio.plays().size(), 4u);
    EXPECT_EQ(audio.plays()[1].sound, end);
    EXPECT_TRUE(audio.faults().empty());
}

TEST_F(SimAudioTest, AdvanceEndsABeepOnlyWhileItIsUnpaused) {
    FMOD::Sound* sound = beep(44100, 441);  // 10 ms
    FMOD::Channel* channel = nullptr;
    system->playSound(FMOD_CHANNEL_REUSE, sound, true, &channel);
    // Time spent paused isn't charged to the beep. After these 50 ms the full 10 ms are left, so 9
    // ms leave it playing and 1 ms more ends it, at 60 ms on the clock.
    audio.advance(50);
    EXPECT_TRUE(audio.channel(channel)->playing) << "a paused beep waits";
    channel->setPaused(false);
    audio.advance(9);
    EXPECT_TRUE(audio.channel(channel)->playing);
    audio.advance(1);
    EXPECT_FALSE(audio.channel(channel)->playing);
    EXPECT_TRUE(audio.playingChannels().empty());
    EXPECT_DOUBLE_EQ(audio.nowMs(), 60);

    // The handle of an ended beep has gone stale: an answer, not a fault.
    EXPECT_EQ(channel->stop(), FMOD_ERR_INVALID_HANDLE);
    FMOD::Channel* before = channel;
    // The stale handle of the ended beep is passed for reuse; as it can't be restarted, a
    // different channel comes back.
    system->playSound(FMOD_CHANNEL_REUSE, sound, true, &channel);
    EXPECT_NE(channel, before);
    EXPECT_TRUE(audio.faults().empty());
}

TEST_F(SimAudioTest, NoiseAndVoiceChannelsDoNotRunOut) {
    FMOD::DSP* noise = effect(FMOD_DSP_TYPE_OSCILLATOR);
    FMOD::Channel* noiseChannel = nullptr;
    system->playDSP(FMOD_CHANNEL_FREE, noise, false, &noiseChannel);
    FMOD::Channel* voice = audio.createVoiceChannel(system);
    // A million milliseconds, more than 16 minutes: neither generated noise nor a voice has an end
    // of its own, so only a stop would end them.
    audio.advance(1e6);
    EXPECT_TRUE(audio.channel(noiseChannel)->playing);
    EXPECT_TRUE(audio.channel(voice)->playing);
}

TEST_F(SimAudioTest, TheLedgerCountsWhatThePluginCreatedAndDidNotRelease) {
    FMOD::System* second = audio.createSystem();
    FMOD::Sound* sound = beep(44100, 100);
    FMOD::DSP* noise = effect(FMOD_DSP_TYPE_OSCILLATOR);
    FMOD::DSP* distortion = effect(FMOD_DSP_TYPE_DISTORTION);
    FMOD::DSP* elsewhere = nullptr;
    second->createDSPByType(FMOD_DSP_TYPE_DISTORTION, &elsewhere);
    // The voice channel takes number 1 but leaves no line in the call log, because the test makes
    // it in the client's place; the noise below is therefore Channel#2.
    FMOD::Channel* voice = audio.createVoiceChannel(system);
    FMOD::Channel* noiseChannel = nullptr;
    system->playDSP(FMOD_CHANNEL_FREE, noise, false, &noiseChannel);
    voice->addDSP(distortion, nullptr);

    EXPECT_EQ(audio.liveSounds(system), 1);
    EXPECT_EQ(audio.liveDsps(system), 2);
    EXPECT_EQ(audio.liveDsps(second), 1);
    EXPECT_EQ(audio.liveDsps(), 3);
    // The voice channel is left out here, although its own state says that it plays: this list is
    // about what the plugin started.
    EXPECT_EQ(audio.playingChannels(system), (std::vector<const sim::ChannelInfo*>{audio.channel(noiseChannel)}));
    EXPECT_EQ(audio.noiseChannels(system).size(), 1u);
    EXPECT_TRUE(audio.noiseChannels(second).empty());
    EXPECT_EQ(audio.channel(voice)->effects, std::vector<FMOD::DSP*>{distortion});

    noiseChannel->stop();
    sound->release();
    noise->release();
    // The effect is still attached to the voice. Its release also takes it off the channel, which
    // plays on, as the checks below show.
    distortion->release();
    EXPECT_EQ(audio.liveSounds(system), 0);
    EXPECT_EQ(audio.liveDsps(system), 0);
    EXPECT_TRUE(audio.noiseChannels().empty());
    EXPECT_TRUE(audio.channel(voice)->effects.empty());
    EXPECT_TRUE(audio.channel(voice)->playing);
    EXPECT_EQ(audio.calls(), (Calls{
                                 "System#1.createSound(244 bytes, 0x909, exinfo{120, 244}) -> Sound#1",
                                 "System#1.createDSPByType(2) -> DSP#1",
                                 "System#1.createDSPByType(8) -> DSP#2",
                                 "System#2.createDSPByType(8) -> DSP#3",
                                 "System#1.playDSP(-1, DSP#1, playing) -> Channel#2",
                                 "Channel#1.addDSP(DSP#2, null)",
                                 "Channel#2.stop()",
                                 "Sound#1.release()",
                                 "DSP#1.release()",
                                 "DSP#2.release()",
                             }));
    EXPECT_TRUE(audio.faults().empty());
}

TEST_F(SimAudioTest, ReleasedHandlesAreCaughtWhenUsedAgain) {
    // Each row uses one released handle in one way. The sound and the effect are made and released
    // anew for each row, and the row picks the one it needs.
    const std::vector<std::pair<const char*, std::function<FMOD_RESULT(FMOD::Sound*, FMOD::DSP*)>>> rows = {
        {"sound released twice", [](FMOD::Sound* s, FMOD::DSP*) { return s->release(); }},
        {"effect released twice", [](FMOD::Sound*, FMOD::DSP* d) { return d->release(); }},
        {"parameter on a released effect", [](FMOD::Sound*, FMOD::DSP* d) { return d->setParameter(0, 5); }},
        {"released sound played",
         [this](FMOD::Sound* s, FMOD::DSP*) {
             FMOD::Channel* channel = nullptr;
             return system->playSound(FMOD_CHANNEL_REUSE, s, true, &channel);
         }},
        {"released effect played",
         [this](FMOD::Sound*, FMOD::DSP* d) {
             FMOD::Channel* channel = nullptr;
             return system->playDSP(FMOD_CHANNEL_FREE, d, false, &channel);
         }},
        {"released effect added",
         [this](FMOD::Sound*, FMOD::DSP* d) { return audio.createVoiceChannel(system)->addDSP(d, nullptr); }},
    };
    for (const auto& row : rows) {
        FMOD::Sound* sound = beep(44100, 10);
        FMOD::DSP* dsp = effect(FMOD_DSP_TYPE_OSCILLATOR);
        sound->release();
        dsp->release();
        // The simulation isn't reset between rows, so faults add up and are compared with the
        // count just before the call.
        size_t faultsBefore = audio.faults().size();
        EXPECT_EQ(row.second(sound, dsp), FMOD_ERR_INVALID_HANDLE) << row.first;
        // Has to stop on a mismatch, as the next line reads the last fault.
        ASSERT_EQ(audio.faults().size(), faultsBefore + 1) << row.first;
        EXPECT_NE(audio.faults().back().find("used after its release"), std::string::npos) << audio.faults().back();
    }
}

TEST_F(SimAudioTest, ForeignHandlesAreFaults) {
    // A channel object that the simulation never handed out. It has no number, so the log labels
    // it with a question mark.
    FMOD::Channel stray;
    EXPECT_EQ(stray.setVolume(0.5f), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(audio.calls().back(), "Channel#?.setVolume(0.5)");

    FMOD::Channel* voice = audio.createVoiceChannel(system);
    // A copy of the handle, since playSound overwrites the one it is given and the original is
    // needed for the comparison.
    FMOD::Channel* channel = voice;
    system->playSound(FMOD_CHANNEL_REUSE, beep(44100, 10), true, &channel);
    EXPECT_NE(channel, voice) << "a voice channel is never taken over";
    EXPECT_TRUE(audio.channel(voice)->playing);

    FMOD::System* second = audio.createSystem();
    FMOD::DSP* dsp = nullptr;
    second->createDSPByType(FMOD_DSP_TYPE_DISTORTION, &dsp);
    // An effect belongs to the system that created it and can't be added to a channel of another
    // one.
    EXPECT_EQ(voice->addDSP(dsp, nullptr), FMOD_ERR_INVALID_PARAM);
    // One fault each for the stray channel, the voice channel offered for reuse and the effect of
    // the other system.
    EXPECT_EQ(audio.faults().size(), 3u);
}

TEST_F(SimAudioTest, ResetForgetsEverything) {
    beep(44100, 10);
    audio.advance(5);
    audio.reset();
    EXPECT_EQ(audio.liveSounds(), 0);
    EXPECT_TRUE(audio.calls().empty());
    EXPECT_DOUBLE_EQ(audio.nowMs(), 0);
    FMOD::System* fresh = audio.createSystem();
    // The fixture had already created a System#1, so the same label here shows that numbering
    // starts over.
    EXPECT_EQ(audio.label(fresh), "System#1");
}
