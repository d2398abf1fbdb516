/*
 * Turns the notes of a session into one stereo wave file per player, holding what that player
 * hears. render has listen sort the notes into voice spans, hiss steps and beeps for each
 * listener; mix then sounds them over the whole session and writeWave stores the result. Times
 * stay in milliseconds until frameAt makes frames of them. Samples are floats with full scale at
 * 1, interleaved left then right, and the finished mix is limited only as it is written.
 */
#include "session_renderer.h"

#include "client_audio_thread.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRegExp>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// The share each ear gets of a centred sound, about 0.707, so that the power of both together
// equals that of the source. It matches what the panning in mix gives for pan 0.
const double kCentre = std::cos(M_PI / 4);

// The beeps as the timeline names them, and the plugin's own files behind them.
const std::pair<const char*, const char*> kBeepFiles[] = {
    {"beep: the start beep of the long-range radio", ":/simulator/beep_in_long.wav"},
    {"beep: the end beep of the long-range radio", ":/simulator/rbt_long.wav"},
    {"beep: the end beep of the short-range radio", ":/simulator/rbt_short.wav"}};

// A second-order filter section (the common cookbook forms), run along a buffer.
struct Biquad {
    double b0, b1, b2, a1, a2;
    // The last two inputs and outputs. They tie a section to one stream, so a second buffer needs
    // a section of its own.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // Dividing by 2 * M_SQRT1_2 sets the quality factor to 1/√2, the flattest response without a
    // peak at the corner. All coefficients are divided by a0 here, so run needs no division.
    static Biquad make(bool highPass, double cornerHz) {
        const double w = 2 * M_PI * cornerHz / SessionRenderer::kRate;
        const double alpha = std::sin(w) / (2 * M_SQRT1_2);
        const double c = std::cos(w);
        const double a0 = 1 + alpha;
        const double side = highPass ? (1 + c) / 2 : (1 - c) / 2;
        const double middle = highPass ? -(1 + c) : 1 - c;
        return Biquad{side / a0, middle / a0, side / a0, -2 * c / a0, (1 - alpha) / a0};
    }
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// What the radio's distortion does to a voice, as we model it: 300-3000 Hz, softly clipped.
void radioSound(std::vector<float>& mono) {
    Biquad low = Biquad::make(true, 300);
    Biquad high = Biquad::make(false, 3000);
    const double drive = 3;
    for (float& sample : mono) {
        // Dividing by tanh(3) maps a full-scale 1 back to 1, while quiet samples come out about
        // three times louder. The clip comes after the filters, so the overtones it adds are not
        // filtered away.
        sample = static_cast<float>(std::tanh(drive * high.run(low.run(sample))) / std::tanh(drive));
    }
}

// 16-bit PCM samples of a wave file as mono at our rate; empty when it is not such a file.
std::vector<float> readWave(const QByteArray& bytes) {
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        return {};
    }
    int channels = 0;
    int rate = 0;
    int bits = 0;
    QByteArray data;
    // Walks the chunks, each an id, a size and a body. Odd bodies are padded by one byte: a chunk
    // at 12 with size 5 puts the next at 12 + 8 + 5 + 1 = 26. Unknown chunks are skipped.
    for (int at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at + 4));
        const QByteArray body = bytes.mid(at + 8, static_cast<int>(std::min<quint32>(size, bytes.size())));
        if (id == "fmt " && body.size() >= 16) {
            const auto* raw = reinterpret_cast<const uchar*>(body.constData());
            channels = qFromLittleEndian<quint16>(raw + 2);
            rate = static_cast<int>(qFromLittleEndian<quint32>(raw + 4));
            bits = qFromLittleEndian<quint16>(raw + 14);
        } else if (id == "data") {
            data = body;
        }
        at += 8 + static_cast<int>(size) + static_cast<int>(size & 1);
    }
    // Without a usable "fmt " chunk, bits is still 0 and the file is refused here. The checks also
    // keep the divisions by channels and rate below from dividing by zero.
    if (bits != 16 || channels < 1 || rate <= 0 || data.isEmpty()) {
        return {};
    }
    const auto* raw = reinterpret_cast<const uchar*>(data.constData());
    const long long frames = data.size() / (2 * channels);
    // Averages the channels of a frame: 16384 and 0 in a stereo file give 0.25.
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
        // Linear interpolation between the two nearest source frames. At 24000 Hz, output frame 3
        // lies at 1.5, halfway between frames 1 and 2. Beyond the last frame the source counts as
        // silence.
        const double source = static_cast<double>(i) * rate / SessionRenderer::kRate;
        const long long first = static_cast<long long>(source);
        const double part = source - first;
        const double next = first + 1 < frames ? at(first + 1) : 0;
        out[static_cast<size_t>(i)] = static_cast<float>(at(first) * (1 - part) + next * part);
    }
    return out;
}

