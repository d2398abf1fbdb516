// The players' spoken phrases: rendered by the real espeak-ng and sox, kept in the cache,
// loaded and scaled, and the speech-like signal named when espeak-ng cannot be had.

#include "player/speech_bank.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sim {
namespace {

// Checks how player setups become speech voices, how those voices become wave files in a cache
// folder, and how such a file is loaded as samples. Small helpers run sox and soxi to measure the
// rendered files independently, or build wave files byte by byte so that loading can be checked
// against exact numbers. The fixture's tests work in a temporary cache folder and read the note
// that preparing leaves: empty after success, one line with the reason after a failure. Some tests
// change PATH or another environment variable for the whole process, so each puts the old value
// back before it ends.
PlayerSetup player(const char* name, ClientId id, const char* says = "") {
    PlayerSetup setup;
    setup.name = name;
    setup.id = id;
    setup.says = says;
    return setup;
}

// PATH pointed at an empty folder for as long as it lives, so no espeak-ng or sox is found.
class WithoutTools {
public:
    // The initialiser saves PATH before the body overwrites it; the other way round, the
    // destructor would restore the empty folder.
    WithoutTools() : saved_(qgetenv("PATH")) { qputenv("PATH", empty_.path().toLocal8Bit()); }
    ~WithoutTools() { qputenv("PATH", saved_); }

private:
    QTemporaryDir empty_;
    QByteArray saved_;
};

// Returns what the program wrote to both output streams. A program that cannot start or runs
// longer than 30 seconds fails the expectation, but the test goes on with whatever text there is.
QString soxOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    // sox writes its stat report to standard error, so without merging the channels soxRms would
    // find no line to read.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    return QString::fromUtf8(process.readAll());
}

// Text that is not a number comes back as 0, so a failed soxi call also fails the comparison its
// caller makes.
double soxiNumber(const char* flag, const QString& file) {
    return soxOutput("soxi", {flag, file}).trimmed().toDouble();
}

// sox's own measure of the file, "RMS amplitude" as a share of full scale.
double soxRms(const QString& file) {
    const QString stat = soxOutput("sox", {file, "-n", "stat"});
    for (const QString& line : stat.split('\n')) {
        // The whole label has to match, spaces included, because the report has another line that
        // begins with RMS, the one for delta.
        if (line.startsWith("RMS     amplitude:")) {
            return line.section(':', 1).trimmed().toDouble();
        }
    }
    ADD_FAILURE() << stat.toStdString();
    return 0;
}

QByteArray bytesOf(const QString& file) {
    QFile input(file);
    EXPECT_TRUE(input.open(QIODevice::ReadOnly)) << file.toStdString();
    return input.readAll();
}

// Low byte first, as wave files need. Only the low 16 bits are kept, so a negative sample comes
// out in two's complement: -2 is written as FE FF.
void put16(QByteArray* out, int value) {
    out->append(static_cast<char>(value & 0xff));
    out->append(static_cast<char>((value >> 8) & 0xff));
}
// The low half goes first, so 48000, which is 0000BB80 in hex, is written as 80 BB 00 00.
void put32(QByteArray* out, uint32_t value) {
    put16(out, static_cast<int>(value & 0xffff));
    put16(out, static_cast<int>(value >> 16));
}

