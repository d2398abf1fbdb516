/*
 * Runs a whole scenario: launches one process per player, stands in for the voice server and
 * network between them, and turns what they report into outcomes and an exit status. Each process
 * connects to the local socket and gets a setup message; once all are ready, beginTimeline fixes
 * the shared epoch and queues the entries. Then scheduler_ runs entries and stream ticks, while
 * deliveries_ hands over messages at their simulated arrival times. Incoming messages change
 * server_ and the players' handles. endSession asks the players to finish, and maybeFinished
 * closes the report when the last is gone.
 */
#include "session/session.h"

#include "common/exit_status.h"
#include "common/message_link.h"
#include "common/monotonic_clock.h"
#include "common/number_text.h"
#include "player/client/sim_client.h"
#include "player/speech_bank.h"
#include "report/rendered_report.h"
#include "report/story_builder.h"
#include "scenario/radio_outputs.h"
#include "scenario/traffic_checker.h"
#include "session/player_process.h"
#include "session/player_settings_file.h"
#include "session/x_display.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocalSocket>
#include <QProcessEnvironment>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim {

namespace {

constexpr int kStartupTimeoutMs = 120000;
constexpr int kWindowsPlayersPerServer = 8;
constexpr int kFinishTimeoutMs = 60000;
constexpr double kStartLeadMs = 200;
// Players tell what they saw a little after it happened; the timeline waits this long so
// that it prints in time order.
constexpr double kTimelineHoldMs = 300;
constexpr int kTimelineReleaseMs = 100;
constexpr int kShownCommandLength = 80;
constexpr ConnectionId kOtherConnection = 2;
constexpr const char* kCommandId = "valdra_radio";

QString keyName(int key) {
    return key == 1 ? "the short-range radio" : key == 2 ? "the long-range radio" : "no radio";
}

// The two password constants belong to different interfaces and differ in value, or the switch
// would not compile. The caller prints the number beside the words, so a code not listed here can
// still be told apart.
QString refusal(unsigned int code) {
    switch (code) {
        case kErrNoSuchChannel:
            return "no such channel";
        case kErrBadPassword:
        case api26::kErrorBadChannelPassword:
            return "wrong password";
        case kErrNoSuchClient:
            return "no such client";
        default:
            return "error";
    }
}

// A text of 80 characters is shown whole; one of 81 becomes its first 80, three dots and the full
// length, so a long repeated command stays on one readable line.
QString shownCommand(const QString& text) {
    return text.size() <= kShownCommandLength
               ? text
               : QString("%1... (%2 characters)").arg(text.left(kShownCommandLength)).arg(text.size());
}

// Where a stream's player stands: along the path at an even pace, at the last point at the end.
Point alongPath(const std::vector<Point>& points, double fraction) {
    double total = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        total +=
            std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y, points[i].z - points[i - 1].z);
    }
    // The fraction is one of length, not of points. With points at x 0, 10 and 40, a fraction of
    // 0.5 leaves 20 of 40 to walk; the first leg uses up 10, and the other 10 of the second leg's
    // 30 end at x 20.
    double left = total * std::clamp(fraction, 0.0, 1.0);
    for (size_t i = 1; i < points.size(); ++i) {
        const Point& a = points[i - 1];
        const Point& b = points[i];
        const double length = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
        // Legs of no length are stepped over, which also keeps the division below from dividing by
        // zero.
        if (left <= length && length > 0) {
            const double f = left / length;
            return Point{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
        }
        left -= length;
    }
    // Reached with a single point, with points that all coincide, or when rounding leaves a trace
    // of distance after the last leg. The path must hold at least one point.
    return points.back();
}

}  // namespace

// The per-player vectors get one slot for each player here and are indexed by the player's place
// in the scenario, the same index that players_ and the handlers use.
Session::Session(const Scenario& scenario, const Options& options)
    : scenario_(scenario),
      options_(options),
      network_(scenario.network, options.seed),
      report_(scenario, !options.quiet, options.json),
      checker_(scenario),
      written_(scenario.players.size()),
      streams_(scenario.players.size()),
      pendingOutputs_(scenario.players.size()),
      tracks_(scenario.players.size()) {
    // The two deadlines fire once; reportTimer_ is left repeating, so that releaseReport keeps
    // running until the timer is stopped.
    startupTimer_.setSingleShot(true);
    finishTimer_.setSingleShot(true);
    connect(&startupTimer_, &QTimer::timeout, this, &Session::onStartupTimeout);
    connect(&finishTimer_, &QTimer::timeout, this, &Session::onFinishTimeout);
    connect(&reportTimer_, &QTimer::timeout, this, &Session::releaseReport);
    connect(&local_, &QLocalServer::newConnection, this, &Session::onNewConnection);
}

Session::~Session() = default;

