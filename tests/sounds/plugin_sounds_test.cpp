// The three beep sounds as the built module carries them: each committed file is found byte
// for byte in the module's own bytes, and that copy is measured as a listener would hear it.

#include "clip_measures.h"
#include "wav_clip.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// These names serve both as file names under VALDRA_SOUNDS_DIR and as the keys of `carried`.
const char* const kStartBeep = "beep_in_long.wav";
const char* const kShortEndBeep = "rbt_short.wav";
const char* const kLongEndBeep = "rbt_long.wav";
const char* const kAllSounds[] = {kStartBeep, kShortEndBeep, kLongEndBeep};

// An unreadable file and an empty one look the same to callers, who test for an empty array.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray committedFile(const char* name) {
    return fileBytes(QString::fromUtf8(VALDRA_SOUNDS_DIR "/") + QLatin1String(name));
}

class PluginSounds : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so the module is read and searched a single time. A
    // sound whose file is unreadable, or whose bytes do not occur in the module, gets no entry in
    // `carried`; the tests then report it.
    static void SetUpTestSuite() {
        module = fileBytes(QString::fromUtf8(VALDRA_PLUGIN_PATH));
        for (const char* name : kAllSounds) {
            const QByteArray file = committedFile(name);
            // Searching for an empty array would succeed at position 0, so an unreadable file is
            // turned into "not found" explicitly.
            const int at = file.isEmpty() ? -1 : module.indexOf(file);
            if (at >= 0) {
                carried[name] = module.mid(at, file.size());
            }
        }
    }

    // A fatal failure here makes googletest skip the test's body, so an unreadable module gives
    // this one message per test and not a string of failed measurements.
    void SetUp() override { ASSERT_FALSE(module.isEmpty()) << "cannot read " << VALDRA_PLUGIN_PATH; }

    // The module's own copy of the sound.
    static WavClip clipOf(const char* name) {
        // A sound that was not found becomes an empty clip, whose header fields read as 0 and
        // whose levels are silent. Looking it up with find also avoids adding an empty entry,
        // which would spoil the count in AreCarriedWholeByTheModule.
        const auto found = carried.find(name);
        return WavClip(found != carried.end() ? found->second : QByteArray());
    }

    // Static because googletest makes a new fixture object for each test, while these are filled
    // once by SetUpTestSuite.
    static QByteArray module;
    static std::map<std::string, QByteArray> carried;
};

QByteArray PluginSounds::module;
std::map<std::string, QByteArray> PluginSounds::carried;

TEST_F(PluginSounds, AreCarriedWholeByTheModule) {
    for (const char* name : kAllSounds) {
        const QByteArray file = committedFile(name);
        // A WAV file with the plain header checked below has 44 bytes before its samples. Being an
        // ASSERT, a failure ends the test and leaves the remaining sounds unchecked.
        ASSERT_GE(file.size(), 44) << name << " under " << VALDRA_SOUNDS_DIR;
        EXPECT_EQ(file.left(4), QByteArray("RIFF")) << name;
        EXPECT_EQ(carried.count(name), 1u) << name << " is not in the module byte for byte";
    }
}

// The columns depend on each other: fileBytes is dataBytes + 44, and durationMs is dataBytes / 2 /
// sampleRate. For the first sound, 3602 + 44 = 3646, and 1801 samples at 44100 Hz last 40.84 ms. A
// replaced sound needs all of them updated together.
struct HeaderCase {
    const char* path;
    int sampleRate;
    int dataBytes;
    int fileBytes;
    double durationMs;
};

