/*
 * Stands in for the voice client that a plugin calls through a host table, with channels, clients,
 * mutes, positions and settings kept in plain containers. Methods such as addClient and setStatus
 * shape that model directly, while the do... methods answer the host slots against the same state.
 * The usual slot records its call, checks its pointers, asks scriptedFailure for a planned error
 * and only then changes the model or fills the out pointer, so a refused call leaves both
 * untouched. Hooks such as onFlush run last and see the updated state. Bad arguments land in
 * faults_, apart from ordinary error codes.
 */
#include "player/client/sim_client.h"

#include "player/client/host_table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace sim {
namespace {

// The names failSlot accepts. Lookup is by exact text, so a name here has to be spelled just as
// the slot passes it to scriptedFailure.
const char* const kSlotNames[] = {
    "hostFree",
    "hostLog",
    "hostPlaybackSystem",
    "hostGetPreprocessorValue",
    "hostSetPreprocessorValue",
    "hostSet3DPosition",
    "hostMoveClient",
    "hostMuteClients",
    "hostUnmuteClients",
    "hostOwnClientId",
    "hostGetSelfInt",
    "hostPlayWaveFile",
    "hostSetSelfInt",
    "hostFlushSelf",
    "hostListClients",
    "hostChannelOfClient",
    "hostChannelIdByPath",
    "hostConnectionStatus",
    "hostCurrentConnection",
    "hostSendCommand",
};

// The std::string on one side makes std::find compare the characters, not the pointers.
bool isSlotName(const std::string& name) {
    return std::find(std::begin(kSlotNames), std::end(kSlotNames), name) != std::end(kSlotNames);
}

// The quotes keep a null pointer (null) apart from an empty text ("") in the call records.
std::string quoted(const char* text) {
    return text == nullptr ? "null" : "\"" + std::string(text) + "\"";
}
std::string bare(const char* text) {
    return text == nullptr ? "null" : std::string(text);
}

// Gives "[3, 7]" for clients 3 and 7 and "[]" for none.
std::string listText(const std::vector<ClientId>& clients) {
    std::string text = "[";
    for (size_t i = 0; i < clients.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(clients[i]);
    }
    return text + "]";
}

std::string positionText(const Vector3* position) {
    if (position == nullptr) {
        return "null";
    }
    return "(" + formatFloat(position->x) + ", " + formatFloat(position->y) + ", " + formatFloat(position->z) + ")";
}

}  // namespace

// %g keeps six significant digits and drops trailing zeros: 1.0f gives "1", 0.1f gives "0.1" and
// 1234567.0f gives "1.23457e+06". Records are therefore short and stable to compare, but floats
// that differ only beyond the sixth digit read the same.
std::string formatFloat(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Members are initialised in the order of their declaration, so index_ has to be declared before
// table_ and table26_, whose initialisers read it.
SimClient::SimClient() : index_(claimHostTable(this)), table_(hostTable(index_)), table26_(hostTable26(index_)) {}

// What is left in allocations_ are the blocks that never came back through doFree, which erases an
// entry as it frees it; so no block is freed twice here. The table claimed in the constructor is
// given back last.
SimClient::~SimClient() {
    for (const auto& allocation : allocations_) {
        std::free(allocation.first);
    }
    releaseHostTable(index_);
}

// ---- the model

void SimClient::setStatus(ConnectionId connection, int status) {
    statuses_[connection] = status;
}

// A connection without a set status reads as 0, which doRequestInfoUpdate treats as not connected.
int SimClient::status(ConnectionId connection) const {
    auto found = statuses_.find(connection);
    return found == statuses_.end() ? 0 : found->second;
}

// The path is not checked for duplicates. Ids must stay clear of 0, because channelByPath and
// channelOf answer 0 for "none".
ChannelId SimClient::addChannel(const std::vector<std::string>& path, const std::string& password) {
    ChannelId id = nextChannelId_++;
    channels_[id] = Channel{id, path, password};
    return id;
}

// Points into channels_ instead of copying; null tells defaultMove that the channel does not
// exist.
const Channel* SimClient::channel(ChannelId id) const {
    auto found = channels_.find(id);
    return found == channels_.end() ? nullptr : &found->second;
}

// The whole path has to match, element by element, so a parent's path does not find its
// subchannel. If two channels share a path, the first one in the order of channels_ wins.
ChannelId SimClient::channelByPath(const std::vector<std::string>& path) const {
    for (const auto& entry : channels_) {
        if (entry.second.path == path) {
            return entry.first;
        }
    }
    return 0;
}

// Also serves as the move: a client already listed only gets its channel replaced and keeps its
// place in the order that clients() and doListClients report. The channel id is stored without
// checking that it exists.
void SimClient::addClient(ClientId client, ChannelId channel) {
    for (auto& entry : clients_) {
        if (entry.first == client) {
            entry.second = channel;
            return;
        }
    }
    clients_.emplace_back(client, channel);
}

// Mute and position go too, otherwise a client added later under the same id would start out muted
// or placed.
void SimClient::removeClient(ClientId client) {
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(),
                                  [client](const std::pair<ClientId, ChannelId>& e) { return e.first == client; }),
                   clients_.end());
    muted_.erase(client);
    positions_.erase(client);
}

