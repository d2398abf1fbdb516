// A beep placed in one ear or at another volume: a WAV file of its own, read back here field by
// field and sample by sample, and, where sox is found, by sox.

#include "sounds/placed_beep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// A WAV as the placed copy must be: a 44-byte header, then the samples.
struct ReadWav {
    bool plainHeader = false;  // RIFF, WAVE, a 16-byte "fmt " chunk, then "data"
    uint32_t riffSize = 0, formatSize = 0;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t sampleRate = 0, byteRate = 0, dataSize = 0;
    std::vector<short> samples;  // interleaved
};

uint32_t little(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

ReadWav readWav(const std::string& bytes) {
    ReadWav wav;
    if (bytes.size() < 44) {
        return wav;
    }
    wav.plainHeader =
        bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 8, "WAVEfmt ") == 0 && bytes.compare(36, 4, "data") == 0;
    wav.riffSize = little(bytes, 4, 4);
    wav.formatSize = little(bytes, 16, 4);
    wav.format = static_cast<uint16_t>(little(bytes, 20, 2));
    wav.channels = static_cast<uint16_t>(little(bytes, 22, 2));
    wav.sampleRate = little(bytes, 24, 4);
    wav.byteRate = little(bytes, 28, 4);
    wav.blockAlign = static_cast<uint16_t>(little(bytes, 32, 2));
    wav.bits = static_cast<uint16_t>(little(bytes, 34, 2));
    wav.dataSize = little(bytes, 40, 4);
    for (size_t at = 44; at + 1 < bytes.size(); at += 2) {
        wav.samples.push_back(static_cast<short>(static_cast<uint16_t>(little(bytes, at, 2))));
    }
    return wav;
}

std::vector<short> channelOf(const std::vector<short>& interleaved, int channels, int which) {
    std::vector<short> out;
    for (size_t i = static_cast<size_t>(which); i < interleaved.size(); i += static_cast<size_t>(channels)) {
        out.push_back(interleaved[i]);
    }
    return out;
}

std::string asString(const SoundFile& sound) {
    return std::string(reinterpret_cast<const char*>(sound.bytes), sound.size);
}

std::string littleBytes(uint32_t value, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFFu));
    }
    return out;
}

// A WAV of our own making: the format fields given, any chunks before the data.
std::string wavBytes(uint16_t format, uint16_t channels, uint16_t bits, const std::vector<short>& samples,
                     const std::string& chunksBeforeData = std::string()) {
    const uint32_t rate = 8000;
    const std::string data = [&] {
        std::string out;
        for (short s : samples) {
            out += littleBytes(static_cast<uint16_t>(s), 2);
        }
        return out;
    }();
    const std::string body = "WAVEfmt " + littleBytes(16, 4) + littleBytes(format, 2) + littleBytes(channels, 2) +
                             littleBytes(rate, 4) + littleBytes(rate * channels * bits / 8, 4) +
                             littleBytes(static_cast<uint32_t>(channels * bits / 8), 2) + littleBytes(bits, 2) +
                             chunksBeforeData + "data" + littleBytes(static_cast<uint32_t>(data.size()), 4) + data;
    return "RIFF" + littleBytes(static_cast<uint32_t>(body.size()), 4) + body;
}

