#pragma once
// What one player's process runs (valdra-sim --player): its voice client (a SimClient backed
// by this player's view of the simulated voice server) with the built plugin loaded as the
// voice client loads it, the game's records and the player's speech, and the session's events
// carried to the plugin. Talks to the coordinating process over a local socket; the
// coordinator's handle on this process is a PlayerProcess.

#include "common/lag_stats.h"
#include "player/bridged_plugin.h"
#include "player/client/sim_client.h"
#include "player/client_audio_thread.h"
#include "player/fmod_playback.h"
#include "player/listener_observer.h"
#include "player/loaded_plugin.h"
#include "player/microphone.h"
#include "player/speech_signal.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace sim {

class MessageLink;

class PlayerProgram : public QObject {
    Q_OBJECT

public:
    PlayerProgram(const QString& name, const QString& serverName);
    ~PlayerProgram() override;

    bool connectToServer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onMessage(const QJsonObject& message);
    void onServerGone();
    void evaluateMicrophone();
    void inspectNow();
    void inspectAudio();
    void onClipboardChanged();
    void afterClipboardChanged();

private:
    static constexpr ConnectionId kConnection = 1;

    void setup(const QJsonObject& message);
    void buildModel(const QJsonObject& message);
    void installHooks();
    bool loadPlugin(const QString& path);
    void loadSpeech(const QJsonArray& speakers);
    void openCapture();
    void closeCapture();
    void connectSteps(const QJsonArray& clients);
    void addClients(const QJsonArray& clients);

    void applyRecord(const QJsonObject& message);
    void applySpeech(const QJsonObject& message);
    void deliverCommand(const QJsonObject& message);
    void deliverTalk(const QJsonObject& message);
    void startVoice(ClientId speaker);
    void endVoice(ClientId speaker);
    void applyClientMoved(const QJsonObject& message);
    void applyOwnMove(const QJsonObject& message);
    void applyConnection(const QJsonObject& message);
    void answerQuery(const QJsonObject& message);
    void endSession(bool leaving);

    unsigned int requestMove(ClientId client, ChannelId channel, const std::string& password);
    void updateTalking();
    void queueMicrophoneEvaluation();
    void settleEvent();  // after an event: the microphone evaluated if queued, an inspection queued
    void queueInspection();
    // Interface 26: the audio thread's copy of the voices and of the hiss the radios should make.
    // During an event the plugin may be on either side of it: the hiss of both counts.
    void refreshAudioVoices(bool duringEvent = false);
    void note(const QString& kind, const QString& text, double atMs);
    void fatal(const QString& text);

    double scenarioNow() const;
    void measureScheduled(const QJsonObject& message);
    void measureRelayed(const QJsonObject& message);
    void recordArrived();  // the first record starts the memory sample
    void startMemorySample();
    void sampleMemory();
    static int statusKb(const char* field);

    QString name_;
    QString serverName_;
    MessageLink* link_ = nullptr;
    SimClient client_;
    FMOD::System* system_ = nullptr;
    std::unique_ptr<Microphone> microphone_;
    std::unique_ptr<ListenerObserver> observer_;
    std::unique_ptr<LoadedPlugin> library_;
    SpeechSignal speech_;  // what the others say, as this client hears it
    QString capturePath_;  // set: the plugin's sound is kept there for the rendering
    std::FILE* capture_ = nullptr;
    std::unique_ptr<FmodPlayback> fmodPlayback_;  // an interface-8 plugin's sound, when rendering
    std::unique_ptr<ClientAudioThread> audioThread_;
    ClientAudioThread::NoiseByChannel expectedHiss_;  // as last told to the audio thread after an event
    std::string commandId_;
    double epochMs_ = 0;
    bool x11_ = false;
    std::optional<BridgedPlugin::Setup> bridged_;  // set: a Windows player
    bool running_ = false;                         // the plugin is loaded and not shut down
    bool talking_ = false;
    bool microphoneQueued_ = false;
    bool inspectionQueued_ = false;
    bool recordSeen_ = false;
    std::set<ClientId> voices_;             // whose voice plays here
    std::set<ClientId> unknownVoices_;      // voices of clients not known here yet
    std::deque<double> pendingRecordDues_;  // --x11: records on their way through the X clipboard
    LagStats scheduledLag_;
    LagStats relayedLag_;
    int memoryStartKb_ = 0;
    QTimer* noteTimer_ = nullptr;
    QMetaObject::Connection afterClipboard_;

    // ---- the client's info panel and Plugins menu (interface 26)
    void startPanel();
    void queueInfoPanel();
    void readInfoPanel();
    QJsonObject panelSummary();
    std::vector<MenuEntry> menus_;
    QString menuIcon_;
    QStringList infoPanel_;  // the own client's lines as the panel shows them, without BBCode
    bool infoPanelQueued_ = false;
};

}  // namespace sim
