// Synthesizes the three beep sounds that the plugin compiles in and writes them as 16-bit
// mono PCM WAV files into the folder given on the command line:
//
//     make_sounds OUTDIR
//
// The output is committed under src/audio/sounds/; run this again only to change the sounds.
// Everything is computed from fixed numbers, so every run writes the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;  // levels as fractions of full scale

struct Clip {
    int sampleRate;
    Samples samples;
};

struct Harmonic {
    int number;
    double levelDb;  // below the fundamental
};

// Odd harmonics a little weaker than a mathematically exact triangle's: a rounder, softer blip.
const Harmonic kTriangleHarmonics[] = {{1, 0.0}, {3, 20.0}, {5, 29.0}, {7, 35.0}};

constexpr double kBlipFrequency = 579.0;
constexpr double kHighBlipFrequency = 625.0;
constexpr double kBlipPeak = 0.38;
constexpr double kBlipStartLevel = 0.11;

double gainOf(double levelDb) {
    return std::pow(10.0, -levelDb / 20.0);
}

double sampleTimeMs(const Clip& clip, int index) {
    return 1000.0 * index / clip.sampleRate;
}

int sampleIndexAt(const Clip& clip, double ms) {
    return static_cast<int>(std::lround(ms * clip.sampleRate / 1000.0));
}

// The harmonics in the phases of a triangle wave, scaled so that the crest at phase pi/2 is 1.
double triangleWave(double phase) {
    double sum = 0.0;
    double crest = 0.0;
    double sign = 1.0;
    for (const Harmonic& harmonic : kTriangleHarmonics) {
        const double gain = gainOf(harmonic.levelDb);
        sum += sign * gain * std::sin(harmonic.number * phase);
        crest += gain;
        sign = -sign;
    }
    return sum / crest;
}

