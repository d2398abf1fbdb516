/*
 * Mixes what each player heard into a stereo wave file. render() takes the players in turn, and
 * mix() builds each one's sound by adding layers to one buffer: the voices of the story's bands,
 * the distorted radio buses, the noise or hiss, then the beeps. A voice comes from the listener's
 * capture where one was kept and from the speech signal otherwise, so setCapture() has to be
 * called before mixing. Times become sample frames at kRate, limited to the session's length.
 * Levels are floats around 1.0 that may add up to more, and only writeWave() limits them.
 */
#include "report/session_renderer.h"

#include "player/client/sim_effects.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <optional>

namespace sim {

namespace {

// About 0.707. Its square is one half, so a centred sound carries the same total power over two
// ears as a sound at full level in one.
const double kCentre = std::cos(M_PI / 4);

// The beeps as the timeline names them, and the plugin's own files behind them.
const std::pair<const char*, const char*> kBeepFiles[] = {
    {"the start beep of the long-range radio", ":/simulator/beep_in_long.wav"},
    {"the end beep of the long-range radio", ":/simulator/rbt_long.wav"},
    {"the end beep of the short-range radio", ":/simulator/rbt_short.wav"}};

// 16-bit PCM samples of a wave file as mono at our rate; empty when it is not such a file.
std::vector<float> readWave(const QByteArray& bytes) {
    // A wave file opens with 12 bytes: "RIFF", a 4-byte size, which is not used here, and "WAVE".
    // The chunks follow from there.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        return {};
    }
    int channels = 0;
    int rate = 0;
    int bits = 0;
    QByteArray data;
    for (int at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at + 4));
        // The size is capped at the file's own length before it becomes an int, and mid() stops at
        // the end of the bytes. A data chunk that is cut short thus still yields the samples it
        // has.
        const QByteArray body = bytes.mid(at + 8, static_cast<int>(std::min<quint32>(size, bytes.size())));
        if (id == "fmt " && body.size() >= 16) {
            const auto* raw = reinterpret_cast<const uchar*>(body.constData());
            channels = qFromLittleEndian<quint16>(raw + 2);
            rate = static_cast<int>(qFromLittleEndian<quint32>(raw + 4));
            bits = qFromLittleEndian<quint16>(raw + 14);
        } else if (id == "data") {
            data = body;
        }
        // A chunk with an odd size is followed by one pad byte that its size does not count: a
        // body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + static_cast<int>(size) + static_cast<int>(size & 1);
    }
    // A file without a format chunk leaves the three numbers at zero and ends here, which also
    // keeps the divisions by channels and rate below from dividing by zero.
    if (bits != 16 || channels < 1 || rate <= 0 || data.isEmpty()) {
        return {};
    }
    const auto* raw = reinterpret_cast<const uchar*>(data.constData());
    const long long frames = data.size() / (2 * channels);
    // Averages the channels instead of adding them, so a sound that is the same on both sides
    // keeps its level. Dividing by 32768 brings the 16-bit range to -1 up to just under 1.
    auto at = [&](long long frame) {
        double sum = 0;
        for (int channel = 0; channel < channels; ++channel) {
            sum += qFromLittleEndian<qint16>(raw + 2 * (frame * channels + channel));
        }
        return sum / channels / 32768.0;
    };
    const long long outFrames = frames * SessionRenderer::kRate / rate;
    std::vector<float> out(static_cast<size_t>(outFrames));
    for (long long i = 0; i < outFrames; ++i) {
        // Linear interpolation between the two nearest source frames. At a source rate of 24000,
        // output frame 1 falls at 0.5 and takes half of frame 0 and half of frame 1. After the
        // last frame the neighbour counts as silence.
        const double source = static_cast<double>(i) * rate / SessionRenderer::kRate;
        const long long first = static_cast<long long>(source);
        const double part = source - first;
        const double next = first + 1 < frames ? at(first + 1) : 0;
        out[static_cast<size_t>(i)] = static_cast<float>(at(first) * (1 - part) + next * part);
    }
    return out;
}