ChannelId SimClient::channelOf(ClientId client) const {
    for (const auto& entry : clients_) {
        if (entry.first == client) {
            return entry.second;
        }
    }
    return 0;
}

std::vector<ClientId> SimClient::clients() const {
    std::vector<ClientId> ids;
    for (const auto& entry : clients_) {
        ids.push_back(entry.first);
    }
    return ids;
}

bool SimClient::muted(ClientId client) const {
    return muted_.count(client) != 0;
}
bool SimClient::placed(ClientId client) const {
    return positions_.count(client) != 0;
}

// A client without a position reads as the origin, so placed() is needed to tell that from a
// client really put at (0, 0, 0).
Vector3 SimClient::position(ClientId client) const {
    auto found = positions_.find(client);
    return found == positions_.end() ? Vector3{0, 0, 0} : found->second;
}

// Changes the value without a call record and without running onPreprocessorSet, unlike
// doSetPreprocessorValue.
void SimClient::setPreprocessor(const std::string& name, const std::string& value) {
    preprocessor_[name] = value;
}

// A missing name reads as empty text here, whereas doGetPreprocessorValue reports kErrNoSuchValue
// for it.
std::string SimClient::preprocessor(const std::string& name) const {
    auto found = preprocessor_.find(name);
    return found == preprocessor_.end() ? std::string() : found->second;
}

int SimClient::selfInt(int variable) const {
    auto found = selfInts_.find(variable);
    return found == selfInts_.end() ? 0 : found->second;
}

void SimClient::setSelfInt(int variable, int value) {
    selfInts_[variable] = value;
}

// An unset variable reads as 0, so the microphone counts as open until variable 10 is given a
// nonzero value.
bool SimClient::microphoneOpen() const {
    return selfInt(10) == 0;
}

// ---- scripted failures and records

void SimClient::failSlot(const std::string& slot, unsigned int code, int times) {
    if (!isSlotName(slot)) {
        throw std::invalid_argument("valdra sim: failSlot names no host slot: " + slot);
    }
    if (times == 0) {
        failures_.erase(slot);
        return;
    }
    failures_[slot] = Failure{code, times};
}

void SimClient::clearFailures() {
    failures_.clear();
}

