#include "player/speech_bank.h"

#include "player/client/wav_format.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace sim {

namespace {

// Part of every cache file's name: raise it when the rendering changes, so that old files
// are not taken for new ones.
constexpr int kFormatVersion = 1;
constexpr int kWordsPerMinute = 160;
constexpr int kSampleRate = 48000;
constexpr int kToolTimeoutMs = 10000;
// Samples quieter than this share of the phrase's loudest are the silence espeak-ng puts
// around it.
constexpr double kSilenceShare = 0.01;

// Male and female variants in turn, and a pitch cycle of a length prime to theirs, so that
// neighbours never share a voice and a pairing comes back only after forty players.
const char* const kVoices[] = {"en+m3",         "en-us+f2", "en-gb-scotland+m1", "en-029+f4",
                               "en-gb-x-rp+m7", "en-us+f3", "en-gb-x-gbclan+m5", "en+f5"};
const int kPitches[] = {50, 35, 65, 42, 58};

const char* const kFallback = "the players speak the speech-like signal instead";

QString digitWords(unsigned number) {
    static const char* const kDigits[] = {"zero", "one", "two",   "three", "four",
                                          "five", "six", "seven", "eight", "nine"};
    QStringList words;
    for (const QChar digit : QString::number(number)) {
        words << kDigits[digit.digitValue()];
    }
    return words.join(' ');
}

QString firstLine(const QByteArray& text) {
    QString line = QString::fromUtf8(text).trimmed().section('\n', 0, 0).trimmed();
    if (line.endsWith('.')) {
        line.chop(1);  // the note goes on after it
    }
    return line.isEmpty() ? QString() : ": " + line;
}

bool runTool(const QString& program, const QStringList& arguments, QString* why) {
    const QString name = QFileInfo(program).fileName();
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());  // espeak-ng reads stdin when it has no words
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(kToolTimeoutMs)) {
        *why = name + " did not start: " + process.errorString();
        return false;
    }
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        *why = QString("%1 took longer than %2 s").arg(name).arg(kToolTimeoutMs / 1000);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *why = QString("%1 failed (exit %2)%3")
                   .arg(name)
                   .arg(process.exitCode())
                   .arg(firstLine(process.readAllStandardError()));
        return false;
    }
    return true;
}

// The samples of a well-formed 48 kHz mono 16-bit PCM WAV; false for anything else.
bool readMono16(const QByteArray& bytes, std::vector<short>* samples) {
    WavFormat format{};
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.constData());
    return readWavSamples16(raw, static_cast<size_t>(bytes.size()), &format, samples) && format.channels == 1 &&
           format.sampleRate == kSampleRate;
}

}  // namespace

SpeechVoice SpeechBank::voiceFor(const PlayerSetup& player, int index) {
    const int count = static_cast<int>(std::size(kVoices));
    const int pitches = static_cast<int>(std::size(kPitches));
    const int at = std::abs(index);
    SpeechVoice voice;
    voice.text = player.says.trimmed().isEmpty() ? defaultPhrase(player) : player.says.trimmed();
    voice.voice = kVoices[at % count];
    voice.pitch = kPitches[at % pitches];
    return voice;
}

QString SpeechBank::defaultPhrase(const PlayerSetup& player) {
    // "_", "." and "-" would be read out as words.
    QString name = player.name;
    name.replace(QRegularExpression("[_.-]+"), " ");
    return name.trimmed() + ", call sign " + digitWords(player.id);
}

QString SpeechBank::cacheFileName(const SpeechVoice& voice) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QStringList parts = {QString::number(kFormatVersion), QString::number(kWordsPerMinute), voice.voice,
                               QString::number(voice.pitch), voice.text};
    hash.addData(parts.join('\n').toUtf8());
    return QString::fromLatin1(hash.result().toHex().left(32)) + ".wav";
}

QString SpeechBank::defaultCacheDir() {
    const QString chosen = qEnvironmentVariable("VALDRA_SPEECH_CACHE");
    if (!chosen.isEmpty()) {
        return chosen;
    }
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty()) {
        base = QDir::tempPath();
    }
    return base + "/valdra-sim/speech";
}

