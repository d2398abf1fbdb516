#pragma once
// Watches what the plugin does in one player's voice client and audio system: mutes, 3D
// placements, distortion on voices, hiss, beeps, microphone, log lines and faults. Turns
// them into timeline notes, answers what the player hears at a given moment, and adds up
// what the player heard of every speaker.

#include "fmod_audio.h"
#include "player/beep_catalog.h"
#include "player/client/sim_client.h"
#include "player/client_audio_thread.h"
#include "scenario/radio_outputs.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace sim {

class ListenerObserver {
public:
    using NoteSink = std::function<void(const QString& kind, const QString& text, double atMs)>;

    ListenerObserver(SimClient& client, FMOD::System* system, NoteSink sink);

    void setNames(const std::map<ClientId, QString>& names) { names_ = names; }
    // An interface-26 client: distortion and hiss are read from the audio the plugin processed
    // on that thread, beeps from the wave files it asked the client to play.
    void setAudioThread(const ClientAudioThread* audio) { audioThread_ = audio; }
    // Where the player's settings ask each set to play and how loud.
    void setRadioOutputs(const RadioOutputs& outputs) { outputs_ = outputs; }
    // The hiss each radio should make in each channel for the signals announced to it:
    // (1 - c)^2 / 2 + 0.025 for the strongest signal c in reach, times the set's volume, in the
    // channels of its ear.
    ClientAudioThread::NoiseByChannel expectedHiss() const;
    // An interface-8 client's audio system now: the speakers whose voice channel carries a
    // distortion effect, and the volume of every noise oscillator that plays unpaused.
    std::set<ClientId> distortedVoices() const;
    std::vector<double> noiseVolumes() const;
    void setOwnFrequencies(int shortFrequency, int longFrequency);
    void setOwnPosition(double x, double y, double z);
    void voiceStarted(ClientId speaker, FMOD::Channel* channel);
    void voiceStopped(ClientId speaker);
    // Reads which frequency the sender announces and the signal that gives here: the
    // reach it announces against the distance between the positions the plugin was told.
    // Only a command that names its true sender counts.
    void commandReceived(ClientId sender, const QString& text);
    void clientLeft(ClientId client, double atMs);
    void clientJoined(ClientId client);

    // Moves the audio clock to now (scenario ms) and books the time since the last call.
    void advance(double nowMs);
    // Looks at everything the plugin did since the last inspection.
    void inspect(double nowMs, const QString& microphone);
    // What a listener hears and whom it mutes is told once it has held for a moment, so
    // that the steps of one delivery make one line.
    bool holdsNotes() const;
    void flushHeldNotes();

    QJsonObject snapshot(double sinceMs) const;  // beeps and log lines from sinceMs on
    QJsonObject heardSummary() const;
    QJsonObject ledger() const;  // meaningful after the plugin shut down

private:
    struct Hearing {
        QString kind = "nothing";         // "nothing", "muted", "3d", "radio"
        QString radio;                    // "short", "long", "" when unknown
        std::optional<double> signal;     // the strongest on that radio, read from the hiss
        std::optional<double> ownSignal;  // this speaker's own, from what it announced
        // A radio voice: the set's ear it is placed at ("left", "right", "both"; "" elsewhere),
        // the channels that carry it ("left", "right", "both", "none" while it is silent,
        // "between"), and how loud its set plays it (1 at 100 %).
        QString ear;
        QString channels;
        std::optional<double> level;
        bool distorted = false;
        bool placed = false;
        Vector3 position{0, 0, 0};

        bool sameAs(const Hearing& other) const;
    };
    struct Voice {
        bool flowing = false;
        FMOD::Channel* channel = nullptr;
        std::optional<int> announcedFrequency;
        std::optional<double> announcedSignal;
        Hearing last;      // as of the last inspection
        Hearing reported;  // as the timeline last told it
        double lastChangeMs = 0;
    };
    struct Heard {
        double ms3d = 0;
        double msShort = 0;
        double msLong = 0;
        double msRadioUnknown = 0;
        double msMuted = 0;
        int spurts = 0;
        double signalMin = 2;
        double signalMax = -2;
    };
    struct Beep {
        double atMs;
        QString name;
        bool played;
        QString ear;   // "left", "right", "both"; "" for a silent one
        double level;  // 1 at the set's 100 %
    };
    struct Logged {
        double atMs;
        QString text;
    };

    Hearing hearing(ClientId speaker, const Voice& voice, const std::map<QString, double>& hiss) const;
    bool distorted(ClientId speaker, const FMOD::Channel* channel) const;
    QString radioTunedTo(std::optional<int> frequency) const;
    // The strongest signal announced to each radio by the clients in view.
    std::map<QString, double> announcedStrongest() const;
    void noteCallsOnGone(double nowMs);
    // Per radio, in the ear where it is loudest; and per ear (0 left, 1 right).
    std::map<QString, double> hissLevels() const;
    std::array<std::map<QString, double>, 2> hissByEar() const;
    std::array<std::map<QString, double>, 2> measuredHiss() const;
    // The ear of the set a voice is placed at, and the channels a voice placed there reaches.
    static QString earOfPlacement(const Vector3& position);
    static QString channelsOf(double leftShare);
    void measureRadioVoice(ClientId speaker, const std::map<QString, double>& hiss, Hearing* hearing) const;
    QString nameOf(ClientId client) const;

    void readAudioCalls();
    void readPlays(double nowMs);
    void readPlayedFiles(double nowMs);
    void addBeep(double nowMs, const BeepCatalog::Heard& beep, bool played);
    void readHostRecords(double nowMs);
    void noteHiss(double nowMs, const std::array<std::map<QString, double>, 2>& byEar);
    void noteVoices(double nowMs, const std::map<QString, double>& hiss);
    void releaseHeldNotes(double nowMs, double holdMs);
    void noteHearing(ClientId speaker, const Hearing& now, double atMs);

    SimClient& client_;
    FMOD::System* system_;
    const ClientAudioThread* audioThread_ = nullptr;
    NoteSink note_;
    BeepCatalog beeps_;
    std::map<ClientId, QString> names_;
    int shortFrequency_ = 0;
    int longFrequency_ = 0;
    double ownX_ = 0;
    double ownY_ = 0;
    double ownZ_ = 0;
    std::map<ClientId, double> goneSince_;   // clients that left the view
    std::map<ClientId, size_t> goneAtCall_;  // how many host calls were made before each left, since the last look
    std::map<ClientId, QString> goneNamed_;  // the first host call naming one after it left

    std::map<ClientId, Voice> voices_;
    std::map<ClientId, Heard> heard_;
    std::map<ClientId, bool> muted_;
    std::vector<ClientId> heldMutes_;
    std::vector<ClientId> heldUnmutes_;
    double heldMutesSinceMs_ = 0;
    std::vector<int> oscillators_;  // ids of the noise effects, in creation order
    std::map<QString, double> hiss_;
    std::map<QString, QString> hissEar_;  // as the timeline last told it
    RadioOutputs outputs_;
    std::deque<Beep> recentBeeps_;
    std::deque<Logged> recentLog_;
    QString microphone_;
    size_t playsSeen_ = 0;
    size_t filesSeen_ = 0;
    size_t clientFaultsSeen_ = 0;
    size_t audioFaultsSeen_ = 0;
    std::vector<QString> faults_;
    int soundsCreated_ = 0;
    int effectsCreated_ = 0;
    double lastMs_ = 0;
};

}  // namespace sim