// A sound over bytes the caller keeps.
SoundFile soundOf(const std::string& bytes) {
    return SoundFile{"test.wav", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

// Stereo, 16-bit PCM at the rate given, every field consistent with the data.
void expectStereoPcm(const ReadWav& wav, uint32_t sampleRate, size_t frames) {
    EXPECT_TRUE(wav.plainHeader);
    EXPECT_EQ(wav.formatSize, 16u);
    EXPECT_EQ(wav.format, 1u);
    EXPECT_EQ(wav.channels, 2u);
    EXPECT_EQ(wav.bits, 16u);
    EXPECT_EQ(wav.blockAlign, 4u);
    EXPECT_EQ(wav.sampleRate, sampleRate);
    EXPECT_EQ(wav.byteRate, sampleRate * 4u);
    EXPECT_EQ(wav.dataSize, frames * 4u);
    EXPECT_EQ(wav.riffSize, 36u + frames * 4u);
    EXPECT_EQ(wav.samples.size(), frames * 2u);
}

class PlacedBeepOfEachSound : public ::testing::TestWithParam<size_t> {};

// Both ears at full volume: the file as it is, byte for byte.
TEST_P(PlacedBeepOfEachSound, BothEarsAtFullVolumeIsTheFileItself) {
    const SoundFile& sound = kSoundFiles[GetParam()];
    EXPECT_EQ(placedBeep(sound, Ear::Both, 1.0f), asString(sound));
    EXPECT_EQ(placedBeep(sound, Ear::Both, std::nanf("")), asString(sound));
    EXPECT_EQ(placedBeep(sound, static_cast<Ear>(5), 1.0f), asString(sound));
}

// One ear: the sound's own samples in that channel, silence in the other.
TEST_P(PlacedBeepOfEachSound, OneEarCarriesTheSoundAndTheOtherIsSilent) {
    const SoundFile& sound = kSoundFiles[GetParam()];
    const ReadWav original = readWav(asString(sound));
    ASSERT_TRUE(original.plainHeader);
    ASSERT_EQ(original.channels, 1u);
    ASSERT_EQ(original.bits, 16u);
    const std::vector<short> silence(original.samples.size(), 0);
    for (Ear ear : {Ear::Left, Ear::Right}) {
        const ReadWav placed = readWav(placedBeep(sound, ear, 1.0f));
        expectStereoPcm(placed, original.sampleRate, original.samples.size());
        EXPECT_EQ(channelOf(placed.samples, 2, ear == Ear::Left ? 0 : 1), original.samples);
        EXPECT_EQ(channelOf(placed.samples, 2, ear == Ear::Left ? 1 : 0), silence);
    }
}

// At another volume each sample is the original's times the gain, rounded; in both channels
// for both ears.
TEST_P(PlacedBeepOfEachSound, TheVolumeScalesEverySample) {
    const SoundFile& sound = kSoundFiles[GetParam()];
    const ReadWav original = readWav(asString(sound));
    for (float gain : {0.5f, 0.0f, 1.5f, 2.0f}) {
        const ReadWav placed = readWav(placedBeep(sound, Ear::Both, gain));
        expectStereoPcm(placed, original.sampleRate, original.samples.size());
        std::vector<short> expected;
        for (short s : original.samples) {
            const long scaled = std::lround(s * static_cast<double>(gain));
            expected.push_back(static_cast<short>(scaled > 32767 ? 32767 : (scaled < -32768 ? -32768 : scaled)));
        }
        EXPECT_EQ(channelOf(placed.samples, 2, 0), expected) << gain;
        EXPECT_EQ(channelOf(placed.samples, 2, 1), expected) << gain;
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, PlacedBeepOfEachSound, ::testing::Range<size_t>(0, kSoundFileCount),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name = kSoundFiles[info.param].name;
                             return name.substr(0, name.find('.'));
                         });

TEST(PlacedBeep, EveryBeepIsCarried) {
    EXPECT_EQ(kSoundFileCount, 3u);
    for (const char* name : {"rbt_short.wav", "rbt_long.wav", "beep_in_long.wav"}) {
        EXPECT_NE(findSoundFile(name), nullptr) << name;
    }
}

// Twice the volume saturates at the sample limits instead of wrapping round.
TEST(PlacedBeep, DoubleVolumeSaturates) {
    const std::string bytes = wavBytes(1, 1, 16, {0, 1000, -1000, 16383, 16384, 20000, -20000, 32767, -32768});
    const ReadWav placed = readWav(placedBeep(soundOf(bytes), Ear::Right, 2.0f));
    expectStereoPcm(placed, 8000, 9);
    EXPECT_EQ(channelOf(placed.samples, 2, 1),
              (std::vector<short>{0, 2000, -2000, 32766, 32767, 32767, -32768, 32767, -32768}));
    EXPECT_EQ(channelOf(placed.samples, 2, 0), std::vector<short>(9, 0));
    // Beyond twice is twice.
    EXPECT_EQ(placedBeep(soundOf(bytes), Ear::Right, 9.0f), placedBeep(soundOf(bytes), Ear::Right, 2.0f));
    EXPECT_EQ(placedBeep(soundOf(bytes), Ear::Right, -1.0f), placedBeep(soundOf(bytes), Ear::Right, 0.0f));
}

// A stereo sound is one sound: the mean of its two channels, towards zero, in the one ear.
TEST(PlacedBeep, StereoSoundIsMixedToMono) {
    const std::string bytes = wavBytes(1, 2, 16, {100, 300, -32768, -32768, 1, 2, -1, -2, 32767, -32768});
    const ReadWav placed = readWav(placedBeep(soundOf(bytes), Ear::Left, 1.0f));
    expectStereoPcm(placed, 8000, 5);
    EXPECT_EQ(channelOf(placed.samples, 2, 0), (std::vector<short>{200, -32768, 1, -1, 0}));
    EXPECT_EQ(channelOf(placed.samples, 2, 1), std::vector<short>(5, 0));
}

// Chunks before the data are passed over, an odd-sized one with its pad byte.
TEST(PlacedBeep, ReadsPastOtherChunks) {
    const std::string list = "LIST" + littleBytes(5, 4) + "abcde" + std::string(1, '\0');
    const std::string bytes = wavBytes(1, 1, 16, {5, -7, 9}, list);
    const ReadWav placed = readWav(placedBeep(soundOf(bytes), Ear::Left, 1.0f));
    expectStereoPcm(placed, 8000, 3);
    EXPECT_EQ(channelOf(placed.samples, 2, 0), (std::vector<short>{5, -7, 9}));
}

// What it cannot read it does not make up: nothing, unless the file is to be played as it is.
TEST(PlacedBeep, GivesNothingForWhatIsNotA16BitPcmWav) {
    const std::vector<short> samples = {1, 2, 3, 4, 5, 6};
    std::string truncatedFormat = wavBytes(1, 1, 16, samples);
    truncatedFormat.resize(30);
    std::string noRiff = wavBytes(1, 1, 16, samples);
    noRiff[0] = 'X';
    for (const std::string& bytes :
         {wavBytes(1, 1, 8, samples), wavBytes(3, 1, 16, samples), wavBytes(1, 3, 16, samples),
          wavBytes(1, 0, 16, samples), noRiff, truncatedFormat, std::string("RIFF"), std::string()}) {
        EXPECT_EQ(placedBeep(soundOf(bytes), Ear::Left, 1.0f), std::string());
        EXPECT_EQ(placedBeep(soundOf(bytes), Ear::Both, 1.0f), bytes);
    }
    // A data chunk that claims more than the file holds is read as far as it goes.
    std::string claimsMore = wavBytes(1, 1, 16, samples);
    claimsMore[40] = static_cast<char>(0xF0);
    const ReadWav placed = readWav(placedBeep(soundOf(claimsMore), Ear::Left, 1.0f));
    expectStereoPcm(placed, 8000, samples.size());
    EXPECT_EQ(channelOf(placed.samples, 2, 0), samples);
}

#ifdef VALDRA_SOX
// sox, which we did not write, reads the left-ear copy of a beep as 16-bit stereo at the
// beep's rate, hears the beep on the left and silence on the right.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out += buffer;
        }
        pclose(pipe);
    }
    return out;
}