// Each call that answers true uses up one planned failure, so a slot may ask only once per call.
// code is written only when the answer is true.
bool SimClient::scriptedFailure(const std::string& slot, unsigned int* code) {
    auto found = failures_.find(slot);
    if (found == failures_.end()) {
        return false;
    }
    *code = found->second.code;
    // With times = 2 the first call leaves 1 and the second reaches 0 and erases the plan, so the
    // third succeeds. Negative counts skip the decrement and never run out. The code has to be
    // copied before this, as erasing invalidates found.
    if (found->second.remaining > 0 && --found->second.remaining == 0) {
        failures_.erase(found);
    }
    return true;
}

std::vector<std::string> SimClient::callsTo(const std::string& slot) const {
    std::vector<std::string> matching;
    // The bracket makes the match cover the whole slot name, so a slot whose name merely begins
    // with this one is not counted.
    const std::string prefix = slot + "(";
    for (const std::string& call : calls_) {
        if (call.compare(0, prefix.size(), prefix) == 0) {
            matching.push_back(call);
        }
    }
    return matching;
}

// Answers the generic error so that a slot can record misuse and return in one statement; slots
// without a result just drop it.
unsigned int SimClient::fault(const std::string& what) {
    faults_.push_back(what);
    return kErrGeneric;
}

// Collects ids up to the closing 0, which is not stored. False means no 0 turned up within the
// limit; clients then holds the ids read so far and should not be used.
bool SimClient::readClientList(const uint16_t* list, std::vector<ClientId>* clients) const {
    for (size_t i = 0;; ++i) {
        // The end is tested before the limit, so a list of exactly kMaxListEntries ids plus its 0
        // still passes, and nothing after that position is read.
        if (list[i] == 0) {
            return true;
        }
        if (i == kMaxListEntries) {
            return false;
        }
        clients->push_back(list[i]);
    }
}

// Registers a block handed to the plugin, so that doFree can recognise it and the destructor can
// free it if it never comes back. It aborts when malloc failed, which lets callers write to the
// result without a check.
void* SimClient::track(void* block, Block kind) {
    if (block == nullptr) {
        std::fprintf(stderr, "valdra sim: out of memory\n");
        std::abort();
    }
    allocations_[block] = kind;
    return block;
}

// ---- the slots

unsigned int SimClient::doFree(void* memory) {
    auto found = allocations_.find(memory);
    if (memory == nullptr) {
        calls_.push_back("hostFree(null)");
        return fault("hostFree: null pointer");
    }
    if (found == allocations_.end()) {
        calls_.push_back("hostFree(unknown)");
        return fault("hostFree: a block the client never handed out (or freed already)");
    }
    calls_.push_back(found->second == Block::Clients ? "hostFree(clients)" : "hostFree(text)");
    unsigned int code;
    // A planned failure leaves the block allocated and registered, so it still counts as handed
    // out and can be freed by a later call.
    if (scriptedFailure("hostFree", &code)) {
        return code;
    }
    // The pointer is read from the entry, so the entry may only be erased afterwards.
    std::free(found->first);
    allocations_.erase(found);
    return kOk;
}

// calls_ shows every attempt, even one with null text; log_ receives only the lines that were
// accepted.
unsigned int SimClient::doLog(const char* message, int severity, const char* channel, uint64_t logId) {
    calls_.push_back("hostLog(" + quoted(message) + ", " + std::to_string(severity) + ", " + quoted(channel) + ", " +
                     std::to_string(logId) + ")");
    if (message == nullptr || channel == nullptr) {
        return fault("hostLog: null text");
    }
    unsigned int code;
    if (scriptedFailure("hostLog", &code)) {
        return code;
    }
    log_.push_back(LogLine{message, severity, channel, logId});
    return kOk;
}

unsigned int SimClient::doPlaybackSystem(uint64_t connection, FMOD::System** system) {
    calls_.push_back("hostPlaybackSystem(" + std::to_string(connection) + ")");
    if (system == nullptr) {
        return fault("hostPlaybackSystem: null out pointer");
    }
    unsigned int code;
    if (scriptedFailure("hostPlaybackSystem", &code)) {
        return code;
    }
    // Having no playback system is a normal error of the client, not misuse, so no fault is
    // recorded.
    if (playbackSystem == nullptr) {
        return kErrGeneric;
    }
    *system = playbackSystem;
    return kOk;
}