// Voices nearer than this, in the placed vector's units, play at full level.
constexpr double kNearDistance = 5;

// Equal-power panning by the direction p, from -1 (left) to 1 (right): {left, right}.
std::pair<double, double> panned(double p) {
    // The squares of the two gains add up to 1 for every p, so a voice keeps its loudness as it
    // moves across: -1 gives {1, 0}, 0 gives about {0.707, 0.707} and 1 gives {0, 1}.
    return {std::cos((p + 1) * M_PI / 4), std::sin((p + 1) * M_PI / 4)};
}

// A radio's sound comes from the set, at the listener's one ear (side -1 or 1), all on that
// side, or centred (0).
std::pair<double, double> fromTheSet(int side) {
    return side < 0 ? std::make_pair(1.0, 0.0) : side > 0 ? std::make_pair(0.0, 1.0) : std::make_pair(kCentre, kCentre);
}

// Any word other than "left" and "right" means the middle.
int sideOf(const QString& ear) {
    return ear == "left" ? -1 : ear == "right" ? 1 : 0;
}

// The result can equal frames, one past the last frame, so it serves as the end of a range but not
// always as an index. 15.5 ms gives frame 744, and a time before the start gives 0.
long long frameAt(double ms, long long frames) {
    return std::clamp<long long>(std::llround(ms * SessionRenderer::kRate / 1000.0), 0, frames);
}

}  // namespace

SessionRenderer::SessionRenderer(const Scenario& scenario, const SessionStory& story, const SpeechSignal& speech)
    : scenario_(scenario), story_(story), speech_(speech) {}

// The one length that the buffers here are sized by: 1500 ms make 72000 frames. A negative
// duration counts as an empty session.
long long SessionRenderer::frames() const {
    return std::max<long long>(0, std::llround(story_.durationMs * kRate / 1000.0));
}

// Only the address is stored, and a second call for the same listener replaces the first capture.
void SessionRenderer::setCapture(int listener, const AudioCapture& capture, double startMs) {
    captures_[listener] = {&capture, startMs};
}

// Blocks marked kMix become the stereo noise track; the others go to their speaker's mono track.
// Each track spans the whole session, so mix() and addVoice() can index it by session frame
// without any offset.
SessionRenderer::Kept SessionRenderer::lay(const Capture& capture) const {
    Kept kept;
    const long long total = frames();
    const long long offset = std::llround(capture.startMs * kRate / 1000.0);
    for (const AudioCapture::Block& block : capture.capture->blocks()) {
        const bool noise = block.speaker == AudioCapture::kMix;
        std::vector<float>& into = noise ? kept.noise : kept.voices[block.speaker];
        const int channels = noise ? 2 : 1;
        // The first block of a track allocates it filled with silence; for later blocks the size
        // already fits and nothing changes. Gaps between blocks therefore stay silent.
        into.resize(static_cast<size_t>(total * channels), 0.0f);
        const long long frameCount = static_cast<long long>(block.samples.size()) / block.channels;
        for (long long k = 0; k < frameCount; ++k) {
            // The offset is negative when the capture began before the scenario's time 0. Frames
            // that fall outside the session are dropped one by one, so a block across either edge
            // keeps its inner part.
            const long long frame = offset + block.firstSample + k;
            if (frame < 0 || frame >= total) {
                continue;
            }
            for (int channel = 0; channel < channels; ++channel) {
                // A mono noise block feeds both ears, since channel 1 falls back to channel 0; of
                // a voice block with several channels only the first is used. Samples are
                // assigned, not added, so a later block replaces an earlier one where they
                // overlap.
                const int from = std::min(channel, block.channels - 1);
                into[static_cast<size_t>(frame * channels + channel)] =
                    block.samples[static_cast<size_t>(k * block.channels + from)] / 32768.0f;
            }
        }
    }
    return kept;
}

