#pragma once
// A scripted game session as the scenario file describes it: the voice server's channels,
// the players, and a timeline of what the game, the players and the checks do.

#include "common/network.h"
#include "common/traffic_quantity.h"
#include "host/voice_types.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace sim {

struct Point {
    double x = 0;
    double y = 0;
    double z = 0;
};

// Fields of a game record to change; absent ones keep their value.
struct GameUpdate {
    std::optional<Point> position;
    std::optional<int> heading;
    std::optional<int> shortFrequency;
    std::optional<int> longFrequency;
    std::optional<int> voiceLevel;
    std::optional<int> key;  // 0 none, 1 short-range radio, 2 long-range radio
};

struct StreamSetup {
    int everyMs = 100;
    std::vector<Point> path;  // waypoints after the current position; empty: standing still
};

enum class CheckKind {
    Hears3d,
    HearsRadio,
    DoesNotHear,
    Gone,
    Microphone,
    Beep,
    Log,
    Hiss,
    Voice,
    Channel,
    InfoPanel,  // a line of the player's own info panel (interface 26)
};

// One thing a player is expected to hear or be in at a given time.
struct Check {
    static constexpr int kEveryOther = -2;

    CheckKind kind = CheckKind::Channel;
    int player = -1;  // whose state is looked at
    int other = -1;   // the speaker or the voice looked at, or kEveryOther
    std::optional<Point> position;
    QString text;  // radio ("short", "long", "any"), microphone state, beep, log text, channel path, panel line
    std::optional<double> value;  // radio volume or hiss level
    std::optional<bool> distorted;
    std::optional<bool> muted;
    std::optional<bool> centred;
    std::optional<QString> ear;   // HearsRadio, Hiss, Beep: "left", "right", "both"
    std::optional<double> level;  // HearsRadio, Beep: the set's volume, 1 at 100 %
    int withinMs = 1000;
    std::optional<double> tolerance;
};

enum class ActionKind {
    Game,
    Clipboard,
    Stream,
    Speak,
    Leave,
    Crash,
    ConnectionLost,
    ConnectionBack,
    Move,
    Command,
    Expect,
    Settings
};

struct TimelineEntry {
    int atMs = 0;
    std::optional<int> untilMs;
    int player = -1;
    ActionKind kind = ActionKind::Game;
    GameUpdate update;             // Game, Stream
    StreamSetup stream;            // Stream
    QString text;                  // Clipboard: the text written; Move: the channel path; Command: its text
    int repeat = 1;                // Command: the text is sent this many times over, in one command
    bool otherConnection = false;  // Command: reaches the others on a second server connection
    std::vector<Check> checks;     // Expect
    // Settings: every key the player's settings file holds from then on, as it is to hold it.
    std::map<QString, QString> settings{};
    QString field;  // where it stands in the file, "timeline[3]"
};

// A bound on what goes through the voice server, judged once the session is over.
struct TrafficBound {
    static constexpr int kServer = -1;
    static constexpr int kEveryPlayer = -2;

    TrafficQuantity quantity = TrafficQuantity::Commands;
    bool perSecond = false;  // in any one second of the span, not over the whole of it
    int player = kServer;    // whose commands: a player, each player on its own, or all of them
    long long atMost = 0;
    int fromMs = 0;
    std::optional<int> untilMs;  // none: to the end, the plugins' shutdown included
    QString field;               // where it stands in the file, "traffic[2].sendsAtMost"
};

struct ChannelSetup {
    QString path;  // names from the top down, joined by "/"
    QString password;
};

enum class MicrophoneMode { VoiceActivation, PushToTalk, Open };

// "ptt" push-to-talk, "open" open; anything else, "vad" among it, voice activation.
MicrophoneMode microphoneModeNamed(const QString& name);

struct PlayerSetup {
    QString name;
    ClientId id = 0;
    QString channel;
    MicrophoneMode microphone = MicrophoneMode::VoiceActivation;
    GameUpdate game;     // the state the first record starts from
    bool plugin = true;  // false: a voice client without the plugin, which sends only raw commands
    QString says{};      // the words the player speaks; empty: its name and call sign
    QString platform{};  // "linux", "win64", "win32" (the module under Wine); empty: not set
    // Keys of the player's own settings file and their values as written there, unchecked:
    // what the plugin makes of them is the plugin's to say.
    std::map<QString, QString> settings{};
    // Variables of the plugin's own set in the player's voice client's environment, over the
    // file's keys as the plugin takes them; unchecked as the settings are.
    std::map<QString, QString> environment{};
};

struct Scenario {
    QString file;
    QString name;
    QString description;
    std::optional<QString> channelPath;  // handed to the players' plugins when set
    std::optional<QString> channelPassword;
    std::vector<ChannelSetup> channels;  // parents before children; ids follow this order from 1
    std::vector<PlayerSetup> players;
    std::vector<TimelineEntry> timeline;  // ordered by time, file order within the same time
    std::vector<TrafficBound> traffic;
    NetworkSetup network;
    int durationMs = 0;

    int playerIndex(const QString& name) const;  // -1: none
};

}  // namespace sim