double statistic(const std::string& stats, const std::string& name) {
    const size_t at = stats.find(name);
    if (at == std::string::npos) {
        return NAN;
    }
    const size_t end = stats.find('\n', at);
    const std::string line = stats.substr(at, end - at);
    return std::stod(line.substr(line.find_last_of(' ') + 1));
}

TEST(PlacedBeep, SoxHearsTheBeepOnTheLeftOnly) {
    const std::string path = ::testing::TempDir() + "placed_beep_" + std::to_string(getpid()) + ".wav";
    {
        std::ofstream file(path, std::ios::binary);
        file << placedBeep(*findSoundFile("rbt_short.wav"), Ear::Left, 1.0f);
    }
    const std::string sox = VALDRA_SOX;
    EXPECT_EQ(run(sox + " --i -t '" + path + "'"), "wav\n");
    EXPECT_EQ(run(sox + " --i -c '" + path + "'"), "2\n");
    EXPECT_EQ(run(sox + " --i -r '" + path + "'"), "44100\n");
    EXPECT_EQ(run(sox + " --i -b '" + path + "'"), "16\n");
    EXPECT_EQ(run(sox + " --i -s '" + path + "'"), "4526\n");
    const std::string left = run(sox + " '" + path + "' -n remix 1 stats");
    const std::string right = run(sox + " '" + path + "' -n remix 2 stats");
    std::remove(path.c_str());
    // The short-range end beep's square tone peaks at about a fifth of full scale.
    EXPECT_GT(statistic(left, "Max level"), 0.17) << left;
    EXPECT_LT(statistic(left, "Max level"), 0.23) << left;
    EXPECT_EQ(statistic(right, "Max level"), 0.0) << right;
    EXPECT_EQ(statistic(right, "Min level"), 0.0) << right;
}
#endif

}  // namespace