// 10 ms is frame 480. The clamp keeps times outside the session within its buffers; the result may
// equal frames, so it serves as an end or must be checked before indexing.
long long frameAt(double ms, long long frames) {
    return std::clamp<long long>(std::llround(ms * SessionRenderer::kRate / 1000.0), 0, frames);
}

}  // namespace

SessionRenderer::SessionRenderer(const Scenario& scenario) : scenario_(scenario) {}

// 0 stands for a name the scenario does not have, and readHearing opens no span for it.
ClientId SessionRenderer::speakerNamed(const QString& name) const {
    const int index = scenario_.playerIndex(name);
    return index < 0 ? 0 : scenario_.players[static_cast<size_t>(index)].id;
}

// A hearing note replaces whatever the listener heard of that speaker before, so it closes the
// open span and may start another. Placed at 1000 ms and on the radio at 2500 ms gives a finished
// span from 1000 to 2500 and an open one from 2500. Notes must come in time order.
void SessionRenderer::readHearing(const QString& text, double atMs, Listening& into,
                                  std::map<ClientId, Span>& open) const {
    static const QRegExp placed("^hears (.+) in 3D at \\(([^,]+), ([^,]+), ([^)]+)\\)$");
    static const QRegExp radio(
        "^hears (.+) over (?:the short-range radio|the long-range radio|a radio)(?:, signal ([-0-9.e]+))?(, not "
        "distorted)?$");
    static const QRegExp silent("^(?:no longer hears (.+)|has (.+) muted while .+ talks)$");
    // Takes a copy of each pattern tried, so the captures stay out of the shared statics and the
    // pattern left in it tells later which one matched.
    QRegExp matcher;
    Span span;
    span.startMs = atMs;
    QString name;
    if ((matcher = placed).exactMatch(text)) {
        name = matcher.cap(1);
        span.x = matcher.cap(2).toDouble();
        span.y = matcher.cap(3).toDouble();
        span.z = matcher.cap(4).toDouble();
    } else if ((matcher = radio).exactMatch(text)) {
        name = matcher.cap(1);
        span.radio = true;
        // A note without a signal means full volume.
        span.volume = matcher.cap(2).isEmpty() ? 1 : std::clamp(matcher.cap(2).toDouble(), 0.0, 1.0);
        span.distorted = matcher.cap(3).isEmpty();
    } else if ((matcher = silent).exactMatch(text)) {
        // Only one of the two alternatives fills its capture, so the other is empty.
        name = matcher.cap(1).isEmpty() ? matcher.cap(2) : matcher.cap(1);
    } else {
        return;
    }
    span.speaker = speakerNamed(name);
    const auto previous = open.find(span.speaker);
    if (previous != open.end()) {
        previous->second.endMs = atMs;
        into.spans.push_back(previous->second);
        open.erase(previous);
    }
    // A note of silence ends the old span and opens none.
    if (span.speaker != 0 && (matcher.pattern() == placed.pattern() || span.radio)) {
        open[span.speaker] = span;
    }
}