// The connection only appears in the record: all connections share one set of values. The text is
// handed out as a separate block that the caller gives back through hostFree.
unsigned int SimClient::doGetPreprocessorValue(uint64_t connection, const char* name, char** value) {
    calls_.push_back("hostGetPreprocessorValue(" + std::to_string(connection) + ", " + bare(name) + ")");
    if (name == nullptr || value == nullptr) {
        return fault("hostGetPreprocessorValue: null pointer");
    }
    unsigned int code;
    if (scriptedFailure("hostGetPreprocessorValue", &code)) {
        return code;
    }
    auto found = preprocessor_.find(name);
    if (found == preprocessor_.end()) {
        return kErrNoSuchValue;
    }
    const std::string& text = found->second;
    // One byte more than the text for the closing zero, which the copy below includes.
    char* copy = static_cast<char*>(track(std::malloc(text.size() + 1), Block::Text));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    *value = copy;
    return kOk;
}

unsigned int SimClient::doSetPreprocessorValue(uint64_t connection, const char* name, const char* value) {
    calls_.push_back("hostSetPreprocessorValue(" + std::to_string(connection) + ", " + bare(name) + ", " + bare(value) +
                     ")");
    if (name == nullptr || value == nullptr) {
        return fault("hostSetPreprocessorValue: null text");
    }
    unsigned int code;
    if (scriptedFailure("hostSetPreprocessorValue", &code)) {
        return code;
    }
    // Stored before the hook runs, so a hook that reads the value back sees the new one.
    preprocessor_[name] = value;
    if (onPreprocessorSet) {
        onPreprocessorSet(name, value);
    }
    return kOk;
}

unsigned int SimClient::doSet3DPosition(uint64_t connection, uint16_t client, const Vector3* position,
                                        const char* /*reserved*/) {
    calls_.push_back("hostSet3DPosition(" + std::to_string(connection) + ", " + std::to_string(client) + ", " +
                     positionText(position) + ")");
    if (position == nullptr) {
        return fault("hostSet3DPosition: null position");
    }
    unsigned int code;
    if (scriptedFailure("hostSet3DPosition", &code)) {
        return code;
    }
    // Copies the position, so the caller's struct need not outlive the call. The client need not
    // be listed; placed() then answers true for an id that clients() does not contain.
    positions_[client] = *position;
    return kOk;
}

unsigned int SimClient::doMoveClient(uint64_t connection, uint16_t client, uint64_t channel, const char* password,
                                     const char* /*reserved*/) {
    calls_.push_back("hostMoveClient(" + std::to_string(connection) + ", " + std::to_string(client) + ", " +
                     std::to_string(channel) + ", " + quoted(password) + ")");
    if (password == nullptr) {
        return fault("hostMoveClient: null password");
    }
    unsigned int code;
    if (scriptedFailure("hostMoveClient", &code)) {
        return code;
    }
    // A set onMove replaces defaultMove entirely: its result is the slot's answer, and the client
    // stays where it was unless the hook moves it.
    if (onMove) {
        return onMove(client, channel, password);
    }
    return defaultMove(client, channel, password);
}

// The checks have a fixed order, so a request with several problems reports the first: a wrong
// password for an unknown client gives kErrBadPassword, not kErrNoSuchClient. A channel without a
// password accepts whatever password is given.
unsigned int SimClient::defaultMove(ClientId client, ChannelId channel, const std::string& password) {
    const Channel* target = this->channel(channel);
    if (target == nullptr) {
        return kErrNoSuchChannel;
    }
    if (!target->password.empty() && target->password != password) {
        return kErrBadPassword;
    }
    if (channelOf(client) == 0) {
        return kErrNoSuchClient;
    }
    // The client is known to be listed by now, so this changes its channel and adds no entry.
    addClient(client, channel);
    return kOk;
}