// Where the speaker's current saying began: its voice is heard from there on.
double SessionRenderer::talkStartMs(int speaker, double atMs) const {
    // Picks the speaker's latest talk that began no later than 100 ms after atMs. For 5000 ms,
    // talks at 2000, 5060 and 5200 give 5060. With no match the answer is 0, the session's start.
    double start = 0;
    for (const Talk& talk : story_.talks) {
        if (talk.speaker == speaker && talk.startMs <= atMs + 100 && talk.startMs >= start) {
            start = talk.startMs;
        }
    }
    return start;
}

// Takes one of four ways: a kept radio voice, a distorted radio voice into its bus, a clean radio
// voice at its set, or a voice placed in space. band.speaker indexes the players, so the caller
// has to leave out negative ones.
void SessionRenderer::addVoice(const HearingBand& band, std::vector<float>& stereo, RadioBuses& radioBuses,
                               const Kept* kept) const {
    const long long total = frames();
    const long long first = frameAt(band.startMs, total);
    const long long last = frameAt(band.endMs, total);
    const ClientId speaker = scenario_.players[static_cast<size_t>(band.speaker)].id;
    const bool radio = band.how == Hearing::ShortRadio || band.how == Hearing::LongRadio || band.how == Hearing::Radio;
    const Point& p = band.placed;
    // A radio voice comes from the set: beside the ear it is placed at, or in the middle.
    const int side = p.x < 0 ? -1 : p.x > 0 ? 1 : 0;
    // A kept voice is added straight to the ears and bypasses the bus, so mix() does not run its
    // distortion over it. If the capture holds nothing from this speaker, the code below makes the
    // voice from the speech signal instead.
    if (radio && band.distorted && kept) {
        const auto own = kept->voices.find(speaker);
        if (own != kept->voices.end()) {
            const std::pair<double, double> ears = fromTheSet(side);
            for (long long i = first; i < last; ++i) {
                const double sample = own->second[static_cast<size_t>(i)];
                stereo[static_cast<size_t>(2 * i)] += static_cast<float>(sample * ears.first);
                stereo[static_cast<size_t>(2 * i + 1)] += static_cast<float>(sample * ears.second);
            }
            return;
        }
    }
    const long long origin = frameAt(talkStartMs(band.speaker, band.startMs), total);
    // Inverse distance beyond a talking distance, and equal-power panning by the direction in
    // the listener's frame.
    const double distance = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    const double across = std::hypot(p.x, p.y);
    // A radio voice plays at its own level: the signal sets the hiss and decides who is heard,
    // but neither the plugin nor the client scales a voice by it.
    const double gain = radio ? 1.0 : kNearDistance / std::max(kNearDistance, distance);
    const std::pair<double, double> set = fromTheSet(side);
    // A source straight above or below has no sideways direction; it is centred, which also avoids
    // dividing by zero. For p = (6, 8, 0) the distance is 10 and the gain 0.5, the direction is
    // 0.6, and the ears get about 0.15 and 0.48.
    const std::pair<double, double> ears = panned(across > 0 ? p.x / across : 0);
    const double left = gain * ears.first;
    const double right = gain * ears.second;
    // The offset into the saying lets a later band carry on where the voice has got to: a talk
    // from 1000 ms and a band from 1500 ms start at sample 24000. It is negative when the talk
    // begins shortly after the band does. The loop below reads last - first samples from the
    // result.
    const std::vector<short> said = speech_.say(speaker, first - origin, last - first);
    std::vector<float>* bus = nullptr;
    if (radio && band.distorted) {
        // Distorted voices at the same place share one mono bus, which mix() distorts as a sum and
        // only then places at the ear. The first voice allocates the bus as silence over the whole
        // session.
        bus = &radioBuses[side];
        bus->resize(static_cast<size_t>(total), 0.0f);
    }
    for (long long i = first; i < last; ++i) {
        const double voice = said[static_cast<size_t>(i - first)] / 32768.0;
        if (bus != nullptr) {
            (*bus)[static_cast<size_t>(i)] += static_cast<float>(voice * gain);
        } else if (radio) {
            stereo[static_cast<size_t>(2 * i)] += static_cast<float>(voice * gain * set.first);
            stereo[static_cast<size_t>(2 * i + 1)] += static_cast<float>(voice * gain * set.second);
        } else {
            stereo[static_cast<size_t>(2 * i)] += static_cast<float>(voice * left);
            stereo[static_cast<size_t>(2 * i + 1)] += static_cast<float>(voice * right);
        }
    }
}