std::vector<QString> SpeechBank::prepare(const std::vector<SpeechVoice>& voices, const QString& cacheDir,
                                         QString* note) {
    if (note != nullptr) {
        note->clear();
    }
    QString why;
    std::vector<QString> files;
    if (!QDir().mkpath(cacheDir)) {
        why = "cannot create the cache folder " + cacheDir;
    }
    for (size_t i = 0; i < voices.size() && why.isEmpty(); ++i) {
        const QString file = QDir(cacheDir).filePath(cacheFileName(voices[i]));
        if (isUsable(file) || render(voices[i], cacheDir, file, &why)) {
            files.push_back(file);
        }
    }
    if (why.isEmpty()) {
        return files;
    }
    if (note != nullptr) {
        *note = "speech: " + why + "; " + kFallback;
    }
    return {};
}

// espeak-ng speaks at 22 050 Hz; sox brings it to the simulator's rate. Both write into a
// folder of this render's own, and the result is renamed into place in one step, so that a
// second simulator rendering the same phrase at the same time never reads half a file.
bool SpeechBank::render(const SpeechVoice& voice, const QString& cacheDir, const QString& file, QString* why) {
    if (voice.text.trimmed().isEmpty()) {
        *why = "a phrase without words";
        return false;
    }
    const QString espeak = QStandardPaths::findExecutable("espeak-ng");
    if (espeak.isEmpty()) {
        *why = "espeak-ng not found";
        return false;
    }
    const QString sox = QStandardPaths::findExecutable("sox");
    if (sox.isEmpty()) {
        *why = "sox not found (it resamples espeak-ng's speech)";
        return false;
    }
    QTemporaryDir work(QDir(cacheDir).filePath(".render-XXXXXX"));
    if (!work.isValid()) {
        *why = "cannot write in the cache folder " + cacheDir;
        return false;
    }
    const QString spoken = work.filePath("spoken.wav");
    const QString resampled = work.filePath("resampled.wav");
    QStringList speak = {"-v", voice.voice, "-p", QString::number(voice.pitch)};
    speak << "-s" << QString::number(kWordsPerMinute) << "-w" << spoken;
    speak << "--" << voice.text;  // the words, even those that start with "-"
    const QStringList resample = {spoken, "-r", QString::number(kSampleRate), "-c", "1", "-b", "16", resampled};
    if (!runTool(espeak, speak, why) || !runTool(sox, resample, why)) {
        return false;
    }
    if (!isUsable(resampled)) {
        *why = "espeak-ng made no sound of \"" + voice.text.left(40) + "\"";
        return false;
    }
    // rename(2) replaces a file another process put there meanwhile; its bytes are the same.
    if (std::rename(QFile::encodeName(resampled).constData(), QFile::encodeName(file).constData()) != 0) {
        *why = "cannot write " + file + ": " + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

bool SpeechBank::isUsable(const QString& wavFile) {
    return !load(wavFile, 1).empty();
}

std::vector<short> SpeechBank::load(const QString& wavFile, short peak) {
    QFile input(wavFile);
    std::vector<short> samples;
    if (!input.open(QIODevice::ReadOnly) || !readMono16(input.readAll(), &samples)) {
        return {};
    }
    const auto loudness = [](short sample) { return std::abs(static_cast<int>(sample)); };
    int loudest = 0;
    for (const short sample : samples) {
        loudest = std::max(loudest, loudness(sample));
    }
    if (loudest == 0) {
        return {};
    }
    const auto audible = [&](short sample) { return loudness(sample) > kSilenceShare * loudest; };
    const auto first = std::find_if(samples.begin(), samples.end(), audible);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), audible).base();
    std::vector<short> phrase(first, last);
    const double scale = static_cast<double>(peak) / loudest;
    for (short& sample : phrase) {
        sample = static_cast<short>(std::clamp(std::lround(sample * scale), -32768L, 32767L));
    }
    return phrase;
}

}  // namespace sim