// Serves both the mute and the unmute slot; mute picks the name used for the record and for the
// planned failure, so each can be made to fail on its own. The whole list is read before anything
// changes, so an unterminated one mutes nobody. Repeated ids and an empty list are fine.
unsigned int SimClient::doMuteClients(uint64_t connection, const uint16_t* clients, const char* /*reserved*/,
                                      bool mute) {
    const std::string slot = mute ? "hostMuteClients" : "hostUnmuteClients";
    const std::string head = slot + "(" + std::to_string(connection) + ", ";
    if (clients == nullptr) {
        calls_.push_back(head + "null)");
        return fault(slot + ": null client list");
    }
    std::vector<ClientId> listed;
    if (!readClientList(clients, &listed)) {
        calls_.push_back(head + "[unterminated])");
        return fault("unterminated client list");
    }
    calls_.push_back(head + listText(listed) + ")");
    unsigned int code;
    if (scriptedFailure(slot, &code)) {
        return code;
    }
    for (ClientId client : listed) {
        if (mute) {
            muted_.insert(client);
        } else {
            muted_.erase(client);
        }
    }
    return kOk;
}

unsigned int SimClient::doOwnClientId(uint64_t connection, uint16_t* client) {
    calls_.push_back("hostOwnClientId(" + std::to_string(connection) + ")");
    if (client == nullptr) {
        return fault("hostOwnClientId: null out pointer");
    }
    unsigned int code;
    if (scriptedFailure("hostOwnClientId", &code)) {
        return code;
    }
    *client = ownId;
    return kOk;
}

// A variable never set answers 0 with kOk, where a missing preprocessor value would be an error.
unsigned int SimClient::doGetSelfInt(uint64_t connection, int variable, int* value) {
    calls_.push_back("hostGetSelfInt(" + std::to_string(connection) + ", " + std::to_string(variable) + ")");
    if (value == nullptr) {
        return fault("hostGetSelfInt: null out pointer");
    }
    unsigned int code;
    if (scriptedFailure("hostGetSelfInt", &code)) {
        return code;
    }
    *value = selfInt(variable);
    return kOk;
}

unsigned int SimClient::doPlayWaveFile(uint64_t connection, const char* path) {
    calls_.push_back("hostPlayWaveFile(" + std::to_string(connection) + ", " + quoted(path) + ")");
    if (path == nullptr) {
        return fault("hostPlayWaveFile: null path");
    }
    unsigned int code;
    if (scriptedFailure("hostPlayWaveFile", &code)) {
        return code;
    }
    // Nothing is played: the path is only noted for tests, and the file need not exist.
    played_.push_back(path);
    if (onPlayWaveFile) {
        onPlayWaveFile(path);
    }
    return kOk;
}

// Leaves no entry in calls_. The plugin id is only checked for null and does not affect the
// answer.
void SimClient::doPluginPath(char* path, size_t size, const char* pluginId) {
    if (path == nullptr || size == 0 || pluginId == nullptr) {
        fault("hostPluginPath: no buffer or no plugin id");
        return;
    }
    // Keeps room for the closing zero: a path of 10 characters in a buffer of 8 is cut to 7. The
    // check for size 0 above is essential, since size - 1 would wrap to a huge number.
    const size_t length = std::min(pluginPath.size(), size - 1);
    std::memcpy(path, pluginPath.data(), length);
    path[length] = '\0';
}

void SimClient::doPrintMessage(uint64_t connection, const char* message, int target) {
    if (message == nullptr) {
        fault("hostPrintMessage: null message");
        return;
    }
    chat_.push_back(ChatLine{message, false, connection, target});
}

