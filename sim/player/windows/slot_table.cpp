/*
 * Builds the table of functions the module calls and turns a call to a served slot into a frame
 * for the client and a wait for its answer. The entries are plain functions with no object behind
 * them, so they reach the link through the static active_ pointer, and a per-thread setting picks
 * the channel. Memory given to the module is allocated here and remembered with the client's token
 * for it, so that freeMemory can name the client's own block. Slots without a function of their
 * own report a fault and return an error.
 */
#include "player/windows/slot_table.h"

#include "player/windows/pipe_link.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

using bridge::FrameReader;
using bridge::FrameWriter;

// Points to the table constructed last; destroying a table clears it, so only one should exist at
// a time.
SlotTable* SlotTable::active_ = nullptr;

namespace {

// Threads the module starts itself never set this, so their calls go out on the other channel by
// default.
thread_local bridge::Channel threadChannel = bridge::kOtherChannel;
constexpr unsigned int kErrGeneric = 1;
// The static_assert in the constructor ties this number to the size of the table.
constexpr size_t kSlotCount = 230;

// Starts a call with the kind byte and the slot number, low byte first: slot 73 gives 20 73 0. The
// caller appends the arguments in the order the client reads them.
FrameWriter slotCall(bridge::Slot slot) {
    FrameWriter frame(bridge::kSlotCall);
    frame.u16(slot);
    return frame;
}

// The answer's result; a client that is gone answers with a general error.
unsigned int resultOf(const FrameWriter& frame, std::vector<uint8_t>* answer, FrameReader** reader,
                      std::unique_ptr<FrameReader>* holder) {
    if (!SlotTable::call(frame, answer)) {
        return kErrGeneric;
    }
    // The reader keeps a reference to the answer's bytes, not a copy, so the vector has to outlive
    // it.
    holder->reset(new FrameReader(*answer));
    *reader = holder->get();
    (*reader)->kind();
    // The kind byte has just been skipped; the next four bytes are the slot's result, and anything
    // after them is left for the caller.
    return (*reader)->u32();
}

// A 0-terminated list of client ids, read as far as the client reads one.
void clientList(FrameWriter& frame, const uint16_t* list) {
    // One byte tells a null list from an empty one; nothing more follows for null.
    frame.u8(list != nullptr ? 1 : 0);
    if (list == nullptr) {
        return;
    }
    uint32_t count = 0;
    // For {5, 9, 0} the count is 2 and the zero itself is not sent. With no zero in entries 0 to
    // 70000 the loop stops at a count of 70001, which is what marks the list as unterminated.
    while (count <= bridge::kMaxListEntries && list[count] != 0) {
        ++count;
    }
    const bool terminated = count <= bridge::kMaxListEntries;
    frame.u8(terminated ? 1 : 0);
    frame.u32(count);
    frame.raw(list, count * sizeof(uint16_t));
}

// One round trip to the client: constructing it sends the frame and blocks until the answer is
// there. It must stay where it was built, because the reader refers to the bytes member and a
// moved object's reader would still point at the old one.
struct Answer {
    std::vector<uint8_t> bytes;
    std::unique_ptr<FrameReader> holder;
    FrameReader* reader = nullptr;
    unsigned int result = kErrGeneric;

    // When the client is gone resultOf leaves reader null, which is what ok() tests, and the
    // result is the general error.
    explicit Answer(const FrameWriter& frame) { result = resultOf(frame, &bytes, &reader, &holder); }
    bool ok() const { return reader != nullptr; }