// The phase on the rising flank (between the trough at -pi/2 and the crest at pi/2) at which
// the wave passes the given fraction of its crest.
double risingPhaseAt(double fraction) {
    double low = -kPi / 2.0;
    double high = kPi / 2.0;
    for (int step = 0; step < 60; ++step) {
        const double middle = (low + high) / 2.0;
        if (triangleWave(middle) < fraction) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return (low + high) / 2.0;
}

struct BlipShape {
    double frequency;
    double startLevel;                       // the first sample's level, on the rising flank
    std::function<double(double)> peakAtMs;  // crest level over time
};

// A jump to `level` at `startMs` that dies away exponentially.
void addDecay(Clip& clip, double startMs, double level, double timeConstantMs) {
    const int last = std::min<int>(clip.samples.size(), sampleIndexAt(clip, startMs + 12.0 * timeConstantMs));
    for (int index = sampleIndexAt(clip, startMs); index < last; ++index) {
        clip.samples[index] += level * std::exp(-(sampleTimeMs(clip, index) - startMs) / timeConstantMs);
    }
}

// Adds a triangle tone from sample `first`. With `endsOnZero` it stops at the last zero
// crossing before sample `limit` and settles faintly in the direction it was going, so that it
// ends without a click; otherwise it is cut at `limit`. Returns the sample after the tone.
int addBlip(Clip& clip, int first, int limit, const BlipShape& shape, bool endsOnZero) {
    const double startPhase = risingPhaseAt(shape.startLevel / shape.peakAtMs(sampleTimeMs(clip, first)));
    const double phasePerSample = 2.0 * kPi * shape.frequency / clip.sampleRate;
    int end = limit;
    double lastZeroCrossing = 0.0;
    if (endsOnZero) {
        lastZeroCrossing = std::floor((startPhase + phasePerSample * (limit - 1 - first)) / kPi);
        end = first + static_cast<int>(std::floor((lastZeroCrossing * kPi - startPhase) / phasePerSample)) + 1;
    }
    for (int index = first; index < end; ++index) {
        const double phase = startPhase + phasePerSample * (index - first);
        clip.samples[index] += shape.peakAtMs(sampleTimeMs(clip, index)) * triangleWave(phase);
    }
    if (endsOnZero) {
        constexpr double kSettleLevel = 0.002;
        const bool falling = std::fmod(lastZeroCrossing, 2.0) != 0.0;
        addDecay(clip, sampleTimeMs(clip, end), falling ? -kSettleLevel : kSettleLevel, 0.1);
    }
    return end;
}

// One smooth half-sine swing from zero to `level` and back over the span.
void addSwing(Clip& clip, double fromMs, double toMs, double level) {
    for (int index = sampleIndexAt(clip, fromMs); index < sampleIndexAt(clip, toMs); ++index) {
        clip.samples[index] += level * std::sin(kPi * (sampleTimeMs(clip, index) - fromMs) / (toMs - fromMs));
    }
}

// A quadratic rise from zero that reaches `level` at `toMs`: the slow drift into the blip.
void addRise(Clip& clip, double fromMs, double toMs, double level) {
    for (int index = sampleIndexAt(clip, fromMs); index < sampleIndexAt(clip, toMs); ++index) {
        const double progress = (sampleTimeMs(clip, index) - fromMs) / (toMs - fromMs);
        clip.samples[index] += level * progress * progress;
    }
}

struct SquareShape {
    double frequency;
    double stepLevel;  // half the jump at each edge
    double buildUpMs;  // the level grows from `buildUpFrom` to full over this time
    double buildUpFrom;
    double sagTimeConstantMs;  // the coupling that pulls each half-cycle back towards zero
    double edgeCutoffHz;       // the low-pass that rounds the edges
    double ringFrequency;      // the brief ring when the tone stops
    double ringTimeConstantMs;
};

// A square wave averaged over each sample's interval, so that its edges fall between samples.
double squareOverSample(double frequency, double startSeconds, double sampleSeconds, double sampleLength) {
    constexpr int kSubSamples = 16;
    double sum = 0.0;
    for (int step = 0; step < kSubSamples; ++step) {
        const double cycles = frequency * (sampleSeconds + sampleLength * (step + 0.5) / kSubSamples - startSeconds);
        sum += (cycles - std::floor(cycles) < 0.5) ? 1.0 : -1.0;
    }
    return sum / kSubSamples;
}

double buildUpGain(const SquareShape& shape, double sinceStartMs) {
    if (sinceStartMs >= shape.buildUpMs) {
        return 1.0;
    }
    const double eased = (1.0 - std::cos(kPi * sinceStartMs / shape.buildUpMs)) / 2.0;
    return shape.buildUpFrom + (1.0 - shape.buildUpFrom) * eased;
}

// A square tone through a high-pass (the sag after each edge) and a low-pass (the rounded
// edges), stopped abruptly at `toMs` with a short damped ring.
void addSquareTone(Clip& clip, double fromMs, double toMs, const SquareShape& shape) {
    const double sampleLength = 1.0 / clip.sampleRate;
    const double highPass = shape.sagTimeConstantMs / (shape.sagTimeConstantMs + 1000.0 * sampleLength);
    const double lowPass = 1.0 - std::exp(-2.0 * kPi * shape.edgeCutoffHz * sampleLength);
    double previousInput = 0.0;
    double sagged = 0.0;
    double rounded = 0.0;
    const int stop = sampleIndexAt(clip, toMs);
    for (int index = sampleIndexAt(clip, fromMs); index < stop; ++index) {
        const double sinceStartMs = sampleTimeMs(clip, index) - fromMs;
        const double input = shape.stepLevel * buildUpGain(shape, sinceStartMs) *
                             squareOverSample(shape.frequency, fromMs / 1000.0, index * sampleLength, sampleLength);
        sagged = highPass * (sagged + input - previousInput);
        previousInput = input;
        rounded += lowPass * (sagged - rounded);
        clip.samples[index] += rounded;
    }
    const int ringEnd = std::min<int>(clip.samples.size(), stop + sampleIndexAt(clip, 10.0 * shape.ringTimeConstantMs));
    for (int index = stop; index < ringEnd; ++index) {
        const double sinceStopMs = sampleTimeMs(clip, index - stop + 1);
        clip.samples[index] += rounded * std::exp(-sinceStopMs / shape.ringTimeConstantMs) *
                               std::cos(2.0 * kPi * shape.ringFrequency * sinceStopMs / 1000.0);
    }
}

BlipShape steadyBlip(double frequency, double startLevel) {
    return {frequency, startLevel, [](double) { return kBlipPeak; }};
}

// The long-range start beep: one hard blip over the whole file.
Clip startBeep() {
    Clip clip{44100, Samples(1801, 0.0)};
    constexpr int kNearZeroTail = 12;
    addBlip(clip, 0, clip.samples.size() - kNearZeroTail, steadyBlip(kBlipFrequency, kBlipStartLevel), true);
    return clip;
}

// The short-range end beep: a click, the high square beep, a second click.
Clip shortEndBeep() {
    Clip clip{44100, Samples(4526, 0.0)};
    addSwing(clip, 3.0, 4.4, -0.03);
    addDecay(clip, 4.4, 0.09, 0.35);
    const SquareShape tone{977.0, 0.16, 6.0, 0.3, 0.45, 8000.0, 2900.0, 0.15};
    addSquareTone(clip, 9.0, 83.6, tone);
    addDecay(clip, 94.0, -0.07, 0.12);
    addDecay(clip, 94.3, 0.066, 0.3);
    return clip;
}

// The higher blip's crest: steady, then swelling over the last 5 ms, at its loudest half a
// millisecond before the file cuts it off.
double swellingCrest(double ms, double endMs) {
    constexpr double kSwellMs = 5.0;
    const double progress = std::clamp((ms - (endMs - kSwellMs)) / (kSwellMs - 0.5), 0.0, 1.0);
    return 0.37 + (0.545 - 0.37) * progress;
}

// The long-range end beep: a slow swell into the low blip, a quiet gap, and a higher blip
// that grows until the file cuts it off.
Clip longEndBeep() {
    Clip clip{32000, Samples(5376, 0.0)};
    addSwing(clip, 0.0, 34.5, 0.012);
    addRise(clip, 34.5, 35.3, kBlipStartLevel);
    const int lowEnd = addBlip(clip, sampleIndexAt(clip, 35.3), sampleIndexAt(clip, 75.2),
                               steadyBlip(kBlipFrequency, kBlipStartLevel), true);
    addSwing(clip, sampleTimeMs(clip, lowEnd), 127.8, -0.011);
    const double endMs = sampleTimeMs(clip, clip.samples.size());
    const BlipShape swelling{kHighBlipFrequency, 0.0, [endMs](double ms) { return swellingCrest(ms, endMs); }};
    addBlip(clip, sampleIndexAt(clip, 127.8), clip.samples.size(), swelling, false);
    return clip;
}

void appendLittleEndian(std::vector<unsigned char>& bytes, uint32_t value, int width) {
    for (int byte = 0; byte < width; ++byte) {
        bytes.push_back(static_cast<unsigned char>((value >> (8 * byte)) & 0xffu));
    }
}

void appendTag(std::vector<unsigned char>& bytes, const char* tag) {
    bytes.insert(bytes.end(), tag, tag + 4);
}

int16_t quantized(double level) {
    return static_cast<int16_t>(std::clamp<long>(std::lround(level * 32768.0), -32768, 32767));
}

// The plainest RIFF WAVE: a 44-byte header with a 16-byte "fmt " chunk and the "data" chunk.
std::vector<unsigned char> wavBytes(const Clip& clip) {
    const uint32_t dataBytes = static_cast<uint32_t>(2 * clip.samples.size());
    std::vector<unsigned char> bytes;
    appendTag(bytes, "RIFF");
    appendLittleEndian(bytes, 36 + dataBytes, 4);
    appendTag(bytes, "WAVE");
    appendTag(bytes, "fmt ");
    appendLittleEndian(bytes, 16, 4);
    appendLittleEndian(bytes, 1, 2);  // PCM
    appendLittleEndian(bytes, 1, 2);  // mono
    appendLittleEndian(bytes, clip.sampleRate, 4);
    appendLittleEndian(bytes, 2 * clip.sampleRate, 4);
    appendLittleEndian(bytes, 2, 2);
    appendLittleEndian(bytes, 16, 2);
    appendTag(bytes, "data");
    appendLittleEndian(bytes, dataBytes, 4);
    for (double level : clip.samples) {
        appendLittleEndian(bytes, static_cast<uint16_t>(quantized(level)), 2);
    }
    return bytes;
}

bool writeWav(const std::string& path, const Clip& clip) {
    const std::vector<unsigned char> bytes = wavBytes(clip);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds OUTDIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool written = writeWav(folder + "/beep_in_long.wav", startBeep()) &&
                         writeWav(folder + "/rbt_short.wav", shortEndBeep()) &&
                         writeWav(folder + "/rbt_long.wav", longEndBeep());
    return written ? 0 : 1;
}