std::map<QString, SessionRenderer::Listening> SessionRenderer::listen(const std::vector<QJsonObject>& timeline) const {
    std::vector<QJsonObject> ordered = timeline;
    // The sort is stable, so notes of the same moment keep their order, and a stop followed by a
    // new start is not turned round. Both the spans and the hiss steps rely on this order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const QJsonObject& a, const QJsonObject& b) { return a["t"].toDouble() < b["t"].toDouble(); });
    static const QRegExp hissLevel("^hiss on (.+) (?:at|now) ([-0-9.e]+)$");
    static const QRegExp hissStops("^hiss on (.+) stops$");
    std::map<QString, Listening> listenings;
    std::map<QString, std::map<ClientId, Span>> open;
    for (const QJsonObject& note : ordered) {
        const QString who = note["player"].toString();
        const QString kind = note["kind"].toString();
        const QString text = note["text"].toString();
        const double atMs = note["t"].toDouble();
        Listening& listening = listenings[who];
        QRegExp matcher;
        if (kind == "hear") {
            readHearing(text, atMs, listening, open[who]);
        } else if (kind == "hiss" && (matcher = hissLevel).exactMatch(text)) {
            listening.hiss.push_back({atMs, matcher.cap(1), matcher.cap(2).toDouble()});
        } else if (kind == "hiss" && (matcher = hissStops).exactMatch(text)) {
            // A stop is a step to level 0, which ends the step before it in addHiss.
            listening.hiss.push_back({atMs, matcher.cap(1), 0});
        } else if (kind == "beep") {
            for (const auto& beep : kBeepFiles) {
                if (text == beep.first) {
                    listening.beeps.push_back({atMs, beep.second});
                }
            }
        }
    }
    // Voices still heard after the last note sound until the session ends.
    for (auto& listener : open) {
        for (auto& speaker : listener.second) {
            speaker.second.endMs = scenario_.durationMs;
            listenings[listener.first].spans.push_back(speaker.second);
        }
    }
    return listenings;
}

std::vector<float> SessionRenderer::mix(const Listening& listening, long long frames) const {
    // Two floats per frame, the left at 2 * i and the right at 2 * i + 1. Radio voices gather in
    // mono buses of their own first.
    std::vector<float> stereo(static_cast<size_t>(2 * frames), 0.0f);
    std::vector<float> radioBus(static_cast<size_t>(frames), 0.0f);
    std::vector<float> clearRadio(static_cast<size_t>(frames), 0.0f);
    for (const Span& span : listening.spans) {
        const long long first = frameAt(span.startMs, frames);
        const long long last = frameAt(span.endMs, frames);
        // Inverse distance, and equal-power panning by the direction in the listener's frame.
        const double distance = std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z);
        const double across = std::hypot(span.x, span.y);
        // Runs from -1 at the left to 1 at the right. Straight above, below or at the listener
        // there is no direction, so the voice is centred. Front and back sound alike.
        const double pan = across > 0 ? span.x / across : 0;
        // Within distance 1 a voice gets no louder; at distance 4 its gain is 0.25.
        const double gain = span.radio ? span.volume : 1 / std::max(1.0, distance);
        // Pan 1 gives left 0 and right the full gain. The squares of both sides add up to gain
        // squared at any pan, so turning does not change the power.
        const double left = gain * std::cos((pan + 1) * M_PI / 4);
        const double right = gain * std::sin((pan + 1) * M_PI / 4);
        for (long long i = first; i < last; ++i) {
            // Takes the frame of the session, not of the span, so a voice runs on without a jump
            // when its span changes, and all listeners hear the same speech.
            const double voice = ClientAudioThread::speech(span.speaker, i) / 32768.0;
            if (span.radio) {
                (span.distorted ? radioBus : clearRadio)[static_cast<size_t>(i)] += static_cast<float>(voice * gain);
            } else {
                stereo[static_cast<size_t>(2 * i)] += static_cast<float>(voice * left);
                stereo[static_cast<size_t>(2 * i + 1)] += static_cast<float>(voice * right);
            }
        }
    }
    // Distorts the sum of the radio voices, not each alone, as the clip makes them affect one
    // another. It has to follow the span loop; clearRadio, the hiss and the beeps stay outside it.
    radioSound(radioBus);
    for (long long i = 0; i < frames; ++i) {
        const float centred =
            static_cast<float>(kCentre * (radioBus[static_cast<size_t>(i)] + clearRadio[static_cast<size_t>(i)]));
        stereo[static_cast<size_t>(2 * i)] += centred;
        stereo[static_cast<size_t>(2 * i + 1)] += centred;
    }
    addHiss(listening.hiss, frames, stereo);
    for (const BeepAt& beep : listening.beeps) {
        addBeep(beep, frames, stereo);
    }
    return stereo;
}