std::vector<float> SessionRenderer::mix(int listener) const {
    const long long total = frames();
    std::vector<float> stereo(static_cast<size_t>(2 * total), 0.0f);
    RadioBuses radioBuses;
    const auto found = captures_.find(listener);
    // The laid-out capture lives in this local, and kept points into it, so it must stay in scope
    // until the noise has been added below.
    const std::optional<Kept> laid = found == captures_.end() ? std::nullopt : std::optional<Kept>(lay(found->second));
    const Kept* kept = laid ? &*laid : nullptr;
    for (const HearingBand& band : story_.bands) {
        if (band.listener == listener && band.how != Hearing::Muted && band.speaker >= 0) {
            addVoice(band, stereo, radioBuses, kept);
        }
    }
    // The radio's distortion on what each set plays, then the set's place.
    for (auto& bus : radioBuses) {
        SimEffects::distort(bus.second);
        const std::pair<double, double> ears = fromTheSet(bus.first);
        for (long long i = 0; i < total; ++i) {
            const float sample = bus.second[static_cast<size_t>(i)];
            stereo[static_cast<size_t>(2 * i)] += static_cast<float>(ears.first * sample);
            stereo[static_cast<size_t>(2 * i + 1)] += static_cast<float>(ears.second * sample);
        }
    }
    // Kept noise takes the place of the made hiss, so the two are not heard together. A capture
    // that holds voices but no noise still gets the hiss. The noise track has the same length and
    // interleaving as stereo, so one index serves both.
    if (kept && !kept->noise.empty()) {
        for (size_t i = 0; i < stereo.size(); ++i) {
            stereo[i] += kept->noise[i];
        }
    } else {
        addHiss(listener, stereo);
    }
    for (const StoryMark& mark : story_.marks) {
        if (mark.player == listener && mark.kind == StoryMark::Kind::Beep) {
            addBeep(mark, stereo);
        }
    }
    return stereo;
}

// The noise oscillator each radio plays, at the volume the plugin set for it, the same on every
// channel it reaches, as a radio's loudspeaker is one sound (the interface-26 module adds its
// own hiss that way too, into the channels of its set's ear).
void SessionRenderer::addHiss(int listener, std::vector<float>& stereo) const {
    // Steps are grouped by radio because a step lasts until the next one of the same radio,
    // whatever other radios do meanwhile. This relies on the story listing each radio's steps in
    // order of time; a step followed by an earlier one would cover no frames.
    std::map<QString, std::vector<const HissStep*>> byRadio;
    for (const HissStep& step : story_.hiss) {
        if (step.listener == listener) {
            byRadio[step.radio].push_back(&step);
        }
    }
    const long long total = frames();
    SimEffects::Noise noise;
    for (const auto& radio : byRadio) {
        const std::vector<const HissStep*>& steps = radio.second;
        for (size_t k = 0; k < steps.size(); ++k) {
            const long long first = frameAt(steps[k]->atMs, total);
            // The last step of a radio runs to the end of the session. Steps at 0 ms with level
            // 0.2 and at 1000 ms with level 0 give hiss in frames 0 to 47999 and silence
            // afterwards.
            const long long last = k + 1 < steps.size() ? frameAt(steps[k + 1]->atMs, total) : total;
            const double level = steps[k]->level;
            const bool left = steps[k]->ear != "right";
            const bool right = steps[k]->ear != "left";
            for (long long i = first; i < last && level > 0; ++i) {
                const float sample = noise.next(level);
                stereo[static_cast<size_t>(2 * i)] += left ? sample : 0.0f;
                stereo[static_cast<size_t>(2 * i + 1)] += right ? sample : 0.0f;
            }
        }
    }
}