// Shares chat_ with doPrintMessage; the flag true marks these lines, which carry the current
// connection because the caller names none.
void SimClient::doPrintMessageToCurrentTab(const char* message) {
    if (message == nullptr) {
        fault("hostPrintMessageToCurrentTab: null message");
        return;
    }
    chat_.push_back(ChatLine{message, true, currentConnection, 0});
}

// Refused without a trace unless setStatus gave the connection a nonzero status; accepted requests
// are kept in infoUpdates_, not in calls_.
unsigned int SimClient::doRequestInfoUpdate(uint64_t connection, int itemType, uint64_t itemId) {
    if (status(connection) == 0) {
        return kErrNotConnected;
    }
    // The steady clock never runs backwards, so the gaps between requests can be measured
    // reliably; the number is not a time of day.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    infoUpdates_.push_back(InfoUpdateRequest{connection, itemType, itemId, now});
    if (onInfoUpdate) {
        onInfoUpdate(infoUpdates_.back());
    }
    return kOk;
}

void SimClient::doSetPluginMenuEnabled(const char* pluginId, int menuId, int enabled) {
    if (pluginId == nullptr) {
        fault("hostSetPluginMenuEnabled: null plugin id");
        return;
    }
    // Only the latest plugin id is kept, and the enabled states are stored by menu id alone.
    menuPluginId_ = pluginId;
    menuEnabled_[menuId] = enabled;
}

// Cuts the path to the buffer as doPluginPath does, but records the call with the size offered.
void SimClient::doConfigPath(char* path, size_t size) {
    calls_.push_back("hostConfigPath(" + std::to_string(size) + ")");
    if (path == nullptr || size == 0) {
        fault("hostConfigPath: no buffer");
        return;
    }
    const size_t length = std::min(configPath.size(), size - 1);
    std::memcpy(path, configPath.data(), length);
    path[length] = '\0';
}

unsigned int SimClient::doSetSelfInt(uint64_t connection, int variable, int value) {
    calls_.push_back("hostSetSelfInt(" + std::to_string(connection) + ", " + std::to_string(variable) + ", " +
                     std::to_string(value) + ")");
    unsigned int code;
    if (scriptedFailure("hostSetSelfInt", &code)) {
        return code;
    }
    // Takes effect at once, without waiting for doFlushSelf, so selfInt and microphoneOpen see it
    // immediately.
    selfInts_[variable] = value;
    return kOk;
}

// Only counts the flush and runs the hook; no pending values are held back for it.
unsigned int SimClient::doFlushSelf(uint64_t connection) {
    calls_.push_back("hostFlushSelf(" + std::to_string(connection) + ")");
    unsigned int code;
    if (scriptedFailure("hostFlushSelf", &code)) {
        return code;
    }
    ++flushes_;
    if (onFlush) {
        onFlush();
    }
    return kOk;
}

unsigned int SimClient::doListClients(uint64_t connection, uint16_t** clients) {
    calls_.push_back("hostListClients(" + std::to_string(connection) + ")");
    if (clients == nullptr) {
        return fault("hostListClients: null out pointer");
    }
    unsigned int code;
    if (scriptedFailure("hostListClients", &code)) {
        return code;
    }
    const std::vector<ClientId> ids = this->clients();
    // One entry more than there are clients, for the closing 0: three clients take 4 entries, 8
    // bytes. With no clients the caller still gets a block, holding just the 0, and has to give it
    // back through hostFree.
    auto* list = static_cast<uint16_t*>(track(std::malloc((ids.size() + 1) * sizeof(uint16_t)), Block::Clients));
    std::copy(ids.begin(), ids.end(), list);
    list[ids.size()] = 0;
    *clients = list;
    return kOk;
}

unsigned int SimClient::doChannelOfClient(uint64_t connection, uint16_t client, uint64_t* channel) {
    calls_.push_back("hostChannelOfClient(" + std::to_string(connection) + ", " + std::to_string(client) + ")");
    if (channel == nullptr) {
        return fault("hostChannelOfClient: null out pointer");
    }
    unsigned int code;
    if (scriptedFailure("hostChannelOfClient", &code)) {
        return code;
    }
    // Channel 0 means the client is not listed; the out value is then left alone.
    ChannelId found = channelOf(client);
    if (found == 0) {
        return kErrNoSuchClient;
    }
    *channel = found;
    return kOk;
}