// White noise, centred, with the peak at the volume the plugin set for each radio's hiss.
void SessionRenderer::addHiss(const std::vector<HissStep>& steps, long long frames, std::vector<float>& stereo) const {
    // Grouped by radio, because a step lasts until the next one of the same radio, whatever the
    // others do.
    std::map<QString, std::vector<HissStep>> byRadio;
    for (const HissStep& step : steps) {
        byRadio[step.radio].push_back(step);
    }
    // The fixed seed makes each rendering of the same steps alike. The sequence runs on from radio
    // to radio, so they do not repeat each other's noise.
    quint32 noise = 0x2545F491u;
    for (const auto& radio : byRadio) {
        for (size_t k = 0; k < radio.second.size(); ++k) {
            const long long first = frameAt(radio.second[k].atMs, frames);
            // Level 0.2 at 1000 ms and 0 at 3000 ms sounds from frame 48000 up to 144000. A
            // radio's last step lasts to the end.
            const long long last = k + 1 < radio.second.size() ? frameAt(radio.second[k + 1].atMs, frames) : frames;
            const double level = radio.second[k].level * kCentre;
            for (long long i = first; i < last && level > 0; ++i) {
                noise = noise * 1664525u + 1013904223u;
                const float sample = static_cast<float>(level * (noise / 2147483648.0 - 1));
                stereo[static_cast<size_t>(2 * i)] += sample;
                stereo[static_cast<size_t>(2 * i + 1)] += sample;
            }
        }
    }
}

void SessionRenderer::addBeep(const BeepAt& beep, long long frames, std::vector<float>& stereo) const {
    QFile file(beep.file);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const std::vector<float> sound = readWave(file.readAll());
    const long long first = frameAt(beep.atMs, frames);
    // A beep that outlasts the session is cut at its end. A file that cannot be opened or read as
    // a wave adds nothing.
    for (size_t k = 0; k < sound.size() && first + static_cast<long long>(k) < frames; ++k) {
        const size_t i = static_cast<size_t>(first) + k;
        stereo[2 * i] += static_cast<float>(sound[k] * kCentre);
        stereo[2 * i + 1] += static_cast<float>(sound[k] * kCentre);
    }
}

bool SessionRenderer::writeWave(const QString& path, const std::vector<float>& stereo) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const quint32 dataBytes = static_cast<quint32>(stereo.size() * 2);
    QDataStream out(&file);
    // Wave files are little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8 of
    // the data chunk's head, then the samples.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // Format chunk of 16 bytes: PCM, two channels, the rate, bytes per second, 4 bytes per frame,
    // 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(2) << quint32(kRate) << quint32(kRate * 4) << quint16(4) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (float sample : stereo) {
        // Voices, hiss and beeps can add up beyond 1, so the clamp must come before the conversion
        // to 16 bits.
        out << static_cast<qint16>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767));
    }
    // The flush brings out write errors that buffering would hide until the file closes.
    return out.status() == QDataStream::Ok && file.flush();
}

// Stops at the first failure with *error set, so error must not be null; files written before that
// stay in place.
bool SessionRenderer::render(const std::vector<QJsonObject>& timeline, const QString& dir, QString* error) const {
    if (!QDir().mkpath(dir)) {
        *error = "cannot make the directory " + dir;
        return false;
    }
    const std::map<QString, Listening> listenings = listen(timeline);
    const long long frames = frameAt(scenario_.durationMs, static_cast<long long>(scenario_.durationMs) * kRate);
    for (const PlayerSetup& player : scenario_.players) {
        const auto found = listenings.find(player.name);
        // A player without notes still gets a file, silent and of full length.
        const std::vector<float> stereo = mix(found == listenings.end() ? Listening() : found->second, frames);
        const QString path = QDir(dir).filePath(player.name + ".wav");
        if (!writeWave(path, stereo)) {
            *error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace sim