    // The slot's result, with the value the answer carries stored where the module asked for
    // it when the call succeeded (the value is read either way, to keep the frame in step).
    template <typename Value>
    unsigned int storing(Value (FrameReader::*read)(), Value* out) const {
        const Value value = ok() ? (reader->*read)() : Value{};
        if (ok() && result == 0 && out != nullptr) {
            *out = value;
        }
        return result;
    }
};

unsigned int VALDRA_CDECL freeMemory(void* memory) {
    bool known = false;
    const uint64_t token = SlotTable::tokenOf(memory, &known);
    FrameWriter frame = slotCall(bridge::kSlotFreeMemory);
    frame.u64(token);
    // The client is told about unknown blocks too; a null pointer goes out as token 0.
    const Answer answer(frame);
    // Only a block from handOut is released here, and that happens whatever the client answered,
    // even if it is gone.
    if (known) {
        SlotTable::forget(memory);
    }
    return answer.result;
}

unsigned int VALDRA_CDECL logMessage(const char* message, int severity, const char* channel, uint64_t logId) {
    FrameWriter frame = slotCall(bridge::kSlotLogMessage);
    // Null and empty stay distinct: null is the single byte 0, an empty string is 1 followed by a
    // zero length.
    frame.optionalText(message);
    frame.i32(severity);
    frame.optionalText(channel);
    frame.u64(logId);
    return Answer(frame).result;
}

unsigned int VALDRA_CDECL playWaveFile(uint64_t connection, const char* path) {
    FrameWriter frame = slotCall(bridge::kSlotPlayWaveFile);
    frame.u64(connection);
    frame.optionalText(path);
    return Answer(frame).result;
}

unsigned int VALDRA_CDECL getPreProcessorConfigValue(uint64_t connection, const char* name, char** value) {
    FrameWriter frame = slotCall(bridge::kSlotGetPreProcessorConfigValue);
    frame.u64(connection);
    frame.optionalText(name);
    frame.u8(value != nullptr ? 1 : 0);
    const Answer answer(frame);
    // The flag in the answer, not the result, decides whether a token and text follow. Without it
    // *value is left untouched.
    if (answer.ok() && answer.reader->u8() != 0 && value != nullptr) {
        const uint64_t token = answer.reader->u64();
        // The copy is made one byte longer than the text for its terminator: "true" takes 5 bytes.
        const std::string text = answer.reader->text();
        *value = static_cast<char*>(SlotTable::handOut(text.c_str(), text.size() + 1, token));
    }
    return answer.result;
}

unsigned int VALDRA_CDECL setPreProcessorConfigValue(uint64_t connection, const char* name, const char* value) {
    FrameWriter frame = slotCall(bridge::kSlotSetPreProcessorConfigValue);
    frame.u64(connection);
    frame.optionalText(name);
    frame.optionalText(value);
    return Answer(frame).result;
}

unsigned int VALDRA_CDECL channelSet3DAttributes(uint64_t connection, uint16_t client, const Vector3* position) {
    FrameWriter frame = slotCall(bridge::kSlotChannelSet3DAttributes);
    frame.u64(connection);
    frame.u16(client);
    // The three coordinates follow only when this byte is 1, so the frame is 12 bytes shorter for
    // a null position.
    frame.u8(position != nullptr ? 1 : 0);
    if (position != nullptr) {
        frame.f32(position->x);
        frame.f32(position->y);
        frame.f32(position->z);
    }
    return Answer(frame).result;
}

unsigned int VALDRA_CDECL requestClientMove(uint64_t connection, uint16_t client, uint64_t channel,
                                            const char* password, const char* returnCode) {
    FrameWriter frame = slotCall(bridge::kSlotRequestClientMove);
    frame.u64(connection);
    frame.u16(client);
    frame.u64(channel);
    frame.optionalText(password);
    frame.optionalText(returnCode);
    return Answer(frame).result;
}

// Muting and unmuting carry the same arguments and differ only in the slot number.
unsigned int muteCall(bridge::Slot slot, uint64_t connection, const uint16_t* clients, const char* returnCode) {
    FrameWriter frame = slotCall(slot);
    frame.u64(connection);
    clientList(frame, clients);
    frame.optionalText(returnCode);
    return Answer(frame).result;
}

unsigned int VALDRA_CDECL requestMuteClients(uint64_t connection, const uint16_t* clients, const char* returnCode) {
    return muteCall(bridge::kSlotRequestMuteClients, connection, clients, returnCode);
}

unsigned int VALDRA_CDECL requestUnmuteClients(uint64_t connection, const uint16_t* clients, const char* returnCode) {
    return muteCall(bridge::kSlotRequestUnmuteClients, connection, clients, returnCode);
}

unsigned int VALDRA_CDECL getClientID(uint64_t connection, uint16_t* client) {
    FrameWriter frame = slotCall(bridge::kSlotGetClientId);
    frame.u64(connection);
    // The pointer itself means nothing to the client, so only whether there is one is sent.
    frame.u8(client != nullptr ? 1 : 0);
    const Answer answer(frame);
    // On a failed call *client keeps its old value.
    return answer.storing(&FrameReader::u16, client);
}

unsigned int VALDRA_CDECL getClientSelfVariableAsInt(uint64_t connection, size_t flag, int* value) {
    FrameWriter frame = slotCall(bridge::kSlotGetClientSelfVariableAsInt);
    frame.u64(connection);
    // Widened to 64 bits so that the field has the same size in the frame whatever size_t is in
    // this build.
    frame.u64(flag);
    frame.u8(value != nullptr ? 1 : 0);
    const Answer answer(frame);
    return answer.storing(&FrameReader::i32, value);
}

unsigned int VALDRA_CDECL setClientSelfVariableAsInt(uint64_t connection, size_t flag, int value) {
    FrameWriter frame = slotCall(bridge::kSlotSetClientSelfVariableAsInt);
    frame.u64(connection);
    frame.u64(flag);
    frame.i32(value);
    return Answer(frame).result;
}

unsigned int VALDRA_CDECL flushClientSelfUpdates(uint64_t connection, const char* returnCode) {
    FrameWriter frame = slotCall(bridge::kSlotFlushClientSelfUpdates);
    frame.u64(connection);
    frame.optionalText(returnCode);
    return Answer(frame).result;
}

unsigned int VALDRA_CDECL getClientList(uint64_t connection, uint16_t** clients) {
    FrameWriter frame = slotCall(bridge::kSlotGetClientList);
    frame.u64(connection);
    frame.u8(clients != nullptr ? 1 : 0);
    const Answer answer(frame);
    // As in getPreProcessorConfigValue, the flag decides whether a list follows.
    if (answer.ok() && answer.reader->u8() != 0 && clients != nullptr) {
        const uint64_t token = answer.reader->u64();
        const uint32_t count = answer.reader->u32();
        // The extra entry stays 0 and ends the list for the module: ids 5 and 9 become {5, 9, 0},
        // 6 bytes. An empty list still gives a block with just the 0.
        std::vector<uint16_t> list(count + 1, 0);
        for (uint32_t i = 0; i < count; ++i) {
            list[i] = answer.reader->u16();
        }
        *clients = static_cast<uint16_t*>(SlotTable::handOut(list.data(), list.size() * sizeof(uint16_t), token));
    }
    return answer.result;
}

unsigned int VALDRA_CDECL getChannelOfClient(uint64_t connection, uint16_t client, uint64_t* channel) {
    FrameWriter frame = slotCall(bridge::kSlotGetChannelOfClient);
    frame.u64(connection);
    frame.u16(client);
    frame.u8(channel != nullptr ? 1 : 0);
    const Answer answer(frame);
    return answer.storing(&FrameReader::u64, channel);
}

unsigned int VALDRA_CDECL getChannelIDFromChannelNames(uint64_t connection, char** names, uint64_t* channel) {
    FrameWriter frame = slotCall(bridge::kSlotGetChannelIdFromChannelNames);
    frame.u64(connection);
    frame.u8(names != nullptr ? 1 : 0);
    if (names != nullptr) {
        // The names end with an empty one, read as far as the client reads them.
        uint32_t count = 0;
        // For {"Lobby", "Room", ""} the count is 3: the closing empty name is counted and sent. A
        // null pointer also ends the list but is not counted, so the last name sent shows which of
        // the two ended it.
        while (count <= bridge::kMaxListEntries && names[count] != nullptr) {
            if (names[count++][0] == '\0') {
                break;
            }
        }
        frame.u32(count);
        for (uint32_t i = 0; i < count; ++i) {
            frame.text(names[i]);
        }
    }
    frame.u8(channel != nullptr ? 1 : 0);
    const Answer answer(frame);
    // The channel id is stored only when the result is 0.
    return answer.storing(&FrameReader::u64, channel);
}

unsigned int VALDRA_CDECL getConnectionStatus(uint64_t connection, int* status) {
    FrameWriter frame = slotCall(bridge::kSlotGetConnectionStatus);
    frame.u64(connection);
    frame.u8(status != nullptr ? 1 : 0);
    const Answer answer(frame);
    return answer.storing(&FrameReader::i32, status);
}

void VALDRA_CDECL getConfigPath(char* path, size_t size) {
    FrameWriter frame = slotCall(bridge::kSlotGetConfigPath);
    frame.u8(path != nullptr ? 1 : 0);
    frame.u64(size);
    const Answer answer(frame);
    // The slot returns nothing, so a module whose client is gone sees no error, only a buffer that
    // has not been written.
    if (!answer.ok() || path == nullptr || size == 0) {
        return;
    }
    const std::string text = answer.reader->text();
    // A text too long for the buffer is cut: with size 4, "config" becomes "con" and a terminator
    // at index 3. The check above for size 0 keeps size - 1 from wrapping around.
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(path, text.data(), length);
    path[length] = '\0';
}

uint64_t VALDRA_CDECL getCurrentServerConnectionHandlerID() {
    const Answer answer(slotCall(bridge::kSlotGetCurrentServerConnectionHandlerId));
    // The id follows the result in the answer; 0 stands in for it when there is no answer.
    return answer.ok() ? answer.reader->u64() : 0;
}

void VALDRA_CDECL sendPluginCommand(uint64_t connection, const char* pluginId, const char* command, int targetMode,
                                    const uint16_t* targets, const char* returnCode) {
    FrameWriter frame = slotCall(bridge::kSlotSendPluginCommand);
    frame.u64(connection);
    frame.optionalText(pluginId);
    frame.optionalText(command);
    frame.i32(targetMode);
    clientList(frame, targets);
    frame.optionalText(returnCode);
    // There is no result to return, but the answer must still be awaited: left in the queue, it
    // would be taken by the next call on this channel as its own.
    const Answer answer(frame);
}

// ---- the info panel, the chat and the Plugins menu

void VALDRA_CDECL getPluginPath(char* path, size_t size, const char* pluginId) {
    FrameWriter frame = slotCall(bridge::kSlotGetPluginPath);
    frame.u8(path != nullptr ? 1 : 0);
    frame.u64(size);
    frame.optionalText(pluginId);
    const Answer answer(frame);
    if (!answer.ok() || path == nullptr || size == 0) {
        return;
    }
    const std::string text = answer.reader->text();
    // Cut and terminated as in getConfigPath.
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(path, text.data(), length);
    path[length] = '\0';
}

void VALDRA_CDECL printMessage(uint64_t connection, const char* message, int target) {
    FrameWriter frame = slotCall(bridge::kSlotPrintMessage);
    frame.u64(connection);
    frame.optionalText(message);
    frame.i32(target);
    // Waits only to take the answer off the channel, as in sendPluginCommand.
    const Answer answer(frame);
}

void VALDRA_CDECL printMessageToCurrentTab(const char* message) {
    FrameWriter frame = slotCall(bridge::kSlotPrintMessageToCurrentTab);
    frame.optionalText(message);
    const Answer answer(frame);
}

unsigned int VALDRA_CDECL requestInfoUpdate(uint64_t connection, int itemType, uint64_t itemId) {
    FrameWriter frame = slotCall(bridge::kSlotRequestInfoUpdate);
    frame.u64(connection);
    frame.i32(itemType);
    frame.u64(itemId);
    return Answer(frame).result;
}

void VALDRA_CDECL setPluginMenuEnabled(const char* pluginId, int menuId, int enabled) {
    FrameWriter frame = slotCall(bridge::kSlotSetPluginMenuEnabled);
    frame.optionalText(pluginId);
    frame.i32(menuId);
    frame.i32(enabled);
    // Built for its wait alone; the answer's result is dropped because the slot returns nothing.
    const Answer answer(frame);
}

// The caller cleans the stack in the C convention: a trap may ignore whatever it was given.
template <size_t K>
unsigned int VALDRA_CDECL trap() {
    // A function gets no hint of which table entry it was called through, so each slot has its own
    // instance with the number K compiled in. The report is sent without waiting for an answer.
    SlotTable::fault("the plugin called unused interface-26 slot " + std::to_string(K));
    return kErrGeneric;
}

// Expands the index sequence 0, 1, 2, ... into the addresses of trap<0>, trap<1>, trap<2>, ..., so
// that entry K reports slot K.
template <size_t... K>
std::array<void*, sizeof...(K)> traps(std::index_sequence<K...>) {
    return {{reinterpret_cast<void*>(&trap<K>)...}};
}

}  // namespace

