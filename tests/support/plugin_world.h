#pragma once
// One voice client with the plugin running in it, against the simulated client and audio
// system: a fixture that builds the world in one line.

#include "fmod_audio.h"
#include "player/client/sim_audio.h"
#include "player/client/sim_client.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class Plugin;

struct RecordFields {
    float x = 0, y = 0, z = 0;
    int heading = 0;
    int shortFrequency = 0;
    int longFrequency = 0;
    int voiceLevel = 0;
    int transmitState = 0;
};

// "[brix_ts3](x;y;z;h){s;l;v;t}[/brix_ts3]", numbers as "%g" writes them.
std::string recordText(const RecordFields& fields);

// "[brix_ts3](<place>){<radios>}[/brix_ts3]": place is "x;y;z;heading", radios
// "short;long;voice level;transmit state".
QString gameRecord(const std::string& place, const std::string& radios = "45;32;1;0");

// The fragments of the calls that mute, unmute and place voices, for callsWith.
inline const std::vector<std::string> kPlacement = {"hostMuteClients(", "hostUnmuteClients(", "hostSet3DPosition("};

// The parts one after the other.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts);

// The calls that contain one of the fragments ("hostMuteClients(", ".setVolume("), in order.
std::vector<std::string> callsWith(const std::vector<std::string>& calls, const std::vector<std::string>& fragments);

// The calls with the source line of every failure log line replaced by "#", for tables that
// name the failed call's file and code: hostLog("plugin:# TS3 function return 5", 1, "", 0).
std::vector<std::string> maskLogLines(std::vector<std::string> calls);

// The client an honest command text comes from: its leading id (65535, a real client, for
// an id beyond 16 bits, which names none).
ClientId leadingId(const std::string& text);

// A beep sound as committed under src/audio/sounds ("rbt_short.wav", ...), read from the file;
// empty when it cannot be read.
QByteArray committedSound(const char* name);

// Runs the event loop, as the voice client does, until the condition holds or the time is up;
// whether it holds.
bool runEventLoopUntil(const std::function<bool()>& condition, int limitMs);
void runEventLoopFor(int ms);

class PluginWorld {
public:
    static constexpr ConnectionId kConnection = 1;
    static constexpr ClientId kOwnId = 1;
    static constexpr const char* kCommandId = "cmd-17";

    // Connection 1 established (status 4), own client 1 in channel "Lobby", the game's
    // channel PvP_VYN/RT with password 7086, "vad" unset; the plugin loaded and started.
    PluginWorld();
    ~PluginWorld();  // shuts the plugin down and checks nothing was left behind

    sim::SimClient client;
    FMOD::System* audioSystem;
    ChannelId lobby;
    ChannelId gameChannel;

    Plugin* plugin() const;  // null while the plugin has no controller

    // A client of the server, in the own client's current channel unless told otherwise.
    void addPeer(ClientId peer, ChannelId channel = 0);

    void writeClipboard(const QString& text);  // through the real application clipboard
    void record(const RecordFields& fields);
    // The first record: the controller leaves its idle state; its calls and commands are taken.
    void activate(const RecordFields& fields = RecordFields{});
    // A command as the server delivers it; where the interface names the sender, it is the
    // client whose id leads the text, as from an honest sender.
    void peerCommand(const std::string& text, ConnectionId connection = kConnection);
    void peerCommandFrom(ClientId invoker, const std::string& text, ConnectionId connection = kConnection);
    void talk(ClientId client, bool talking, ConnectionId connection = kConnection);
    void voiceChannelCreated(ClientId client, FMOD::Channel* channel, ConnectionId connection = kConnection);
    void connectStatus(int status, ConnectionId connection = kConnection);
    void fireIdleTimer();  // what the idle timer's timeout does

    // Host calls since the last clear, and the commands the plugin sent.
    std::vector<std::string> takeCalls();
    std::vector<std::string> sentTexts() const;
    std::vector<std::string> logMessages() const;
    // Log lines "SOURCE:LINE TS3 function return CODE" of that source and code, whatever the line.
    int failureLines(const std::string& source, unsigned int code) const;

    // Audio calls made since the last take (the audio system's own record is left whole).
    std::vector<std::string> takeAudioCalls();
    // Host calls and audio calls merged in the order they were made, from startTimeline() on:
    // the table handed to the plugin is replaced by one that notes each host call as it goes.
    void startTimeline();
    std::vector<std::string> takeTimeline();

    // Set false in a test that leaves something on purpose.
    bool checkCleanShutdown = true;

    // The interface's table handed to the plugin again.
    void installTable();
    // The id the client gives the plugin for its commands (interface 8: the command id;
    // interface 26: the plugin id).
    static void registerCommandId(const char* id);

    // The user's configuration folder, where a plugin of interface 26 keeps its beep files.
    QTemporaryDir configFolder;

private:
    size_t audioCallsTaken = 0;
};