TEST_F(PluginSounds, HavePlainMonoPcmHeaders) {
    const HeaderCase cases[] = {
        {kStartBeep, 44100, 3602, 3646, 40.8},
        {kShortEndBeep, 44100, 9052, 9096, 102.6},
        {kLongEndBeep, 32000, 10752, 10796, 168.0},
    };
    for (const HeaderCase& expected : cases) {
        SCOPED_TRACE(expected.path);
        const WavClip clip = clipOf(expected.path);
        EXPECT_EQ(clip.fileBytes(), expected.fileBytes);
        EXPECT_EQ(clip.tag(0), "RIFF");
        // The RIFF size leaves out its own eight leading bytes, the tag and the size field: 3646
        // gives 3638.
        EXPECT_EQ(clip.field32(4), static_cast<uint32_t>(expected.fileBytes - 8));
        EXPECT_EQ(clip.tag(8), "WAVE");
        EXPECT_EQ(clip.tag(12), "fmt ");
        EXPECT_EQ(clip.field32(16), 16u);
        EXPECT_EQ(clip.field16(20), 1u);  // PCM
        EXPECT_EQ(clip.field16(22), 1u);  // mono
        EXPECT_EQ(clip.field32(24), static_cast<uint32_t>(expected.sampleRate));
        // Bytes per second: two bytes for each mono sample, so 88200 at 44100 Hz.
        EXPECT_EQ(clip.field32(28), static_cast<uint32_t>(2 * expected.sampleRate));
        EXPECT_EQ(clip.field16(32), 2u);
        EXPECT_EQ(clip.field16(34), 16u);
        EXPECT_EQ(clip.tag(36), "data");
        EXPECT_EQ(clip.field32(40), static_cast<uint32_t>(expected.dataBytes));
        // The duration comes from the samples really present, so a clip cut short fails here even
        // if its header is intact.
        EXPECT_NEAR(clip.durationMs(), expected.durationMs, 0.05);
    }
}

// One steady tone within a sound. The span must hold that tone alone, which is why the long end
// beep, with its two pitches, has two rows.
struct ToneCase {
    const char* path;
    Span span;
    double frequency;
};

TEST_F(PluginSounds, SoundTheirTonesAtTheirPitch) {
    const ToneCase cases[] = {
        {kStartBeep, {0.0, 40.5}, 579.0},
        {kShortEndBeep, {9.0, 83.6}, 977.0},
        {kLongEndBeep, {35.3, 75.2}, 579.0},
        {kLongEndBeep, {127.8, 168.0}, 625.0},
    };
    for (const ToneCase& tone : cases) {
        SCOPED_TRACE(std::string(tone.path) + " from " + std::to_string(tone.span.fromMs) + " ms");
        const WavClip clip = clipOf(tone.path);
        // The search stays within 60 Hz of the expected pitch, so harmonics cannot win: for 579 Hz
        // it covers 519 to 639 Hz, far from the third harmonic at 1737 Hz.
        EXPECT_NEAR(strongestFrequency(clip, tone.span, tone.frequency - 60.0, tone.frequency + 60.0), tone.frequency,
                    3.0);
    }
}

struct ToneSpanCase {
    const char* path;
    // Must contain one tone only, since the first and last samples reaching the level are taken
    // from it. The long end beep is therefore split at 100 ms, in the gap between its tones.
    Span searched;
    double audibleLevel;  // above anything around the tone, reached within its first cycle
    double startMs;
    double stopMs;
};

TEST_F(PluginSounds, StartAndStopTheirTonesOnTime) {
    const ToneSpanCase cases[] = {
        {kStartBeep, {0.0, 40.84}, 0.2, 0.0, 40.8},
        {kShortEndBeep, {7.0, 90.0}, 0.02, 9.0, 83.6},
        {kLongEndBeep, {20.0, 100.0}, 0.2, 35.3, 75.2},
        {kLongEndBeep, {100.0, 168.0}, 0.2, 127.8, 168.0},
    };
    for (const ToneSpanCase& tone : cases) {
        SCOPED_TRACE(std::string(tone.path) + " from " + std::to_string(tone.startMs) + " ms");
        const WavClip clip = clipOf(tone.path);
        EXPECT_NEAR(firstReachingMs(clip, tone.searched, tone.audibleLevel), tone.startMs, 1.0);
        EXPECT_NEAR(lastReachingEndMs(clip, tone.searched, tone.audibleLevel), tone.stopMs, 1.0);
    }
}

enum class Measure { Peak, Highest, Lowest, RmsDbfs };

// The bounds are inclusive and signed. For Lowest, `low` is the deeper dip, as in -0.045 to -0.02.
struct LevelCase {
    const char* path;
    const char* what;
    Span span;
    Measure measure;
    double low;
    double high;
};