SlotTable::SlotTable(PipeLink& link) : link_(link) {
    static const std::array<void*, kSlotCount> unused = traps(std::make_index_sequence<kSlotCount>());
    static_assert(sizeof table_ == sizeof unused, "one trap for every slot");
    // The traps fill the whole table first and the served slots then replace theirs; the other way
    // round the copy would wipe them out. A slot not assigned below keeps its trap.
    std::memcpy(&table_, unused.data(), sizeof table_);
    table_.freeMemory = &freeMemory;
    table_.logMessage = &logMessage;
    table_.playWaveFile = &playWaveFile;
    table_.getPreProcessorConfigValue = &getPreProcessorConfigValue;
    table_.setPreProcessorConfigValue = &setPreProcessorConfigValue;
    table_.channelset3DAttributes = &channelSet3DAttributes;
    table_.requestClientMove = &requestClientMove;
    table_.requestMuteClients = &requestMuteClients;
    table_.requestUnmuteClients = &requestUnmuteClients;
    table_.getClientID = &getClientID;
    table_.getClientSelfVariableAsInt = &getClientSelfVariableAsInt;
    table_.setClientSelfVariableAsInt = &setClientSelfVariableAsInt;
    table_.flushClientSelfUpdates = &flushClientSelfUpdates;
    table_.getClientList = &getClientList;
    table_.getChannelOfClient = &getChannelOfClient;
    table_.getChannelIDFromChannelNames = &getChannelIDFromChannelNames;
    table_.getConnectionStatus = &getConnectionStatus;
    table_.getConfigPath = &getConfigPath;
    table_.getCurrentServerConnectionHandlerID = &getCurrentServerConnectionHandlerID;
    table_.sendPluginCommand = &sendPluginCommand;
    table_.getPluginPath = &getPluginPath;
    table_.printMessage = &printMessage;
    table_.printMessageToCurrentTab = &printMessageToCurrentTab;
    table_.requestInfoUpdate = &requestInfoUpdate;
    table_.setPluginMenuEnabled = &setPluginMenuEnabled;
    // Set last, when the table is complete.
    active_ = this;
}