// Builds a 16-bit PCM file with a 44-byte header. The rate and channel count change the header
// alone: the samples are written as given, so with two channels they are taken as interleaved, and
// two samples make one frame.
QByteArray wav(const std::vector<short>& samples, int rate = 48000, int channels = 1) {
    QByteArray out("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of header remain, plus 2 for each
    // sample. Eight samples give 52 here, 16 in the data chunk and 60 bytes in all.
    put32(&out, static_cast<uint32_t>(36 + 2 * samples.size()));
    out.append("WAVEfmt ");
    put32(&out, 16);
    put16(&out, 1);
    put16(&out, channels);
    put32(&out, static_cast<uint32_t>(rate));
    // Bytes per second: 96000 for 48 kHz mono at two bytes a sample.
    put32(&out, static_cast<uint32_t>(rate * channels * 2));
    put16(&out, channels * 2);
    put16(&out, 16);
    out.append("data");
    put32(&out, static_cast<uint32_t>(2 * samples.size()));
    for (const short sample : samples) {
        put16(&out, sample);
    }
    return out;
}

// GoogleTest makes a new fixture object for each test, so each one starts with an empty cache
// folder, which is removed afterwards.
class SpeechCache : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a machine without the tools
    // reports a failure instead of skipping quietly.
    void SetUp() override {
        ASSERT_FALSE(QStandardPaths::findExecutable("espeak-ng").isEmpty()) << "these tests speak with espeak-ng";
        ASSERT_FALSE(QStandardPaths::findExecutable("sox").isEmpty()) << "and resample with sox";
        ASSERT_TRUE(cache.isValid());
    }
    std::vector<QString> prepare(const std::vector<SpeechVoice>& voices) {
        // Filled beforehand, so that an empty note afterwards proves that preparing cleared it.
        note = "not cleared";
        return SpeechBank::prepare(voices, cache.path(), &note);
    }
    QString writeFile(const QByteArray& bytes) {
        // The counter gives each file a new name, so a later case never reads the bytes of an
        // earlier one.
        const QString path = cache.filePath(QString("written%1.wav").arg(written++));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QStringList leftovers() const {
        // The names begin with a dot, which hides them on Unix, so they are listed only when
        // Hidden is asked for.
        return QDir(cache.path()).entryList({".render-*"}, QDir::AllEntries | QDir::Hidden);
    }

    QTemporaryDir cache;
    QString note;
    int written = 0;
};

TEST(SpeechBank, SpeaksTheSaysTextOrElseTheNameAndCallSign) {
    // The call sign is spoken digit by digit, so 21 becomes "two one". Underscores, dots and
    // hyphens in a name become spaces, and a text of the player's own loses the white space at its
    // ends.
    const std::pair<PlayerSetup, const char*> cases[] = {
        {player("alpha", 21), "alpha, call sign two one"},
        {player("bravo_2.x-ray", 7), "bravo 2 x ray, call sign seven"},
        {player("carol", 3, "bravo two, moving to the ridge"), "bravo two, moving to the ridge"},
        {player("dave", 40, "  holding position \n"), "holding position"},
        {player("echo", 5, " \t "), "echo, call sign five"},  // no words: the default phrase
    };
    for (const auto& row : cases) {
        EXPECT_EQ(SpeechBank::voiceFor(row.first, 0).text.toStdString(), row.second);
    }
}

TEST(SpeechBank, NeighboursInTheListGetVoicesOfTheirOwn) {
    // The same player is used throughout, so the differences below come from the place in the list
    // alone.
    const PlayerSetup someone = player("alpha", 2);
    std::set<std::pair<QString, int>> firstForty;
    for (int index = 0; index < 64; ++index) {
        const SpeechVoice here = SpeechBank::voiceFor(someone, index);
        const SpeechVoice next = SpeechBank::voiceFor(someone, index + 1);
        EXPECT_NE(here.voice, next.voice) << index;
        EXPECT_NE(here.pitch, next.pitch) << index;
        EXPECT_GE(here.pitch, 0);
        EXPECT_LE(here.pitch, 99);
        if (index < 40) {
            firstForty.insert({here.voice, here.pitch});
        }
    }
    // Differing neighbours could still alternate between two voices; this asks for 40 distinct
    // pairs of voice and pitch in the first 40 places.
    EXPECT_EQ(firstForty.size(), 40u);
}

TEST(SpeechBank, TheCacheFolderIsTheUsersUnlessTheEnvironmentNamesOne) {
    const QByteArray saved = qgetenv("VALDRA_SPEECH_CACHE");
    qputenv("VALDRA_SPEECH_CACHE", "/somewhere/speech");
    EXPECT_EQ(SpeechBank::defaultCacheDir().toStdString(), "/somewhere/speech");
    qunsetenv("VALDRA_SPEECH_CACHE");
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    EXPECT_EQ(SpeechBank::defaultCacheDir().toStdString(), (base + "/valdra-sim/speech").toStdString());
    // A variable that was not set reads as null and has to stay unset; one set to an empty value
    // is still put back.
    if (!saved.isNull()) {
        qputenv("VALDRA_SPEECH_CACHE", saved);
    }
}

TEST_F(SpeechCache, RendersEachPlayersPhraseAt48kHzMonoInAVoiceOfItsOwn) {
    const PlayerSetup alpha = player("alpha", 2, "bravo two, moving to the ridge");
    const PlayerSetup bravo = player("bravo", 3, "bravo two, moving to the ridge");
    // Both players say the same words, so any difference between the two files comes from the
    // voice and pitch.
    const std::vector<QString> files = prepare({SpeechBank::voiceFor(alpha, 0), SpeechBank::voiceFor(bravo, 1)});
    ASSERT_EQ(files.size(), 2u) << note.toStdString();
    EXPECT_TRUE(note.isEmpty()) << note.toStdString();
    for (const QString& file : files) {
        EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(cache.path()).absoluteFilePath());
        EXPECT_EQ(soxiNumber("-r", file), 48000) << file.toStdString();
        EXPECT_EQ(soxiNumber("-c", file), 1);
        EXPECT_EQ(soxiNumber("-b", file), 16);
        const double seconds = soxiNumber("-D", file);
        EXPECT_GT(seconds, 0.5);
        EXPECT_LT(seconds, 6.0);
        EXPECT_GT(soxRms(file), 0.02);  // speech, not a quiet hum
    }
    EXPECT_NE(files[0], files[1]);
    EXPECT_NE(bytesOf(files[0]), bytesOf(files[1]));  // the same words, two voices
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(SpeechCache, APhraseAlreadyInTheCacheIsNotRenderedAgainNorNeedsEspeak) {
    const std::vector<SpeechVoice> voices = {SpeechBank::voiceFor(player("alpha", 2), 0),
                                             SpeechBank::voiceFor(player("bravo", 3), 1)};
    const std::vector<QString> first = prepare(voices);
    ASSERT_EQ(first.size(), 2u) << note.toStdString();
    const QDateTime renderedAt = QFileInfo(first[0]).lastModified();
    const QByteArray rendered = bytesOf(first[0]);

    // From here on any attempt to render must fail, so equal answers can only come from the cache.
    WithoutTools without;
    const std::vector<QString> again = prepare(voices);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(note.isEmpty()) << note.toStdString();
    EXPECT_EQ(QFileInfo(first[0]).lastModified(), renderedAt);
    EXPECT_EQ(bytesOf(first[0]), rendered);

    // One phrase not yet there is enough to need espeak-ng.
    std::vector<SpeechVoice> more = voices;
    more.push_back(SpeechBank::voiceFor(player("carol", 4), 2));
    // The answer is all or nothing: the two phrases already cached are not returned when the third
    // cannot be made.
    EXPECT_TRUE(prepare(more).empty());
    EXPECT_NE(note.indexOf("espeak-ng"), -1) << note.toStdString();
}

TEST_F(SpeechCache, AChangedTextVoiceOrPitchIsAnotherFile) {
    const SpeechVoice base{"alpha, call sign two", "en+m3", 50};
    SpeechVoice text = base, voice = base, pitch = base;
    text.text = "alpha, call sign three";
    voice.voice = "en-us+f2";
    pitch.pitch = 51;
    const std::set<QString> names = {SpeechBank::cacheFileName(base), SpeechBank::cacheFileName(text),
                                     SpeechBank::cacheFileName(voice), SpeechBank::cacheFileName(pitch)};
    EXPECT_EQ(names.size(), 4u);
    // An equal copy must give the same name, or a cached phrase would not be found again.
    EXPECT_EQ(SpeechBank::cacheFileName(base), SpeechBank::cacheFileName(SpeechVoice{base}));
}

TEST_F(SpeechCache, WithoutEspeakTheSpeechLikeSignalIsNamedInOneLine) {
    WithoutTools without;
    const std::vector<QString> files = prepare({SpeechBank::voiceFor(player("alpha", 2), 0)});
    EXPECT_TRUE(files.empty());
    EXPECT_NE(note.indexOf("espeak-ng"), -1) << note.toStdString();
    EXPECT_NE(note.indexOf("speech-like signal"), -1) << note.toStdString();
    EXPECT_EQ(note.indexOf('\n'), -1) << note.toStdString();
    EXPECT_TRUE(QDir(cache.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(SpeechCache, AVoiceEspeakDoesNotKnowFallsBackWithItsReason) {
    // The tools are on PATH here, so espeak-ng does start and it is the voice name that makes it
    // fail.
    const std::vector<QString> files = prepare({SpeechVoice{"alpha", "nosuchvoice", 50}});
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(note.startsWith("speech: espeak-ng failed")) << note.toStdString();
    EXPECT_EQ(note.indexOf('\n'), -1) << note.toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(SpeechCache, ScenarioTextIsSpokenAndNeverRun) {
    const QString trap = cache.filePath("pwned");
    // The first text would close a quoted argument and start shell commands; the other two look
    // like options. Each must reach espeak-ng as words to speak.
    const QString texts[] = {
        QString("\"; rm -rf %1; $(touch %2) `touch %2`; touch %2").arg(cache.filePath("victim"), trap),
        QString("-w %1").arg(trap),  // not an option of espeak-ng's either
        QString("--stdin"),
    };
    // The folder has to exist beforehand, or its survival below would prove nothing.
    QDir().mkpath(cache.filePath("victim"));
    for (const QString& text : texts) {
        const std::vector<QString> files = prepare({SpeechVoice{text, "en+m3", 50}});
        ASSERT_EQ(files.size(), 1u) << text.toStdString() << ": " << note.toStdString();
        // More than 12000 samples, a quarter of a second at 48 kHz, show that the text was really
        // spoken.
        EXPECT_GT(SpeechBank::load(files[0], 6000).size(), 48000u / 4) << text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(trap)) << text.toStdString();
        EXPECT_TRUE(QFileInfo::exists(cache.filePath("victim")));
    }
}

TEST_F(SpeechCache, PlayersStartingTogetherShareOneRendering) {
    const std::vector<SpeechVoice> voices = {SpeechBank::voiceFor(player("alpha", 2), 0),
                                             SpeechBank::voiceFor(player("bravo", 3), 1),
                                             SpeechBank::voiceFor(player("carol", 4), 2)};
    std::vector<std::vector<QString>> answers(4);
    std::vector<QString> notes(answers.size());
    std::vector<std::thread> starters;
    for (size_t i = 0; i < answers.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // only its own slots in vectors that are already at full size, so no lock is needed; the
        // results are read after the joins.
        starters.emplace_back([&, i] { answers[i] = SpeechBank::prepare(voices, cache.path(), &notes[i]); });
    }
    for (std::thread& starter : starters) {
        starter.join();
    }
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_TRUE(notes[i].isEmpty()) << notes[i].toStdString();
        EXPECT_EQ(answers[i], answers[0]);
    }
    ASSERT_EQ(answers[0].size(), 3u);
    for (const QString& file : answers[0]) {
        EXPECT_FALSE(SpeechBank::load(file, 6000).empty()) << file.toStdString();
    }
    // This listing leaves hidden files out, so the scratch entries are checked separately below.
    EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(SpeechCache, LoadsThePhraseWithoutItsQuietEndsScaledToThePeak) {
    struct Case {
        const char* name;
        QByteArray bytes;
        short peak;
        std::vector<short> expected;
    };
    // The loudest sample is 2000, so a peak of 6000 multiplies by 3 and 1000 becomes 3000. The 0,
    // 3 and -2 at the start and the 0 at the end are dropped as quiet, while 21 is loud enough to
    // stay and becomes 63.
    const QByteArray phrase = wav({0, 3, -2, 1000, -2000, 500, 21, 0});
    // In the full-scale row 16384 times 32767/32768 is 16383.5, which rounds back to 16384. The
    // file cut short loses its last two samples while its header still promises eight, and it
    // gives nothing rather than a part of the phrase.
    const Case cases[] = {
        {"scaled up", phrase, 6000, {3000, -6000, 1500, 63}},
        {"scaled down", phrase, 1000, {500, -1000, 250, 11}},  // 10.5 rounds away from zero
        {"a quiet sample inside stays", wav({800, 1, -800}), 800, {800, 1, -800}},
        {"full scale", wav({-32768, 16384}), 32767, {-32767, 16384}},
        {"silent", wav({0, 0, 0}), 6000, {}},
        {"no samples", wav({}), 6000, {}},
        {"stereo", wav({1000, 1000}, 48000, 2), 6000, {}},
        {"espeak-ng's own rate", wav({1000}, 22050), 6000, {}},
        {"cut short", phrase.left(phrase.size() - 4), 6000, {}},
        {"not a wave file", QByteArray("RIFF....WAVEjunk"), 6000, {}},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(SpeechBank::load(writeFile(row.bytes), row.peak), row.expected) << row.name;
    }
    EXPECT_TRUE(SpeechBank::load(cache.filePath("missing.wav"), 6000).empty());
}

TEST_F(SpeechCache, ARenderedPhraseLoadsWithTheAskedPeak) {
    const std::vector<QString> files = prepare({SpeechBank::voiceFor(player("alpha", 2), 0)});
    ASSERT_EQ(files.size(), 1u) << note.toStdString();
    const std::vector<short> samples = SpeechBank::load(files[0], 6000);
    ASSERT_FALSE(samples.empty());
    short loudest = 0;
    for (const short sample : samples) {
        loudest = std::max<short>(loudest, static_cast<short>(std::abs(sample)));
    }
    EXPECT_EQ(loudest, 6000);
    // 60 is one hundredth of the peak asked for, so the phrase has to begin and end on an audible
    // sample.
    EXPECT_GT(std::abs(samples.front()), 60);  // espeak-ng's lead-in silence cut off
    EXPECT_GT(std::abs(samples.back()), 60);
    // soxi counts the samples in the file, so a smaller number loaded shows that the quiet ends
    // were cut.
    EXPECT_LT(samples.size(), static_cast<size_t>(soxiNumber("-s", files[0])));
}

}  // namespace
}  // namespace sim