// False when the socket, a display or a settings file could not be set up; the failure is then in
// the report already, and no finished signal is emitted from here. A program that cannot be
// launched shows up later, when the startup timer runs out.
bool Session::start() {
    buildServer();
    prepareSpeech();
    // Process id and object address together keep the name apart from those of other running
    // sessions, so removeServer clears away only what a dead process with the same name left
    // behind.
    const QString name = QString("valdra-sim-%1-%2").arg(QCoreApplication::applicationPid()).arg(quintptr(this));
    QLocalServer::removeServer(name);
    if (!local_.listen(name)) {
        report_.failure("cannot open the local socket " + name + ": " + local_.errorString());
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (scenario_.channelPath) {
        environment.insert("VALDRA_CHANNEL_PATH", *scenario_.channelPath);
    }
    if (scenario_.channelPassword) {
        environment.insert("VALDRA_CHANNEL_PASSWORD", *scenario_.channelPassword);
    }
    // The radios play as each player's own settings file says, whatever the caller's
    // environment would set over it.
    for (const char* variable :
         {"VALDRA_SHORT_RADIO_EAR", "VALDRA_SHORT_RADIO_VOLUME", "VALDRA_LONG_RADIO_EAR", "VALDRA_LONG_RADIO_VOLUME"}) {
        environment.remove(variable);
    }
    // The setup messages go out before the real start is known and carry this time as their epoch;
    // beginTimeline sends the final one.
    provisionalEpochMs_ = monotonicMs();
    for (size_t i = 0; i < scenario_.players.size(); ++i) {
        auto player = std::make_unique<PlayerProcess>(static_cast<int>(i), scenario_.players[i]);
        connect(player.get(), &PlayerProcess::received, this, &Session::onPlayerMessage);
        connect(player.get(), &PlayerProcess::ended, this, &Session::onPlayerEnded);
        connect(player.get(), &PlayerProcess::errorOutput, this, &Session::onPlayerErrorOutput);
        QString display;
        if (options_.x11) {
            player->display = std::make_unique<XDisplay>();
            QString error;
            if (!player->display->start(&error)) {
                report_.failure(QString("%1: %2").arg(scenario_.players[i].name, error));
                return false;
            }
            display = player->display->display();
        }
        // Relayed messages name players by client id; this map leads back to the index.
        byId_[player->setup().id] = static_cast<int>(i);
        // Each voice client keeps its runtime files to itself, as on a user's own machine.
        QProcessEnvironment playerEnvironment = environment;
        const QString runtime = runtimeDir_.filePath(scenario_.players[i].name);
        if (runtimeDir_.isValid() && QDir().mkdir(runtime)) {
            // The XDG rules ask for a runtime folder that its owner alone can use. When the folder
            // cannot be made, the player keeps the inherited variable.
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            playerEnvironment.insert("XDG_RUNTIME_DIR", runtime);
        }
        if (!prepareConfiguration(*player, &playerEnvironment)) {
            return false;
        }
        // The plugin's own variables, as a player sets them before starting the client.
        for (const auto& variable : scenario_.players[i].environment) {
            // Inserted after the values above, so the scenario's own variable wins over them and
            // can bring back one of the radio variables removed earlier. Only the platform and
            // display that PlayerProcess::start sets come later.
            playerEnvironment.insert(variable.first, variable.second);
        }
        player->start(options_.program, name, playerEnvironment, display);
        players_.push_back(std::move(player));
    }
    // One limit for all players together, counted from the last launch; beginTimeline stops it.
    startupTimer_.start(kStartupTimeoutMs);
    return true;
}

// Every player's words, rendered once and cached; without espeak-ng each says so and speaks
// the speech-like signal.
void Session::prepareSpeech() {
    std::vector<SpeechVoice> voices;
    for (size_t i = 0; i < scenario_.players.size(); ++i) {
        voices.push_back(SpeechBank::voiceFor(scenario_.players[i], static_cast<int>(i)));
    }
    QString note;
    speechFiles_ = SpeechBank::prepare(voices, SpeechBank::defaultCacheDir(), &note);
    if (!note.isEmpty()) {
        std::fprintf(stderr, "valdra-sim: %s\n", qPrintable(note));
    }
    // The index ties a file to its player, so speechFiles_ has to keep the order in which the
    // voices were listed. A player beyond the end of the list gets no phrase set.
    for (size_t i = 0; i < speechFiles_.size() && i < scenario_.players.size(); ++i) {
        speech_.setPhrase(scenario_.players[i].id, SpeechBank::load(speechFiles_[i], SpeechSignal::kPeak));
    }
}

// Sent to the player by setupMessage and read back by writeRendered after the session, so both
// calls must give the same path. It is empty when nothing is to be rendered or there is no private
// folder.
QString Session::capturePath(const PlayerProcess& player) const {
    if (options_.renderDir.isEmpty() || !runtimeDir_.isValid()) {
        return QString();
    }
    return runtimeDir_.filePath(QString("capture-%1.bin").arg(player.index()));
}

// Channels come first, because join looks up a player's channel by its path. Everyone is on the
// server before the first process starts, so the setup messages list all players, connected or
// not.
void Session::buildServer() {
    for (const ChannelSetup& channel : scenario_.channels) {
        server_.addChannel(channel.path, channel.password);
    }
    for (const PlayerSetup& player : scenario_.players) {
        server_.join(player.id, server_.channelByPath(player.channel));
    }
}

QJsonArray Session::serverClients() const {
    QJsonArray clients;
    for (ClientId client : server_.clients()) {
        clients.append(QJsonObject{{"id", client}, {"channel", static_cast<qint64>(server_.channelOf(client))}});
    }
    return clients;
}

// Each voice client's own configuration folder, where an interface-26 plugin keeps its files.
QString Session::configPath(const PlayerProcess& player) const {
    const QString folder = runtimeDir_.filePath("config/" + player.setup().name);
    // mkpath also succeeds on a folder that exists, so start, setupMessage and rewriteSettings can
    // each ask and get the same place. The trailing slash is part of the result; an empty string
    // means there is no folder.
    return runtimeDir_.isValid() && QDir().mkpath(folder) ? folder + "/" : QString();
}

// The player's configuration folder, holding its settings file when the scenario gives it
// settings. An interface-26 client names the folder to its plugin; an interface-8 plugin on
// Linux looks for its file under the user's configuration folder, which is this one for the
// player's process alone.
bool Session::prepareConfiguration(const PlayerProcess& player, QProcessEnvironment* environment) {
    const QString folder = configPath(player);
    if (folder.isEmpty()) {
        return true;  // no private folder: the plugin finds no file, as on a client without one
    }
    if (platformOf(player.setup(), options_) == "linux") {
        // cleanPath takes off the trailing slash that configPath adds. Players on the other
        // platforms get the folder from the setup message, not from this variable.
        environment->insert("XDG_CONFIG_HOME", QDir::cleanPath(folder));
    }
    QString error;
    // A player without settings gets no file at all, rather than one with no keys.
    if (!player.setup().settings.empty() && !PlayerSettingsFile::write(folder, player.setup().settings, &error)) {
        report_.failure(QString("%1: %2").arg(player.setup().name, error));
        return false;
    }
    return true;
}

// One Wine server runs every program of its prefix, one request at a time: the Windows players
// share out VALDRA_WINE_SERVERS prefixes (default: one for every eight of them), each made once
// under the folder tools/wine_run.sh uses, so that that many servers serve them side by side.
QString Session::wineDir(const PlayerProcess& player) const {
    int windowsPlayers = 0;
    for (const PlayerSetup& setup : scenario_.players) {
        windowsPlayers += platformOf(setup, options_) != "linux" ? 1 : 0;
    }
    bool given = false;
    const int asked = qEnvironmentVariableIntValue("VALDRA_WINE_SERVERS", &given);
    // The division rounds up: 8 Windows players give 15 / 8, which is 1 server, and 9 give 16 / 8,
    // which is 2. A variable that is unset or not a number leaves given false and takes this
    // default.
    const int servers = given ? asked : (windowsPlayers + kWindowsPlayersPerServer - 1) / kWindowsPlayersPerServer;
    if (servers <= 1) {
        // One server needs no folder of its own. Returning here for zero and negative numbers too
        // keeps the remainder below from dividing by zero.
        return QString();
    }
    const QString base =
        qEnvironmentVariable("VALDRA_WINE_DIR", QFileInfo(options_.wineRun).absolutePath() + "/../build/wine");
    // With two servers, the player indexes 0, 1, 2 and 3 land in server0, server1, server0 and
    // server1.
    return QDir::cleanPath(base) + QString("/server%1").arg(player.index() % servers);
}

// The scenario's word for the player first, then the command line's.
QString Session::platformOf(const PlayerSetup& player, const Options& options) {
    if (!player.platform.isEmpty()) {
        return player.platform;
    }
    return options.platform.isEmpty() ? QString("linux") : options.platform;
}

// Describes the session to one player as it stands when that player connects: the channels with
// their passwords, who is in which channel, and the names and speech files of all players, itself
// included.
QJsonObject Session::setupMessage(const PlayerProcess& player) const {
    QJsonArray channels;
    for (const VoiceServer::ChannelInfo& channel : server_.channels()) {
        channels.append(QJsonObject{
            {"id", static_cast<qint64>(channel.id)}, {"path", channel.path}, {"password", channel.password}});
    }
    QJsonArray players;
    QJsonArray speech;
    for (size_t i = 0; i < scenario_.players.size(); ++i) {
        const PlayerSetup& other = scenario_.players[i];
        players.append(QJsonObject{{"id", other.id}, {"name", other.name}});
        if (i < speechFiles_.size()) {
            speech.append(QJsonObject{{"id", other.id}, {"file", speechFiles_[i]}});
        }
    }
    // Indexed by the microphone enum's value, so the order here must follow the enum's.
    static const char* const kModes[] = {"vad", "ptt", "open"};
    const QString platform = platformOf(player.setup(), options_);
    const bool windows = platform != "linux";
    const QString windowsDir = platform == "win64" ? options_.win64Dir : options_.win32Dir;
    const QString module = windows ? windowsDir + "/valdra_radio_" + platform + ".dll" : options_.pluginPath;
    const RadioOutputs outputs = RadioOutputs::fromSetup(player.setup().settings, player.setup().environment);
    // A player without the plugin gets an empty plugin path, and on Linux the bridge and Wine
    // fields are empty.
    return QJsonObject{{"type", "setup"},
                       {"id", player.setup().id},
                       {"commandId", kCommandId},
                       {"plugin", player.setup().plugin ? module : QString()},
                       {"platform", platform},
                       {"bridge", windows ? windowsDir + "/valdra_bridge_" + platform + ".exe" : QString()},
                       {"wineRun", windows ? options_.wineRun : QString()},
                       {"wineDir", windows ? wineDir(player) : QString()},
                       {"configPath", configPath(player)},
                       {"radioOutputs", outputs.toJson()},
                       {"microphone", kModes[static_cast<int>(player.setup().microphone)]},
                       {"channels", channels},
                       {"clients", serverClients()},
                       {"players", players},
                       {"speech", speech},
                       {"capture", capturePath(player)},
                       {"epoch", provisionalEpochMs_},
                       {"x11", options_.x11}};
}

void Session::onNewConnection() {
    while (QLocalSocket* socket = local_.nextPendingConnection()) {
        auto* link = new MessageLink(socket, this);
        // The first message names the player; from then on the player's handle carries the link.
        connect(link, &MessageLink::received, this, [this, link](const QJsonObject& message) {
            const int index = scenario_.playerIndex(message["name"].toString());
            // This handler is for the first message alone; still connected, it would run again on
            // later ones, beside the player's own handler.
            disconnect(link, &MessageLink::received, this, nullptr);
            if (message["type"].toString() != "hello" || index < 0) {
                link->deleteLater();
                return;
            }
            PlayerProcess& player = *players_[static_cast<size_t>(index)];
            player.attach(link);
            // Set before the setup message is built, so nothing falls in between: moves up to now
            // are in its client list, and later ones are sent to this player as messages behind it
            // on the same link.
            player.onServer = true;
            player.send(setupMessage(player));
        });
    }
}

// Acts on one message from a player, by its type. The sender is known from the link the message
// came on, not from anything it says; types not listed here are passed over.
void Session::onPlayerMessage(int index, const QJsonObject& message) {
    PlayerProcess& player = *players_[static_cast<size_t>(index)];
    const QString type = message["type"].toString();
    if (type == "ready") {
        player.state = PlayerProcess::State::Ready;
        // The first name reported stands for the whole session in the report. An empty name leaves
        // the place open for the next player.
        if (pluginName_.isEmpty()) {
            pluginName_ = message["pluginName"].toString();
            pluginVersion_ = message["pluginVersion"].toString();
            pluginApi_ = message["api"].toInt();
        }
        // Runs after this player's own state has been set, so the last one to get ready starts the
        // timeline. started_ keeps a repeated ready message from starting it twice.
        const bool all = std::all_of(players_.begin(), players_.end(),
                                     [](const auto& other) { return other->state == PlayerProcess::State::Ready; });
        if (all && !started_) {
            beginTimeline();
        }
    } else if (type == "note") {
        line(index, message["kind"].toString(), message["text"].toString(), message["t"].toDouble());
    } else if (type == "send" && !player.setup().plugin) {
        report_.problem(player.setup().name + "'s voice client sent a command without a plugin");
    } else if (type == "send") {
        relayCommand(player, message);
    } else if (type == "move") {
        applyMove(player, message);
    } else if (type == "moveRefused") {
        const ChannelId channel = static_cast<ChannelId>(message["channel"].toInt());
        const unsigned int code = static_cast<unsigned int>(message["code"].toInt());
        // The channel's number is shown when the server knows no path for it, as with a channel
        // that does not exist.
        line(index, "move",
             QString("move into %1 refused: %2 (error %3)")
                 .arg(server_.pathOf(channel).isEmpty() ? QString::number(channel) : server_.pathOf(channel),
                      refusal(code))
                 .arg(code));
    } else if (type == "talk") {
        applyTalk(player, message);
    } else if (type == "snapshot") {
        // The id is the one that query handed out; judge finds the waiting entry by it.
        judge(message["id"].toInt(), message);
    } else if (type == "panel") {
        QStringList lines;
        for (const QJsonValue& text : message["lines"].toArray()) {
            lines << text.toString();
        }
        report_.panelAt(index, message["t"].toDouble(), lines);
    } else if (type == "summary") {
        player.summarised = true;
        report_.summary(index, message);
        // A scripted leave takes effect on the server at this point, with the time the summary
        // arrived, not when the entry ran.
        if (message["leaving"].toBool()) {
            removeFromServer(player, scheduler_.now());
            line(index, "leave", "has left");
        }
    } else if (type == "error") {
        abort(QString("%1: %2").arg(player.setup().name, message["text"].toString()));
    }
}

void Session::beginTimeline() {
    // From here on deliver takes messages through the simulated network instead of passing them
    // straight on.
    started_ = true;
    startupTimer_.stop();
    std::vector<SessionReport::WinePlayer> wine;
    for (const auto& player : players_) {
        const QString platform = platformOf(player->setup(), options_);
        if (player->setup().plugin && platform != "linux") {
            wine.push_back({player->setup().name, "valdra_radio_" + platform + ".dll"});
        }
    }
    report_.setWinePlayers(std::move(wine));
    report_.setPlugin(pluginName_, pluginVersion_, pluginApi_, network_);
    // One epoch for all processes, on the monotonic clock. It lies 200 ms ahead, which gives the
    // start messages time to arrive before scenario time 0.
    const double epoch = monotonicMs() + kStartLeadMs;
    for (const auto& player : players_) {
        player->send(QJsonObject{{"type", "start"}, {"epoch", epoch}});
    }
    // The actions hold references into the scenario's timeline, which must therefore stay
    // unchanged while they are queued. Entries of the same time run in the order they have here,
    // since the scheduler breaks ties by insertion.
    for (const TimelineEntry& entry : scenario_.timeline) {
        scheduler_.at(entry.atMs, [this, &entry]() { runEntry(entry); });
    }
    // Queued after the entries, so that one timed exactly at the end still runs before endSession
    // stops the scheduler.
    scheduler_.at(scenario_.durationMs, [this]() { endSession(); });
    // What each player's info panel says at the moment the map shows (--at).
    if (options_.renderAtMs >= 0) {
        // The players answer with panel messages, which onPlayerMessage passes to the report. A
        // negative time means that no moment was chosen.
        scheduler_.at(options_.renderAtMs, [this]() {
            for (const auto& player : players_) {
                player->send(QJsonObject{{"type", "panel"}});
            }
        });
    }
    for (const auto& player : players_) {
        // Time 0 is given outright because the scheduler has not been started: without an epoch
        // its now would be the bare clock reading.
        line(player->index(), "join",
             QString("joins %1 as client %2").arg(player->setup().channel).arg(player->setup().id), 0);
    }
    // Both get the same epoch, so a delivery's time and an entry's time can be compared directly.
    scheduler_.start(epoch);
    deliveries_.start(epoch);
    reportTimer_.start(kTimelineReleaseMs);
}

void Session::releaseReport() {
    // At scenario time 1000 this passes 700, so something a player tells up to 300 ms late can
    // still take its place in the order.
    report_.release(scheduler_.now() - kTimelineHoldMs);
}

void Session::runEntry(const TimelineEntry& entry) {
    PlayerProcess& player = *players_[static_cast<size_t>(entry.player)];
    // Entries for a player that is gone do nothing, but an expectation still gets its outcomes, so
    // that no check silently drops out of the report.
    if (player.state == PlayerProcess::State::Gone) {
        if (entry.kind == ActionKind::Expect) {
            judgeAbsent(entry, entry.atMs, player.setup().name + " has left the session");
        }
        return;
    }
    // The player is given the planned time on the shared clock, and the report lines below use
    // entry.atMs. A timer that wakes late therefore shifts neither.
    const double due = dueMs(entry.atMs);
    switch (entry.kind) {
        case ActionKind::Game:
            player.game.apply(entry.update);
            writeRecord(player, due);
            break;
        case ActionKind::Clipboard:
            line(entry.player, "record", "game writes: " + entry.text, entry.atMs);
            // The text stands in for the record in this one write; the player's game state stays
            // as it was and the next ordinary record is built from it.
            writeRecord(player, due, entry.text);
            break;
        case ActionKind::Stream:
            startStream(player, entry);
            break;
        case ActionKind::Speak:
            line(entry.player, "speech", "speaks", entry.atMs);
            player.send(QJsonObject{{"type", "speech"}, {"on", true}, {"due", due}});
            if (entry.untilMs) {
                const int index = entry.player;
                const double until = *entry.untilMs;
                // The handle is looked up again by index when the time comes. If the player has
                // left or crashed by script in the meantime, its handle is closing and send drops
                // the message.
                scheduler_.at(until, [this, index, until]() {
                    PlayerProcess& speaker = *players_[static_cast<size_t>(index)];
                    line(index, "speech", "stops speaking", until);
                    speaker.send(QJsonObject{{"type", "speech"}, {"on", false}, {"due", dueMs(until)}});
                });
            }
            break;
        case ActionKind::Leave:
            line(entry.player, "leave", "quits the voice client", entry.atMs);
            // The player stays on the server for now: it is taken off when its summary says it is
            // leaving, or at the latest when its process has ended.
            player.sendLast(QJsonObject{{"type", "leave"}, {"due", due}});
            break;
        case ActionKind::Crash:
            line(entry.player, "crash", "the voice client crashes", entry.atMs);
            // onPlayerEnded takes the player off the server once the process is gone. kill marks
            // the crash as scripted, so it is not reported as a problem there.
            player.kill();
            break;
        case ActionKind::ConnectionLost:
            line(entry.player, "connection", "loses the connection to the server", entry.atMs);
            // Taken off before the player is told, so from this moment a message already on its
            // way to it is dropped on arrival.
            removeFromServer(player, entry.atMs);
            player.send(QJsonObject{{"type", "connection"}, {"state", "lost"}, {"due", due}});
            break;
        case ActionKind::ConnectionBack: {
            line(entry.player, "connection", "connects again, into " + player.setup().channel, entry.atMs);
            const ChannelId channel = server_.channelByPath(player.setup().channel);
            server_.join(player.setup().id, channel);
            player.onServer = true;
            // Raised at each return, so that deliver can tell messages meant for the earlier
            // connection from new ones.
            ++player.connection;
            // The others hear of the return as a move into the channel. The player itself is left
            // out and gets the full client list instead, taken after its join so that it is in it.
            broadcastClientMoved(player.setup().id, channel, entry.atMs, entry.player);
            player.send(
                QJsonObject{{"type", "connection"}, {"state", "back"}, {"clients", serverClients()}, {"due", due}});
            break;
        }
        case ActionKind::Move:
            // This only asks the voice client to move. The server's picture changes in applyMove,
            // when the player reports the move; a refusal comes back as moveRefused and changes
            // nothing.
            player.send(QJsonObject{
                {"type", "move"}, {"channel", static_cast<qint64>(server_.channelByPath(entry.text))}, {"due", due}});
            break;
        case ActionKind::Command: {
            // A scripted command does not pass through the player's process: the session puts it
            // on the server in the player's name. With a text of 10 characters and a repeat of
            // 100, one command of 1000 characters is sent.
            const QString text = entry.text.repeated(entry.repeat);
            line(entry.player, "command",
                 QString("sends the command %1%2")
                     .arg(shownCommand(text), entry.otherConnection ? " on another server connection" : ""),
                 entry.atMs);
            // While the player is off the server the attempt still shows in the timeline, but
            // nothing is relayed or counted as traffic.
            if (player.onServer) {
                sendCommand(player, text, kCommandId, entry.atMs, entry.otherConnection);
            }
            break;
        }
        case ActionKind::Expect:
            query(entry);
            break;
        case ActionKind::Settings:
            rewriteSettings(player, entry);
            break;
    }
}

// The player edits its settings file while the voice client runs, between two games: the plugin
// reads it when the next game starts, and the sets are expected to play so from then on.
void Session::rewriteSettings(PlayerProcess& player, const TimelineEntry& entry) {
    QStringList keys;
    for (const auto& setting : entry.settings) {
        keys << setting.first + "=" + setting.second;
    }
    line(entry.player, "settings",
         "rewrites the settings file: " + (keys.isEmpty() ? QString("no keys") : keys.join(", ")), entry.atMs);
    const QString folder = configPath(player);
    QString error;
    // The file is replaced as a whole, so keys the entry leaves out are gone afterwards. A failure
    // ends the session, because later expectations would be judged against settings the player
    // never had.
    if (folder.isEmpty() || !PlayerSettingsFile::write(folder, entry.settings, &error)) {
        abort(QString("%1: %2").arg(player.setup().name, folder.isEmpty() ? "no configuration folder" : error));
        return;
    }
    // Waits here for the next writeRecord. A second rewrite before that takes this one's place,
    // just as its file does.
    pendingOutputs_[static_cast<size_t>(player.index())] =
        RadioOutputs::fromSetup(entry.settings, player.setup().environment);
}

void Session::startStream(PlayerProcess& player, const TimelineEntry& entry) {
    std::optional<Stream>& current = streams_[static_cast<size_t>(entry.player)];
    // A stream that takes over from a walking one starts where the walk has got to.
    if (current && current->points.size() > 1) {
        // Reckoned from the planned time, not from the last tick, which may lie almost a whole
        // interval back. A walk from 1000 to 3000 that is taken over at 2000 gives the fraction
        // 0.5.
        player.game.position =
            alongPath(current->points, (entry.atMs - current->startMs) / (current->endMs - current->startMs));
    }
    // Applied after the walked position, so that what the update sets has the last word.
    player.game.apply(entry.update);
    // The fresh id makes the earlier stream's queued ticks void. The path begins at the present
    // position, so a stream without points of its own has just one and stands still.
    current = Stream{nextStream_++,
                     static_cast<double>(entry.atMs),
                     static_cast<double>(*entry.untilMs),
                     entry.stream.everyMs,
                     {player.game.position}};
    current->points.insert(current->points.end(), entry.stream.path.begin(), entry.stream.path.end());
    streamTick(entry.player, current->id, entry.atMs);
}

// Writes one record and queues the next tick. Each time is added to the planned one, not to the
// clock's, so late timers do not add up over a long stream.
void Session::streamTick(int index, long long streamId, double atMs) {
    PlayerProcess& player = *players_[static_cast<size_t>(index)];
    const std::optional<Stream>& stream = streams_[static_cast<size_t>(index)];
    if (!stream || stream->id != streamId || player.state == PlayerProcess::State::Gone) {
        return;  // a later stream took over
    }
    const bool walking = stream->points.size() > 1;
    if (walking) {
        player.game.position = alongPath(stream->points, (atMs - stream->startMs) / (stream->endMs - stream->startMs));
    }
    writeRecord(player, dueMs(atMs));
    double next = atMs + stream->everyMs;
    // A walk from 0 to 1000 every 300 ms writes at 0, 300, 600, 900 and then 1000, where 1200
    // would have been too late. At 1000 the second condition fails, next becomes 1300 and the
    // stream ends. A standing stream has no last point to reach and stops at 900.
    if (walking && next > stream->endMs && atMs < stream->endMs) {
        next = stream->endMs;  // the walk ends on its last point
    }
    if (next <= stream->endMs) {
        scheduler_.at(next, [this, index, streamId, next]() { streamTick(index, streamId, next); });
        return;
    }
    // Unless another stream follows at once, the game has stopped writing.
    const double end = stream->endMs;
    // Queued later than the timeline's entries, so a stream that starts at this very moment has
    // already taken the slot; the id then differs and no stop is told.
    scheduler_.at(end, [this, index, streamId, end]() {
        if (streams_[static_cast<size_t>(index)] && streams_[static_cast<size_t>(index)]->id == streamId) {
            line(index, "record", "the game stops writing records", end);
        }
    });
}

// Writes one record. With no rawText it is built from the game state, and its changes go to the
// timeline and the track; a raw text goes out as it is and leaves both alone. The parameter dueMs
// is a time on the shared clock and hides the method of the same name.
void Session::writeRecord(PlayerProcess& player, double dueMs, const QString& rawText) {
    // This record starts the game that reads the rewritten settings.
    std::optional<RadioOutputs>& outputs = pendingOutputs_[static_cast<size_t>(player.index())];
    if (outputs) {
        // Goes out ahead of the record on the same link, and once only, so the player knows the
        // new outputs by the time the game starts.
        player.send(QJsonObject{{"type", "radioOutputs"}, {"radioOutputs", outputs->toJson()}});
        outputs.reset();
    }
    const QString text = rawText.isEmpty() ? player.game.recordText() : rawText;
    // On X11 the text itself reaches the player through the display's clipboard, and the message
    // only says which record to expect.
    QJsonObject message{{"type", options_.x11 ? "expectRecord" : "record"}, {"text", text}, {"due", dueMs}};
    if (rawText.isEmpty()) {
        noteRecordChanges(player);
        if (!options_.renderDir.isEmpty()) {
            const GameState& game = player.game;
            // Kept for rendering alone. The time is turned back from the shared clock into
            // scenario milliseconds.
            tracks_[static_cast<size_t>(player.index())].push_back({scenarioMs(dueMs), game.position, game.heading,
                                                                    game.voiceLevel, game.key, game.shortFrequency,
                                                                    game.longFrequency});
        }
        message["short"] = player.game.shortFrequency;
        message["long"] = player.game.longFrequency;
        message["position"] = QJsonArray{player.game.position.x, player.game.position.y, player.game.position.z};
    }
    // Sent before the clipboard is written, so that the expectation sets out ahead of the record
    // it describes.
    player.send(message);
    if (options_.x11) {
        player.display->writeClipboard(text);
    }
}

// Tells what changed since the last record built from the game state. Updates never written do not
// show, and neither do equal records or mere walking, so a stream does not fill the timeline.
void Session::noteRecordChanges(PlayerProcess& player) {
    std::optional<GameState>& before = written_[static_cast<size_t>(player.index())];
    const GameState& now = player.game;
    const int index = player.index();
    if (!before) {
        line(index, "record",
             QString("game starts: at %1 heading %2, short %3, long %4, voice %5")
                 .arg(pointText(now.position.x, now.position.y, now.position.z))
                 .arg(now.heading)
                 .arg(now.shortFrequency)
                 .arg(now.longFrequency)
                 .arg(now.voiceLevel));
    } else {
        if (before->shortFrequency != now.shortFrequency) {
            line(index, "tune", QString("tunes the short-range radio to %1").arg(now.shortFrequency));
        }
        if (before->longFrequency != now.longFrequency) {
            line(index, "tune", QString("tunes the long-range radio to %1").arg(now.longFrequency));
        }
        if (before->voiceLevel != now.voiceLevel) {
            line(index, "voice", QString("voice level %1").arg(now.voiceLevel));
        }
    }
    // Before the first record no key counts as held, so a game that starts with a key down tells
    // its start and then the key.
    const int keyBefore = before ? before->key : 0;
    if (keyBefore != now.key) {
        // Any key but 1 picks the long-range frequency here; the value is used only when the key
        // is 1 or 2.
        const int frequency = now.key == 1 ? now.shortFrequency : now.longFrequency;
        if (now.key == 1 || now.key == 2) {
            // From key 1 to 2 reads as a switch, from 0 to 2 as keying, and from 2 to 0, in the
            // branch below, as a release of the radio that was held.
            line(index, "key",
                 keyBefore == 1 || keyBefore == 2
                     ? QString("switches from %1 to %2 on %3").arg(keyName(keyBefore), keyName(now.key)).arg(frequency)
                     : QString("keys %1 on %2").arg(keyName(now.key)).arg(frequency));
        } else {
            line(index, "key", "releases " + keyName(keyBefore));
        }
    }
    before = now;
}

void Session::query(const TimelineEntry& entry) {
    PlayerProcess& player = *players_[static_cast<size_t>(entry.player)];
    // Beeps and log lines are looked for over a stretch of time, so the player is asked to look
    // back as far as the entry's widest window. With windows of 500 and 2000, an entry at 5000
    // asks for everything since 3000; without such checks it asks from 5000.
    int windowMs = 0;
    for (const Check& check : entry.checks) {
        if (check.kind == CheckKind::Beep || check.kind == CheckKind::Log) {
            windowMs = std::max(windowMs, check.withinMs);
        }
    }
    const int id = nextQuery_++;
    // Stays open until the snapshot with this id arrives or the player ends, and holds back
    // maybeFinished until then. In the message, since is in scenario time while due is on the
    // shared clock.
    queries_[id] = PendingQuery{&entry, static_cast<double>(entry.atMs)};
    player.send(QJsonObject{{"type", "query"},
                            {"id", id},
                            {"since", static_cast<double>(entry.atMs - windowMs)},
                            {"due", dueMs(entry.atMs)}});
}

void Session::judge(int queryId, const QJsonObject& snapshot) {
    const auto pending = queries_.find(queryId);
    if (pending == queries_.end()) {
        // Nothing waits under this id: it was answered before, or settled when its player ended.
        return;
    }
    const TimelineEntry& entry = *pending->second.entry;
    const QString channel = server_.pathOf(server_.channelOf(scenario_.players[static_cast<size_t>(entry.player)].id));
    for (const CheckOutcome& outcome : checker_.judgeEntry(entry, snapshot, channel)) {
        report_.outcome(pending->second.atMs, scenario_.players[static_cast<size_t>(entry.player)].name, outcome);
    }
    // Erased before the call below, which would otherwise find this query open and hold the
    // session back.
    queries_.erase(pending);
    maybeFinished();
}

// Gives each check of the entry an outcome although no snapshot will come. What a player's absence
// means for a check is left to checker_.absent.
void Session::judgeAbsent(const TimelineEntry& entry, double atMs, const QString& why) {
    for (const Check& check : entry.checks) {
        report_.outcome(atMs, scenario_.players[static_cast<size_t>(entry.player)].name, checker_.absent(check, why));
    }
}

void Session::relayCommand(PlayerProcess& sender, const QJsonObject& message) {
    // The plugin may have sent this before its voice client heard that the connection was gone.
    if (!sender.onServer) {
        return;
    }
    // A target mode other than 0 is reported as a problem, but the command is still relayed.
    if (message["targetMode"].toInt() != 0) {
        report_.problem(QString("%1 sent a plugin command with target mode %2 instead of the own channel")
                            .arg(sender.setup().name)
                            .arg(message["targetMode"].toInt()));
    }
    // The player's own stamp, not the arrival here, so the simulated delay is counted from the
    // moment of sending.
    const double sentMs = scenarioMs(message["sentAt"].toDouble());
    if (options_.commands) {
        line(sender.index(), "command", "sends " + message["text"].toString(), sentMs);
    }
    sendCommand(sender, message["text"].toString(), message["commandId"], sentMs, false);
}

// The common path of plugin commands and scripted ones. The server chooses the receivers, and each
// copy then gets a delivery time of its own.
void Session::sendCommand(PlayerProcess& sender, const QString& text, const QJsonValue& commandId, double sentMs,
                          bool otherConnection) {
    const std::vector<VoiceServer::Relayed> relayed =
        server_.relayCommand(sender.setup().id, text, commandId, otherConnection ? kOtherConnection : 0);
    // Counted once per command with its number of receivers, which is 0 when nobody was there to
    // hear it.
    traffic_.add(sender.index(), sentMs, text, static_cast<int>(relayed.size()));
    for (const VoiceServer::Relayed& message : relayed) {
        deliver(NetworkPath::Command, message.from, byId_.at(message.to), message.line, sentMs);
    }
}

void Session::deliver(NetworkPath path, ClientId from, int to, const QByteArray& line, double sentMs) {
    PlayerProcess& receiver = *players_[static_cast<size_t>(to)];
    // Before the timeline starts there is no scenario time to delay by, so the line goes out at
    // once and without a stamp.
    if (!started_) {
        receiver.sendEncoded(line);
        return;
    }
    // The encoded line is reused for each receiver: mid(1) drops its opening brace and the stamp
    // goes in front, so {"a":1} becomes {"deliverAt":1234.500,"a":1}. This needs a line that is a
    // JSON object with at least one field, as the comma would otherwise have nothing after it.
    const double atMs = network_.deliveryMs(path, from, receiver.setup().id, sentMs);
    // The receiver measures its lag from the moment the network meant it to have the message.
    const QByteArray stamped = "{\"deliverAt\":" + QByteArray::number(dueMs(atMs), 'f', 3) + "," + line.mid(1);
    // Taken when the message is sent and compared when it arrives. A message sent on connection 0
    // is dropped if the player has lost that one and is back on connection 1, although onServer is
    // true again.
    const int connection = receiver.connection;
    deliveries_.at(atMs, [this, to, connection, stamped]() {
        PlayerProcess& player = *players_[static_cast<size_t>(to)];
        if (player.onServer && player.connection == connection) {
            player.sendEncoded(stamped);
        }
    });
}

// Carries out a move that the player's voice client reports. The old channel is read before the
// server changes, since the line needs both, and the voice changes are asked for afterwards, so
// that they follow from the new channel.
void Session::applyMove(PlayerProcess& player, const QJsonObject& message) {
    if (!player.onServer) {
        return;
    }
    const ChannelId channel = static_cast<ChannelId>(message["channel"].toInt());
    const ChannelId before = server_.channelOf(player.setup().id);
    const double atMs = scenarioMs(message["at"].toDouble());
    server_.move(player.setup().id, channel);
    line(player.index(), "move", QString("moves from %1 to %2").arg(server_.pathOf(before), server_.pathOf(channel)),
         atMs);
    publishVoiceChanges(atMs);
    // The mover's own voice client learns of the move from the server, as everyone else does.
    broadcastClientMoved(player.setup().id, channel, atMs, -1);
}

void Session::applyTalk(PlayerProcess& player, const QJsonObject& message) {
    // A report that comes in after the player was taken off the server must not mark an absent
    // client as talking.
    if (!player.onServer) {
        return;
    }
    const bool on = message["on"].toBool();
    const double atMs = scenarioMs(message["at"].toDouble());
    server_.setTalking(player.setup().id, on);
    line(player.index(), "talk", on ? "talks" : "stops talking", atMs);
    publishVoiceChanges(atMs);
}

// Sends out the voices that begin or end for a listener. applyTalk, applyMove and removeFromServer
// call it once the server has taken in their change, because the server works out the listeners
// from its present state.
void Session::publishVoiceChanges(double atMs) {
    for (const VoiceServer::Relayed& message : server_.relayVoiceChanges()) {
        const auto listener = byId_.find(message.to);
        // A client that lost its connection hears of no voice ending.
        if (listener == byId_.end() || !players_[static_cast<size_t>(listener->second)]->onServer) {
            continue;
        }
        deliver(NetworkPath::Voice, message.from, listener->second, message.line, atMs);
    }
}

// The line is built once and goes to each connected player with its own delay. Channel 0 is what
// removeFromServer passes for a client that is gone; an except of -1 matches no index and leaves
// nobody out.
void Session::broadcastClientMoved(ClientId client, ChannelId channel, double atMs, int except) {
    const QByteArray line = VoiceServer::clientMovedLine(client, channel);
    for (const auto& player : players_) {
        if (player->index() != except && player->onServer) {
            deliver(NetworkPath::Move, client, player->index(), line, atMs);
        }
    }
}

void Session::removeFromServer(PlayerProcess& player, double atMs) {
    // A leaving player's summary, a lost connection and the end of the process all lead here, so
    // one player can come by more than once; only the first call since it joined does the work.
    if (!player.onServer) {
        return;
    }
    // Cleared first, so that neither the voice changes nor the move below are addressed to the
    // player that is going.
    player.onServer = false;
    server_.leave(player.setup().id);
    publishVoiceChanges(atMs);
    broadcastClientMoved(player.setup().id, 0, atMs, player.index());
}

// Runs when the process has exited and its link is closed. A scripted crash, an end after the
// summary and an end once the session is over are expected; any other is a problem, and before the
// timeline has started it also aborts the session.
void Session::onPlayerEnded(int index, int exitCode, bool crashed) {
    PlayerProcess& player = *players_[static_cast<size_t>(index)];
    player.state = PlayerProcess::State::Gone;
    if (player.crashScripted) {
        line(index, "crash", "is gone from the server");
    } else if (!player.summarised && !done_) {
        report_.problem(crashed ? QString("%1's voice client crashed").arg(player.setup().name)
                                : QString("%1's voice client ended with status %2 before the session did")
                                      .arg(player.setup().name)
                                      .arg(exitCode));
        if (!started_) {
            abort(player.setup().name + "'s voice client did not start");
            return;
        }
    }
    removeFromServer(player, scheduler_.now());
    // These queries will get no snapshot any more and are settled here; left open, they would keep
    // maybeFinished waiting for good. erase returns the next element, so only the other branch
    // steps forward.
    for (auto it = queries_.begin(); it != queries_.end();) {
        if (it->second.entry->player == index) {
            judgeAbsent(*it->second.entry, it->second.atMs, player.setup().name + " is gone");
            it = queries_.erase(it);
        } else {
            ++it;
        }
    }
    maybeFinished();
}

void Session::onPlayerErrorOutput(int index, const QString& text) {
    std::fprintf(stderr, "[%s] %s\n", qPrintable(players_[static_cast<size_t>(index)]->setup().name), qPrintable(text));
}

void Session::onStartupTimeout() {
    abort("the players did not get ready in time");
}

void Session::onFinishTimeout() {
    for (const auto& player : players_) {
        if (player->state != PlayerProcess::State::Gone) {
            report_.problem(player->setup().name + "'s voice client did not shut down in time");
            // kill also marks the crash as scripted, so the end that follows is not reported as a
            // second problem. It brings onPlayerEnded, and with it maybeFinished, which closes the
            // session.
            player->kill();
        }
    }
}

void Session::endSession() {
    ending_ = true;
    // Stopped before the finish messages go out, so no entry or delivery is acted on after them.
    // Stopping keeps the epoch, so now still gives scenario time for the lines and the report to
    // come.
    scheduler_.stop();
    deliveries_.stop();
    for (const auto& player : players_) {
        if (player->state != PlayerProcess::State::Gone) {
            // For a player that is already leaving this sends nothing, since its handle is
            // closing.
            player->sendLast(QJsonObject{{"type", "finish"}});
        }
    }
    finishTimer_.start(kFinishTimeoutMs);
    // Needed when all players have gone before the end: no further ended signal would come to
    // close the session.
    maybeFinished();
}

// judge, onPlayerEnded and endSession all call this, as any of them may be the last step. The
// session closes when its time is up, no query is open and each player is gone; done_ lets that
// happen once.
void Session::maybeFinished() {
    if (!ending_ || done_ || !queries_.empty()) {
        return;
    }
    const bool allGone = std::all_of(players_.begin(), players_.end(),
                                     [](const auto& player) { return player->state == PlayerProcess::State::Gone; });
    if (!allGone) {
        return;
    }
    done_ = true;
    finishTimer_.stop();
    reportTimer_.stop();
    report_.setSchedulerLateness(scheduler_.lateness());
    // Comes before finish, so that the traffic outcomes are in the report when its status is
    // worked out.
    judgeTraffic();
    int status = report_.finish(scheduler_.now());
    if (!options_.renderDir.isEmpty()) {
        // Rendering keeps the status it is given, and replaces it only when the files could not be
        // written.
        status = writeRendered(status);
    }
    emit finished(status);
}

// What went through the server is all known once every player has shut down.
void Session::judgeTraffic() {
    for (const TrafficChecker::Verdict& verdict : TrafficChecker(scenario_, traffic_).judgeAll()) {
        report_.outcome(verdict.atMs, verdict.subject, verdict.outcome);
    }
    // The report gets the measured traffic whether or not the scenario sets bounds for it.
    report_.setTraffic(traffic_);
}

// After the session, from what it recorded: the players' tracks, the timeline's notes and
// what the players' plugins made of the sound.
int Session::writeRendered(int status) {
    const SessionStory story = StoryBuilder::build(scenario_, report_.timeline(), tracks_);
    RenderedReport rendered(scenario_, story, speech_);
    for (const auto& player : players_) {
        AudioCapture capture;
        // A player whose capture cannot be read is passed over, and the others are still rendered.
        if (capture.read(capturePath(*player))) {
            // Turns the capture's start into scenario time: a start at 50200 with the epoch at
            // 50000 gives 200. It is worked out before the capture is moved away in the next line.
            const double startMs = capture.startMs() - scheduler_.epochMs();
            rendered.addCapture(player->index(), std::move(capture), startMs);
        }
    }
    QString error;
    RenderedReport::Setup setup;
    setup.dir = options_.renderDir;
    setup.atMs = options_.renderAtMs;
    setup.seedText = QString("network seed %1").arg(options_.seed);
    if (!rendered.write(setup, report_, &error)) {
        std::fprintf(stderr, "valdra-sim: %s\n", qPrintable(error));
        return exitCode(ExitStatus::CouldNotRun);  // as when the session could not run
    }
    return status;
}

void Session::abort(const QString& why) {
    if (done_) {
        return;
    }
    // Set before the players are stopped, because their ends can be reported during the wait
    // below; onPlayerEnded and maybeFinished must then find the session closed, not report
    // problems or emit finished again.
    done_ = true;
    report_.failure(why);
    scheduler_.stop();
    deliveries_.stop();
    for (const auto& player : players_) {
        // With a timeout of 0 a process still running gets no time to end by itself: waitForExit
        // kills it and waits up to two seconds for it to go.
        player->waitForExit(0);
    }
    emit finished(exitCode(ExitStatus::CouldNotRun));
}

// Any negative time means now, which leaves 0 free to be given as a real time.
void Session::line(int index, const QString& kind, const QString& text, double atMs) {
    report_.line(atMs < 0 ? scheduler_.now() : atMs, players_[static_cast<size_t>(index)]->setup().name, kind, text);
}

}  // namespace sim