SlotTable::~SlotTable() {
    // Cleared before the blocks go, so that a slot called afterwards gets the general error
    // instead of reaching a table that is gone.
    active_ = nullptr;
    // What the module never gave back is freed here, so it must not use such memory once the table
    // is destroyed.
    for (const auto& block : blocks_) {
        std::free(block.first);
    }
}

// Affects only the calling thread, so each thread that serves a channel has to call it itself
// before it enters the module.
void SlotTable::setThreadChannel(bridge::Channel channel) {
    threadChannel = channel;
}

bool SlotTable::call(const FrameWriter& frame, std::vector<uint8_t>* answer) {
    if (active_ == nullptr) {
        return false;
    }
    // The main and audio channels are each meant for a single thread, so their calls need no lock
    // here.
    if (threadChannel != bridge::kOtherChannel) {
        return active_->link_.call(threadChannel, frame, answer);
    }
    // Any number of the module's threads may share this channel, and an answer does not say which
    // call it belongs to. The lock is therefore held for the whole round trip, and one thread's
    // call waits for another's to finish.
    std::lock_guard<std::mutex> lock(active_->otherMutex_);
    return active_->link_.call(bridge::kOtherChannel, frame, answer);
}

void SlotTable::fault(const std::string& text) {
    if (active_ == nullptr) {
        return;
    }
    FrameWriter frame(bridge::kFault);
    frame.text(text);
    // A fault gets no answer, so this only sends and needs no turn on the other channel.
    active_->link_.send(threadChannel, frame);
}