double measured(const WavClip& clip, const LevelCase& level) {
    switch (level.measure) {
        case Measure::Peak:
            return peakLevel(clip, level.span);
        case Measure::Highest:
            return highestLevel(clip, level.span);
        case Measure::Lowest:
            return lowestLevel(clip, level.span);
        case Measure::RmsDbfs:
            return rmsDbfs(clip, level.span);
    }
    // Reached only by a value outside the enumeration. NAN compares false with everything, so both
    // bounds in the test would fail.
    return NAN;
}

TEST_F(PluginSounds, HaveTheirLevelsAndQuietSpans) {
    // Spans are rounded to whole samples, which matters for the shortest ones. At 44100 Hz, 0.02
    // ms is 0.88 samples and rounds to 1, so the first row sees sample 0 alone; 40.57 to 40.84 ms
    // becomes indices 1789 to 1801, twelve samples.
    const LevelCase cases[] = {
        {kStartBeep, "the first sample", {0.0, 0.02}, Measure::Highest, 0.09, 0.13},
        {kStartBeep, "peak", {0.0, 40.84}, Measure::Peak, 0.37, 0.44},
        {kStartBeep, "RMS", {0.0, 40.84}, Measure::RmsDbfs, -14.0, -12.0},
        {kStartBeep, "no fade-in", {0.0, 1.0}, Measure::Peak, 0.3, 0.44},
        {kStartBeep, "no fade-out", {39.5, 40.5}, Measure::Peak, 0.03, 0.44},
        {kStartBeep, "a dozen samples close to zero", {40.57, 40.84}, Measure::Peak, 0.0, 0.01},

        {kShortEndBeep, "silence", {0.0, 3.0}, Measure::Peak, 0.0, 0.001},
        {kShortEndBeep, "the first click's swing", {3.0, 6.5}, Measure::Lowest, -0.045, -0.02},
        {kShortEndBeep, "the first click's jump", {3.0, 6.5}, Measure::Highest, 0.06, 0.12},
        {kShortEndBeep, "the first click died away", {6.6, 8.9}, Measure::Peak, 0.0, 0.005},
        {kShortEndBeep, "the tone building up", {9.0, 10.0}, Measure::Peak, 0.02, 0.1},
        {kShortEndBeep, "the tone's peak", {16.0, 83.6}, Measure::Peak, 0.17, 0.23},
        {kShortEndBeep, "the tone's RMS", {9.0, 83.6}, Measure::RmsDbfs, -18.5, -15.5},
        {kShortEndBeep, "full level up to the stop", {82.6, 83.6}, Measure::Peak, 0.17, 0.23},
        {kShortEndBeep, "silence after the ring", {84.6, 93.8}, Measure::Peak, 0.0, 0.005},
        {kShortEndBeep, "the second click's dip", {94.0, 96.0}, Measure::Lowest, -0.09, -0.05},
        {kShortEndBeep, "the second click's jump", {94.0, 96.0}, Measure::Highest, 0.04, 0.08},
        {kShortEndBeep, "silence to the end", {97.5, 102.63}, Measure::Peak, 0.0, 0.001},

        {kLongEndBeep, "the slow swell", {0.0, 34.0}, Measure::Peak, 0.0, 0.015},
        {kLongEndBeep, "the swell rising into the blip", {34.9, 35.3}, Measure::Highest, 0.05, 0.13},
        {kLongEndBeep, "the low blip's peak", {35.3, 75.2}, Measure::Peak, 0.37, 0.44},
        {kLongEndBeep, "the quiet gap", {76.2, 127.8}, Measure::Peak, 0.0, 0.015},
        {kLongEndBeep, "the high blip's peak", {127.8, 163.0}, Measure::Peak, 0.35, 0.4},
        {kLongEndBeep, "the high blip grown", {163.0, 168.0}, Measure::Peak, 0.5, 0.58},
    };
    for (const LevelCase& level : cases) {
        SCOPED_TRACE(std::string(level.path) + ": " + level.what);
        const double value = measured(clipOf(level.path), level);
        EXPECT_GE(value, level.low);
        EXPECT_LE(value, level.high);
    }
}

// The bounds say how far the harmonic lies below the fundamental, so a larger number means a
// weaker harmonic. At least 40 dB, as asked of the second harmonics, means at most a hundredth of
// the fundamental's magnitude.
struct HarmonicCase {
    const char* path;
    Span span;
    double fundamentalNear;
    int harmonic;
    double dbBelowLow;
    double dbBelowHigh;
};

