#pragma once
// The coordinating process: the simulated voice server, the scenario's clock, and the
// player processes, each running the built plugin. Carries the game's records and the
// players' speech to them, hands on through the network what the voice server relays between
// them (plugin commands, voices, moves), asks them what the expectations look at, has the
// scenario's checkers judge it and writes the report.

#include "common/network.h"
#include "common/traffic_meter.h"
#include "player/game_state.h"
#include "player/speech_signal.h"
#include "report/session_report.h"
#include "report/session_story.h"
#include "scenario/expectation_checker.h"
#include "scenario/radio_outputs.h"
#include "scenario/scenario.h"
#include "session/scheduler.h"
#include "session/voice_server.h"

#include <QJsonObject>
#include <QLocalServer>
#include <QObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace sim {

class MessageLink;
class PlayerProcess;

class Session : public QObject {
    Q_OBJECT

public:
    struct Options {
        QString program;     // this executable, run again as each player
        QString pluginPath;  // the built module the players load
        QString platform;    // of the players whose scenario names none; empty: linux
        QString win64Dir;    // the Windows builds: valdra_radio_win64.dll and valdra_bridge_win64.exe
        QString win32Dir;
        QString wineRun;  // tools/wine_run.sh, which runs a bridge under Wine
        bool x11 = false;
        bool quiet = false;
        bool json = false;
        bool commands = false;   // every plugin command in the timeline
        uint64_t seed = 0;       // of the network's delays
        QString renderDir;       // set: the session is rendered there once it is over
        double renderAtMs = -1;  // the rendered map's moment; below 0: the middle
    };

    Session(const Scenario& scenario, const Options& options);
    ~Session() override;

    bool start();  // false: could not start; the report says why
    // "linux", "win64" or "win32": where the player's module runs.
    static QString platformOf(const PlayerSetup& player, const Options& options);

signals:
    void finished(int exitStatus);

private slots:
    void onNewConnection();
    void onPlayerMessage(int index, const QJsonObject& message);
    void onPlayerEnded(int index, int exitCode, bool crashed);
    void onPlayerErrorOutput(int index, const QString& line);
    void onStartupTimeout();
    void onFinishTimeout();
    void releaseReport();

private:
    struct Stream {
        long long id;
        double startMs;
        double endMs;
        int everyMs;
        std::vector<Point> points;  // the start position, then the waypoints
    };
    struct PendingQuery {
        const TimelineEntry* entry;
        double atMs;
    };

    void buildServer();
    void prepareSpeech();
    QString capturePath(const PlayerProcess& player) const;
    int writeRendered(int status);
    QJsonObject setupMessage(const PlayerProcess& player) const;
    QString wineDir(const PlayerProcess& player) const;  // empty: the players share one prefix
    QString configPath(const PlayerProcess& player) const;
    bool prepareConfiguration(const PlayerProcess& player, QProcessEnvironment* environment);
    QJsonArray serverClients() const;
    void beginTimeline();
    void runEntry(const TimelineEntry& entry);
    void startStream(PlayerProcess& player, const TimelineEntry& entry);
    void streamTick(int index, long long streamId, double atMs);
    void writeRecord(PlayerProcess& player, double dueMs, const QString& rawText = QString());
    void rewriteSettings(PlayerProcess& player, const TimelineEntry& entry);
    void noteRecordChanges(PlayerProcess& player);
    void query(const TimelineEntry& entry);
    void judge(int queryId, const QJsonObject& snapshot);
    void judgeAbsent(const TimelineEntry& entry, double atMs, const QString& why);

    void relayCommand(PlayerProcess& sender, const QJsonObject& message);
    void sendCommand(PlayerProcess& sender, const QString& text, const QJsonValue& commandId, double sentMs,
                     bool otherConnection);
    // Hands a message the server sends at sentMs (scenario time) to a player once the network
    // has carried it there; lost when the player's connection ends meanwhile.
    void deliver(NetworkPath path, ClientId from, int to, const QByteArray& line, double sentMs);
    void applyMove(PlayerProcess& player, const QJsonObject& message);
    void applyTalk(PlayerProcess& player, const QJsonObject& message);
    void publishVoiceChanges(double stampMs);
    void broadcastClientMoved(ClientId client, ChannelId channel, double stampMs, int except);
    void removeFromServer(PlayerProcess& player, double stampMs);
    void judgeTraffic();
    void endSession();
    void maybeFinished();
    void abort(const QString& why);

    double dueMs(double scenarioMs) const { return scheduler_.epochMs() + scenarioMs; }
    // Before the timeline starts there is no scenario time yet: such events count as at 0.
    double scenarioMs(double monotonic) const { return started_ ? monotonic - scheduler_.epochMs() : 0; }
    void line(int index, const QString& kind, const QString& text, double atMs = -1);

    const Scenario& scenario_;
    Options options_;
    VoiceServer server_;
    QLocalServer local_;
    Scheduler scheduler_;
    Network network_;
    Scheduler deliveries_;  // what the network carries, apart from the timeline's own lateness
    SessionReport report_;
    ExpectationChecker checker_;
    TrafficMeter traffic_;  // every command the server took in
    std::vector<std::unique_ptr<PlayerProcess>> players_;
    std::map<ClientId, int> byId_;
    std::map<int, PendingQuery> queries_;
    std::vector<std::optional<GameState>> written_;  // the last record written for each player
    std::vector<std::optional<Stream>> streams_;     // each player's current record stream
    // Each player's sets as its rewritten settings file asks, until its next game starts.
    std::vector<std::optional<RadioOutputs>> pendingOutputs_;
    std::vector<std::vector<TrackPoint>> tracks_;  // every record written, for the rendering
    SpeechSignal speech_;                          // what every player says
    std::vector<QString> speechFiles_;             // by player; empty: the speech-like signal
    int nextQuery_ = 1;
    long long nextStream_ = 1;
    double provisionalEpochMs_ = 0;
    bool started_ = false;
    bool ending_ = false;
    bool done_ = false;
    QTemporaryDir runtimeDir_;  // a private XDG_RUNTIME_DIR for each player inside
    QString pluginName_;
    QString pluginVersion_;
    int pluginApi_ = 0;
    QTimer startupTimer_;
    QTimer finishTimer_;
    QTimer reportTimer_;
};

}  // namespace sim