// Copies data into a block the module may keep until it calls freeMemory; size must already
// include any terminator.
void* SlotTable::handOut(const void* data, size_t size, uint64_t token) {
    void* block = std::malloc(size);
    // Ends the process if there is no memory or no active table to record the block in.
    if (block == nullptr || active_ == nullptr) {
        std::abort();
    }
    std::memcpy(block, data, size);
    std::lock_guard<std::mutex> lock(active_->blocksMutex_);
    active_->blocks_[block] = token;
    return block;
}

// A block the bridge never handed out is named to the client by its own address, which the
// client does not know either: it answers as for any unknown block.
uint64_t SlotTable::tokenOf(void* block, bool* known) {
    *known = false;
    if (active_ != nullptr) {
        std::lock_guard<std::mutex> lock(active_->blocksMutex_);
        const auto found = active_->blocks_.find(block);
        if (found != active_->blocks_.end()) {
            *known = true;
            return found->second;
        }
    }
    return reinterpret_cast<uintptr_t>(block);
}

// Only for a block that tokenOf has just reported as known, which also means that a table is
// active.
void SlotTable::forget(void* block) {
    std::lock_guard<std::mutex> lock(active_->blocksMutex_);
    // The entry goes before the memory, both under the lock: a freed address can come back from
    // malloc on another thread, and its new entry must not be the one erased.
    active_->blocks_.erase(block);
    std::free(block);
}