TEST_F(PluginSounds, HaveTheirHarmonicMakeUp) {
    const HarmonicCase cases[] = {
        {kStartBeep, {0.0, 40.5}, 579.0, 2, 40.0, 200.0},  // odd harmonics only
        {kStartBeep, {0.0, 40.5}, 579.0, 3, 17.0, 23.0},      {kStartBeep, {0.0, 40.5}, 579.0, 5, 26.0, 32.0},
        {kStartBeep, {0.0, 40.5}, 579.0, 7, 32.0, 38.0},      {kShortEndBeep, {9.0, 83.6}, 977.0, 2, 40.0, 200.0},
        {kShortEndBeep, {9.0, 83.6}, 977.0, 3, 7.0, 13.0},    {kShortEndBeep, {9.0, 83.6}, 977.0, 5, 12.0, 18.0},
        {kShortEndBeep, {9.0, 83.6}, 977.0, 7, 16.0, 22.0},   {kLongEndBeep, {35.3, 75.2}, 579.0, 3, 17.0, 23.0},
        {kLongEndBeep, {127.8, 168.0}, 625.0, 3, 17.0, 23.0},
    };
    for (const HarmonicCase& make : cases) {
        SCOPED_TRACE(std::string(make.path) + " harmonic " + std::to_string(make.harmonic) + " from " +
                     std::to_string(make.span.fromMs) + " ms");
        const WavClip clip = clipOf(make.path);
        // The pitch is measured first because an error in it is multiplied by the harmonic's
        // number: 1 Hz off at the fundamental would be 7 Hz off at the seventh harmonic.
        const double fundamental =
            strongestFrequency(clip, make.span, make.fundamentalNear - 60.0, make.fundamentalNear + 60.0);
        const double below = harmonicDbBelow(clip, make.span, fundamental, make.harmonic);
        EXPECT_GE(below, make.dbBelowLow);
        EXPECT_LE(below, make.dbBelowHigh);
    }
}

// Each half-cycle of the short beep's tone jumps to about 20 % and sags towards 8 % before
// the next edge.
TEST_F(PluginSounds, ShortBeepHalfCyclesJumpAndSag) {
    const WavClip clip = clipOf(kShortEndBeep);
    std::vector<int> edges;
    // Stays well inside the tone, which runs from about 9 to 83.6 ms, so neither its build-up nor
    // its stop is counted.
    for (int index = clip.indexAtMs(20.0); index < clip.indexAtMs(80.0); ++index) {
        // An edge is a change of sign between neighbouring samples, with zero counted as positive.
        // The index stored is the first sample of the new half-cycle.
        if ((clip.level(index) >= 0.0) != (clip.level(index + 1) >= 0.0)) {
            edges.push_back(index + 1);
        }
    }
    // Two edges per cycle at 977 Hz over 60 ms make 117.24, so 116 to 119 edges pass. It is fatal
    // because with no edges the loop below would check nothing.
    ASSERT_NEAR(static_cast<double>(edges.size()), 2 * 977.0 * 0.060, 2.0);
    // Written as edge + 1 < size because size() - 1 would wrap around on an empty vector.
    for (size_t edge = 0; edge + 1 < edges.size(); ++edge) {
        SCOPED_TRACE("half-cycle at " + std::to_string(clip.msAtIndex(edges[edge])) + " ms");
        // Converting indices to milliseconds and back lands on the same samples, thanks to the
        // rounding in indexAtMs. A half-cycle here is 22 or 23 samples long.
        const Span halfCycle{clip.msAtIndex(edges[edge]), clip.msAtIndex(edges[edge + 1])};
        // Clear of the rounded edge itself, which takes a sample or two.
        const Span lastMoment{clip.msAtIndex(edges[edge + 1] - 4), clip.msAtIndex(edges[edge + 1] - 2)};
        EXPECT_GE(peakLevel(clip, halfCycle), 0.17);
        EXPECT_LE(peakLevel(clip, halfCycle), 0.23);
        EXPECT_GE(peakLevel(clip, lastMoment), 0.06);
        EXPECT_LE(peakLevel(clip, lastMoment), 0.11);
    }
}

}  // namespace
