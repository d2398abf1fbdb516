#pragma once
// An in-memory voice client: a HostFunctions table whose typed slots act on a model of
// the client (connections, own id, clients, channels, preprocessor values, self variables,
// mute states, 3D positions) and record every call in order. Several clients can live in
// one process: each owns its own table of trampolines.

#include "api26/host_table.h"
#include "host_functions.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sim {

// Error codes the simulated client answers with.
enum SimError : unsigned int {
    kOk = 0,
    kErrGeneric = 1,
    kErrNoSuchChannel = 0x0300,
    kErrBadPassword = 0x0301,
    kErrNoSuchClient = 0x0200,
    kErrNotConnected = 0x0700,
    kErrNoSuchValue = 0x0800,
};

struct SentCommand {
    ConnectionId connection;
    std::string commandId;
    std::string text;
    int targetMode;
    bool hasTargets;
};

struct LogLine {
    std::string message;
    int severity;
    std::string channel;
    uint64_t logId;
};

// A line the plugin printed into the chat: into the current tab, or with printMessage into
// the connection's tab of that target.
struct ChatLine {
    std::string text;
    bool currentTab;
    ConnectionId connection;  // with printMessage
    int target;               // with printMessage
};

// The plugin asked the client to show an item's info panel anew.
struct InfoUpdateRequest {
    ConnectionId connection;
    int itemType;
    uint64_t itemId;
    int64_t atMs;  // on the steady clock
};

struct Channel {
    ChannelId id;
    std::vector<std::string> path;  // names from the top down
    std::string password;
};

class SimClient {
public:
    static constexpr int kMaxInstances = 64;

    SimClient();  // aborts when kMaxInstances clients already live
    ~SimClient();
    SimClient(const SimClient&) = delete;
    SimClient& operator=(const SimClient&) = delete;

    // The table to hand to ts3plugin_setFunctionPointers. Unused slots abort with a
    // message naming the slot.
    const HostFunctions& functions() const { return table_; }
    // The same client behind the table of interface 26: its slots record the same calls as
    // their interface-8 counterparts, and answer with that interface's error codes.
    const api26::HostTable& functions26() const { return table26_; }

    // ---- the model
    ConnectionId currentConnection = 1;  // answered by hostCurrentConnection
    ClientId ownId = 1;                  // answered by hostOwnClientId
    void setStatus(ConnectionId connection, int status);
    int status(ConnectionId connection) const;  // 0 for unknown connections

    ChannelId addChannel(const std::vector<std::string>& path, const std::string& password = "");
    const Channel* channel(ChannelId id) const;
    ChannelId channelByPath(const std::vector<std::string>& path) const;  // 0: none
    void addClient(ClientId client, ChannelId channel);                   // also moves a known client
    void removeClient(ClientId client);
    ChannelId channelOf(ClientId client) const;  // 0: unknown client
    std::vector<ClientId> clients() const;       // in the order they were added

    bool muted(ClientId client) const;
    bool placed(ClientId client) const;  // has a 3D position been set
    Vector3 position(ClientId client) const;

    void setPreprocessor(const std::string& name, const std::string& value);
    std::string preprocessor(const std::string& name) const;
    int selfInt(int variable) const;  // 0 when never set
    void setSelfInt(int variable, int value);
    int flushes() const { return flushes_; }
    // The microphone as the plugin leaves it: input not deactivated (self variable 10 is 0).
    // Voice activation ("vad") is not modelled as a gate: it does not close the microphone here.
    bool microphoneOpen() const;
    // Whether the own client talks, as self variable 4 answers (hostGetSelfInt).
    void setOwnTalking(bool talking) { setSelfInt(4, talking ? 1 : 0); }

    // The audio system handed out by hostPlaybackSystem; null makes the slot fail.
    FMOD::System* playbackSystem = nullptr;
    // The user's configuration folder handed out by hostConfigPath (interface 26).
    std::string configPath;
    // The wave files played by hostPlayWaveFile, in order.
    const std::vector<std::string>& playedFiles() const { return played_; }
    // Called for every wave file played (on the thread of the call).
    std::function<void(const std::string& path)> onPlayWaveFile;

    // ---- the info panel, the chat and the Plugins menu (interface 26). None of these slots is
    // recorded in calls(): they leave the client's model of the server alone.
    // The folder getPluginPath answers with.
    std::string pluginPath;
    const std::vector<ChatLine>& chatLines() const { return chat_; }
    void clearChat() { chat_.clear(); }
    const std::vector<InfoUpdateRequest>& infoUpdateRequests() const { return infoUpdates_; }
    void clearInfoUpdateRequests() { infoUpdates_.clear(); }
    // Called for each request, on the thread of the call; the client answers it by asking
    // the plugin for the item's text (later: not inside the plugin's own call).
    std::function<void(const InfoUpdateRequest&)> onInfoUpdate;
    // The menu entries the plugin enabled (1) or disabled (0) with setPluginMenuEnabled, by id.
    const std::map<int, int>& menuEnabled() const { return menuEnabled_; }
    std::string menuPluginId() const { return menuPluginId_; }

    // ---- scripted failures: the slot returns code without touching its out arguments
    // The call is still recorded. hostSendCommand has no result: a failure on it is ignored
    // and the command delivered. A failing hostCurrentConnection answers 0 (no connection).
    // Throws std::invalid_argument for a name that is no typed slot.
    void failSlot(const std::string& slot, unsigned int code, int times = -1);  // -1: always
    void clearFailures();