// A beep plays from its set as a radio voice does: at the set's volume, beside the ear it sits
// at or in the middle.
void SessionRenderer::addBeep(const StoryMark& beep, std::vector<float>& stereo) const {
    const char* fileName = nullptr;
    const StoryMark::Beep placed = beep.beep();
    for (const auto& known : kBeepFiles) {
        if (placed.sound == known.first) {
            fileName = known.second;
        }
    }
    // A sound that is not in kBeepFiles, or whose file does not open, is left out of the mix
    // without an error.
    QFile file(fileName ? fileName : "");
    if (!fileName || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    const std::vector<float> sound = readWave(file.readAll());
    const long long total = frames();
    const long long first = frameAt(beep.atMs, total);
    const std::pair<double, double> ears = fromTheSet(sideOf(placed.ear));
    const double left = placed.level * ears.first;
    const double right = placed.level * ears.second;
    // A beep that starts near the end is cut where the session stops: 100 ms before the end leaves
    // room for 4800 frames.
    for (size_t k = 0; k < sound.size() && first + static_cast<long long>(k) < total; ++k) {
        const size_t i = static_cast<size_t>(first) + k;
        stereo[2 * i] += static_cast<float>(sound[k] * left);
        stereo[2 * i + 1] += static_cast<float>(sound[k] * right);
    }
}

// Writes a 44-byte header and then the samples as 16-bit little-endian values. The input has to be
// interleaved left and right, because the header declares two channels.
bool SessionRenderer::writeWave(const QString& path, const std::vector<float>& stereo) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const quint32 dataBytes = static_cast<quint32>(stereo.size() * 2);
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    // writeRawData() puts down the bare four letters; the stream operator would put a length in
    // front of them and break the header.
    out.writeRawData("RIFF", 4);
    // The size of everything after this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for
    // the data chunk's header, then the samples.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // In order: the chunk's size, 1 for PCM, two channels, the rate, bytes per second, 4 bytes per
    // frame and 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(2) << quint32(kRate) << quint32(kRate * 4) << quint16(4) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (float sample : stereo) {
        // Layers can add up beyond full level, and a sum of 1.5 would scale to about 49150, more
        // than 16 bits hold. Clamping first turns it into 32767.
        out << static_cast<qint16>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767));
    }
    // QFile buffers its writes, so the flush is needed for a full disk to show up as a failure
    // here.
    return out.status() == QDataStream::Ok && file.flush();
}

// "a/b" becomes "a_b.wav" and ".x" becomes "_.x.wav". Letters of any script are kept, and an empty
// name becomes "_.wav".
QString SessionRenderer::waveFileName(const QString& player) {
    QString name = player;
    for (QChar& c : name) {
        if (!c.isLetterOrNumber() && c != ' ' && c != '-' && c != '_' && c != '.') {
            c = '_';
        }
    }
    if (name.isEmpty() || name.startsWith('.')) {
        name.prepend('_');
    }
    return name + ".wav";
}

// Stops at the first file that fails and leaves those already written in place. error must not be
// null. A player's index in the scenario is also the listener number that mix() looks up in the
// bands and captures.
bool SessionRenderer::render(const QString& dir, QString* error) const {
    if (!QDir().mkpath(dir)) {
        *error = "cannot make the directory " + dir;
        return false;
    }
    for (size_t player = 0; player < scenario_.players.size(); ++player) {
        const QString path = QDir(dir).filePath(waveFileName(scenario_.players[player].name));
        if (!writeWave(path, mix(static_cast<int>(player)))) {
            *error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace sim
