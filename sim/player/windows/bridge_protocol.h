#pragma once
// What the simulated voice client (Linux) and the bridge that holds the Windows module (under
// Wine) say to each other over the bridge's standard input and output. Every frame is
//   u32 length | u8 channel | payload (length bytes, little-endian fields)
// and every request is answered on its own channel before the next request there. The main
// channel carries the entry points called on the client's main thread, the audio channel the
// voice callbacks, so that voice never waits behind an entry point. While one side waits for an
// answer, the other may call the table's slots (nested), answered before the final return.
// Both builds include this header: fixed-width fields only, no pointers.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bridge {

enum Channel : uint8_t {
    kMainChannel = 0,
    kAudioChannel = 1,
    kOtherChannel = 2,  // slots the module calls from a thread of its own
    kChannelCount = 3,
};

enum Kind : uint8_t {
    // The client asks; the bridge answers kDone.
    kInfo = 1,   // -> name, version, api
    kStart = 2,  // commandId -> init's result
    kShutdown = 3,
    kConnectStatus = 4,  // u64 connection, i32 status, u32 error
    kTalkStatus = 5,     // u64 connection, i32 status, i32 whisper, u16 client
    kCommand = 6,        // u64 connection, str plugin, str text, u16 invoker, str name, str uid
    kRecord = 7,         // str text: the game wrote it onto the clipboard
    kVoice = 8,          // u64 connection, u16 client, i32 frames, i32 channels, samples -> samples
    kMix = 9,  // u64 connection, i32 frames, i32 channels, u32 speakers..., u32 fill, samples -> fill, samples
    kQuit = 10,
    kDone = 11,
    // The client's info panel and Plugins menu (the bridge copies and frees what the module
    // hands out, as the client does):
    kInfoData = 12,     // u64 connection, u64 id, i32 type -> u8 shown, str text
    kInitMenus = 13,    // -> u32 count, (i32 type, i32 id, str text, str icon)..., str menu icon
    kMenuItem = 14,     // u64 connection, i32 type, i32 id, u64 selected
    kPanelLedger = 15,  // -> u32 handed out, u32 given back, u32 faults, str fault...
    // The module calls a slot; the client answers kSlotReturn.
    kSlotCall = 20,  // u16 slot, its arguments
    kSlotReturn = 21,
    kFault = 22,  // str text: the module called a slot the client does not serve; no answer
};

// The most entries either side reads from a client list, as the client itself does: a list
// that has not ended by then is passed on unterminated.
constexpr uint32_t kMaxListEntries = 70000;
constexpr uint32_t kMaxFrameBytes = 64u << 20;

class FrameWriter {
public:
    explicit FrameWriter(Kind kind) { u8(kind); }

    void u8(uint8_t value) { bytes_.push_back(value); }
    void u16(uint16_t value) { raw(&value, sizeof value); }
    void u32(uint32_t value) { raw(&value, sizeof value); }
    void i32(int32_t value) { raw(&value, sizeof value); }
    void u64(uint64_t value) { raw(&value, sizeof value); }
    void f32(float value) { raw(&value, sizeof value); }
    void text(const std::string& value) {
        u32(static_cast<uint32_t>(value.size()));
        raw(value.data(), value.size());
    }
    // A C string that may be null.
    void optionalText(const char* value) {
        u8(value != nullptr ? 1 : 0);
        if (value != nullptr) {
            text(value);
        }
    }
    void samples(const short* values, size_t count) {
        u32(static_cast<uint32_t>(count));
        raw(values, count * sizeof(short));
    }
    void raw(const void* data, size_t size) {
        const auto* begin = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), begin, begin + size);
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Reads a payload front to back; a read past its end yields zeros and marks it broken.
class FrameReader {
public:
    explicit FrameReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    Kind kind() { return static_cast<Kind>(u8()); }
    uint8_t u8() { return number<uint8_t>(); }
    uint16_t u16() { return number<uint16_t>(); }
    uint32_t u32() { return number<uint32_t>(); }
    int32_t i32() { return number<int32_t>(); }
    uint64_t u64() { return number<uint64_t>(); }
    float f32() { return number<float>(); }
    std::string text() {
        const uint32_t size = u32();
        if (!take(size)) {
            return std::string();
        }
        return std::string(reinterpret_cast<const char*>(&bytes_[offset_ - size]), size);
    }
    bool optionalText(std::string* value) {
        if (u8() == 0) {
            return false;
        }
        *value = text();
        return true;
    }
    std::vector<short> samples() {
        const uint32_t count = u32();
        std::vector<short> values(count);
        if (!take(static_cast<size_t>(count) * sizeof(short))) {
            return std::vector<short>();
        }
        std::memcpy(values.data(), &bytes_[offset_ - count * sizeof(short)], count * sizeof(short));
        return values;
    }
    bool broken() const { return broken_; }

private:
    template <typename T>
    T number() {
        T value{};
        if (take(sizeof value)) {
            std::memcpy(&value, &bytes_[offset_ - sizeof value], sizeof value);
        }
        return value;
    }
    bool take(size_t size) {
        if (broken_ || bytes_.size() - offset_ < size) {
            broken_ = true;
            return false;
        }
        offset_ += size;
        return true;
    }

    const std::vector<uint8_t>& bytes_;
    size_t offset_ = 0;
    bool broken_ = false;
};

// The slots the client serves, by their place in the table of interface 26.
enum Slot : uint16_t {
    kSlotFreeMemory = 5,
    kSlotLogMessage = 6,
    kSlotPlayWaveFile = 28,
    kSlotGetPreProcessorConfigValue = 34,
    kSlotSetPreProcessorConfigValue = 35,
    kSlotChannelSet3DAttributes = 45,
    kSlotRequestClientMove = 48,
    kSlotRequestMuteClients = 64,
    kSlotRequestUnmuteClients = 65,
    kSlotGetClientId = 73,
    kSlotGetClientSelfVariableAsInt = 74,
    kSlotSetClientSelfVariableAsInt = 76,
    kSlotFlushClientSelfUpdates = 78,
    kSlotGetClientList = 82,
    kSlotGetChannelOfClient = 83,
    kSlotGetChannelIdFromChannelNames = 87,
    kSlotGetConnectionStatus = 101,
    kSlotGetConfigPath = 181,
    kSlotGetPluginPath = 182,
    kSlotGetCurrentServerConnectionHandlerId = 183,
    kSlotPrintMessage = 184,
    kSlotPrintMessageToCurrentTab = 185,
    kSlotSendPluginCommand = 187,
    kSlotRequestInfoUpdate = 192,
    kSlotSetPluginMenuEnabled = 197,
};

}  // namespace bridge