    // ---- what the plugin did
    const std::vector<std::string>& calls() const { return calls_; }
    std::vector<std::string> callsTo(const std::string& slot) const;  // the records of that slot only
    void clearCalls() { calls_.clear(); }
    const std::vector<LogLine>& log() const { return log_; }
    void clearLog() { log_.clear(); }
    const std::vector<SentCommand>& sent() const { return sent_; }
    void clearSent() { sent_.clear(); }
    size_t liveAllocations() const { return allocations_.size(); }  // handed out, not freed
    // Faults of the plugin seen by the client: unterminated lists, unknown frees, null
    // pointers where one is required. The slot then answers kErrGeneric. A free of a null
    // pointer is recorded as "hostFree(null)".
    const std::vector<std::string>& faults() const { return faults_; }

    // ---- hooks for the simulator; the defaults act on the model only
    std::function<void(const SentCommand&)> onSend;
    // Decides a move request and does the move itself; the default checks the channel, its
    // password (an empty one accepts any) and the client, then moves the client in the model.
    std::function<unsigned int(ClientId client, ChannelId channel, const std::string& password)> onMove;
    // What the hostMoveClient slot does without an onMove hook; a hook may call it to decide alike.
    unsigned int defaultMove(ClientId client, ChannelId channel, const std::string& password);
    std::function<void()> onFlush;
    std::function<void(const std::string& name, const std::string& value)> onPreprocessorSet;

    // The slot implementations, reached through the trampolines.
    unsigned int doFree(void* memory);
    unsigned int doLog(const char* message, int severity, const char* channel, uint64_t logId);
    unsigned int doPlaybackSystem(uint64_t connection, FMOD::System** system);
    unsigned int doGetPreprocessorValue(uint64_t connection, const char* name, char** value);
    unsigned int doSetPreprocessorValue(uint64_t connection, const char* name, const char* value);
    unsigned int doSet3DPosition(uint64_t connection, uint16_t client, const Vector3* position, const char* reserved);
    unsigned int doMoveClient(uint64_t connection, uint16_t client, uint64_t channel, const char* password,
                              const char* reserved);
    unsigned int doMuteClients(uint64_t connection, const uint16_t* clients, const char* reserved, bool mute);
    unsigned int doOwnClientId(uint64_t connection, uint16_t* client);
    unsigned int doGetSelfInt(uint64_t connection, int variable, int* value);
    unsigned int doPlayWaveFile(uint64_t connection, const char* path);
    void doConfigPath(char* path, size_t size);
    void doPluginPath(char* path, size_t size, const char* pluginId);
    void doPrintMessage(uint64_t connection, const char* message, int target);
    void doPrintMessageToCurrentTab(const char* message);
    unsigned int doRequestInfoUpdate(uint64_t connection, int itemType, uint64_t itemId);
    void doSetPluginMenuEnabled(const char* pluginId, int menuId, int enabled);
    unsigned int doSetSelfInt(uint64_t connection, int variable, int value);
    unsigned int doFlushSelf(uint64_t connection);
    unsigned int doListClients(uint64_t connection, uint16_t** clients);
    unsigned int doChannelOfClient(uint64_t connection, uint16_t client, uint64_t* channel);
    unsigned int doChannelIdByPath(uint64_t connection, char** path, uint64_t* channel);
    unsigned int doConnectionStatus(uint64_t connection, int* status);
    uint64_t doCurrentConnection();
    void doSendCommand(uint64_t connection, const char* commandId, const char* command, int targetMode,
                       const uint16_t* targets);

private:
    enum class Block { Clients, Text };
    struct Failure {
        unsigned int code;
        int remaining;  // -1: always
    };

    // Consumes one scripted failure of the slot, if any.
    bool scriptedFailure(const std::string& slot, unsigned int* code);
    unsigned int fault(const std::string& what);  // records it, answers kErrGeneric
    // Reads a 0-terminated list handed by the plugin; false when it runs past the limit.
    bool readClientList(const uint16_t* list, std::vector<ClientId>* clients) const;
    void* track(void* block, Block kind);

    int index_;
    HostFunctions table_;
    api26::HostTable table26_;
    std::vector<std::string> played_;
    std::map<ConnectionId, int> statuses_;
    std::map<ChannelId, Channel> channels_;
    ChannelId nextChannelId_ = 1;
    std::vector<std::pair<ClientId, ChannelId>> clients_;  // in the order they were added
    std::set<ClientId> muted_;
    std::map<ClientId, Vector3> positions_;
    std::map<std::string, std::string> preprocessor_;
    std::map<int, int> selfInts_;
    int flushes_ = 0;
    std::map<std::string, Failure> failures_;
    std::vector<std::string> calls_;
    std::vector<LogLine> log_;
    std::vector<SentCommand> sent_;
    std::map<void*, Block> allocations_;
    std::vector<std::string> faults_;
    std::vector<ChatLine> chat_;
    std::vector<InfoUpdateRequest> infoUpdates_;
    std::map<int, int> menuEnabled_;
    std::string menuPluginId_;
};

// The most entries the client reads from a list handed by the plugin; a list that has not
// ended by then is unterminated.
constexpr size_t kMaxListEntries = 70000;

// Formats a float as the call records do ("%g").
std::string formatFloat(float value);

}  // namespace sim