// The path is an array of names closed by an empty string, so {"A", "B", ""} is recorded as [A,
// B]. The out pointer is checked only after that, so that the record shows the path even when the
// pointer is null.
unsigned int SimClient::doChannelIdByPath(uint64_t connection, char** path, uint64_t* channel) {
    const std::string head = "hostChannelIdByPath(" + std::to_string(connection) + ", ";
    if (path == nullptr) {
        calls_.push_back(head + "null)");
        return fault("hostChannelIdByPath: null path");
    }
    std::vector<std::string> names;
    for (size_t i = 0;; ++i) {
        // The end is tested first, so kMaxListEntries names plus the empty string still pass. A
        // null entry is never dereferenced and counts as a missing end.
        if (path[i] != nullptr && path[i][0] == '\0') {
            break;
        }
        if (i == kMaxListEntries || path[i] == nullptr) {
            calls_.push_back(head + "[unterminated])");
            return fault("hostChannelIdByPath: channel path without its \"\" end");
        }
        names.push_back(path[i]);
    }
    std::string text = "[";
    for (size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : ", ") + names[i];
    }
    calls_.push_back(head + text + "])");
    if (channel == nullptr) {
        return fault("hostChannelIdByPath: null out pointer");
    }
    unsigned int code;
    if (scriptedFailure("hostChannelIdByPath", &code)) {
        return code;
    }
    ChannelId found = channelByPath(names);
    if (found == 0) {
        return kErrNoSuchChannel;
    }
    *channel = found;
    return kOk;
}

unsigned int SimClient::doConnectionStatus(uint64_t connection, int* status) {
    calls_.push_back("hostConnectionStatus(" + std::to_string(connection) + ")");
    if (status == nullptr) {
        return fault("hostConnectionStatus: null out pointer");
    }
    unsigned int code;
    if (scriptedFailure("hostConnectionStatus", &code)) {
        return code;
    }
    *status = this->status(connection);
    return kOk;
}

// The result has no room for an error code, so a planned failure shows up as connection 0 and its
// code is dropped.
uint64_t SimClient::doCurrentConnection() {
    calls_.push_back("hostCurrentConnection()");
    unsigned int code;
    return scriptedFailure("hostCurrentConnection", &code) ? 0 : currentConnection;
}

// A null target list is allowed and recorded as null, distinct from an empty one, recorded as [].
// The target ids appear only in the call record; the SentCommand just notes whether a list was
// given.
void SimClient::doSendCommand(uint64_t connection, const char* commandId, const char* command, int targetMode,
                              const uint16_t* targets) {
    std::string targetText = "null";
    if (targets != nullptr) {
        std::vector<ClientId> listed;
        targetText = readClientList(targets, &listed) ? listText(listed) : "[unterminated]";
    }
    calls_.push_back("hostSendCommand(" + std::to_string(connection) + ", " + bare(commandId) + ", " + quoted(command) +
                     ", " + std::to_string(targetMode) + ", " + targetText + ")");
    // listText yields only numbers, commas and brackets, so this text can only come from a list
    // without its 0.
    if (targetText == "[unterminated]") {
        fault("unterminated client list");
        return;
    }
    if (commandId == nullptr || command == nullptr) {
        fault("hostSendCommand: null text");
        return;
    }
    // The hook gets this local object, not the entry in sent_, so a hook that sends again and
    // makes sent_ grow does not disturb it.
    SentCommand sent{connection, commandId, command, targetMode, targets != nullptr};
    sent_.push_back(sent);
    if (onSend) {
        onSend(sent);
    }
}

}  // namespace sim
