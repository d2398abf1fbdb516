#include "player/bridged_plugin.h"

#include "player/windows_path.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace sim {

using bridge::FrameReader;
using bridge::FrameWriter;

namespace {

void complain(const std::string& text) {
    std::fprintf(stderr, "valdra sim: %s\n", text.c_str());
}

const char* optionalText(FrameReader& call, std::string* holder) {
    return call.optionalText(holder) ? holder->c_str() : nullptr;
}

// A list as the bridge read it from the module: terminated where the module terminated it.
std::vector<uint16_t> clientList(FrameReader& call, bool* present) {
    *present = call.u8() != 0;
    std::vector<uint16_t> list;
    if (!*present) {
        return list;
    }
    const bool terminated = call.u8() != 0;
    const uint32_t count = std::min(call.u32(), bridge::kMaxListEntries + 1);
    for (uint32_t i = 0; i < count; ++i) {
        list.push_back(call.u16());
    }
    if (terminated) {
        list.push_back(0);
    }
    return list;
}

}  // namespace

std::unique_ptr<LoadedPlugin> BridgedPlugin::open(const Setup& setup, std::string* error) {
    std::unique_ptr<BridgedPlugin> plugin(new BridgedPlugin());
    if (!plugin->begin(setup, error)) {
        return nullptr;
    }
    return plugin;
}

BridgedPlugin::BridgedPlugin() : alive_(std::make_shared<bool>(true)) {}

BridgedPlugin::~BridgedPlugin() {
    alive_.reset();
    if (process_ && !process_->gone()) {
        BridgeProcess::Frame done;
        process_->request(bridge::kMainChannel, FrameWriter(bridge::kQuit), &done);
    }
    process_.reset();
}

bool BridgedPlugin::begin(const Setup& setup, std::string* error) {
    const std::weak_ptr<bool> alive = alive_;
    process_ = std::make_shared<BridgeProcess>(
        [this](bridge::Channel channel, const BridgeProcess::Frame& call) { serveSlot(channel, call); },
        [this, alive]() {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, alive]() {
                    if (alive.lock()) {
                        serveOnMainThread();
                    }
                },
                Qt::QueuedConnection);
        });
    std::vector<std::string> environment;
    if (!setup.wineDir.empty()) {
        // A prefix of its own for this player's share of the servers, made as a linked copy of
        // the shared one above it (tools/wine_run.sh): seconds and megabytes, not a new prefix.
        environment.push_back("VALDRA_WINE_DIR=" + setup.wineDir);
        environment.push_back("VALDRA_WINE_BASE=" +
                              QFileInfo(QString::fromStdString(setup.wineDir)).path().toStdString());
    }
    if (!process_->start({setup.wineRun, setup.bridge, WindowsPath::fromUnix(setup.module)}, environment, error)) {
        return false;
    }
    BridgeProcess::Frame done;
    if (!process_->request(bridge::kMainChannel, FrameWriter(bridge::kInfo), &done)) {
        *error = "the bridge " + setup.bridge + " ended before it told the module's name (is Wine installed?)";
        return false;
    }
    FrameReader info(done);
    info.kind();
    if (info.u8() == 0) {
        *error = info.text();
        return false;
    }
    name_ = info.text();
    version_ = info.text();
    api_ = info.i32();
    if (api_ != 26) {
        *error = "the Windows module speaks plugin interface " + std::to_string(api_) + ", the bridge 26";
        return false;
    }
    return true;
}

void BridgedPlugin::call(const FrameWriter& request) {
    BridgeProcess::Frame done;
    callFor(request, &done);
}

bool BridgedPlugin::callFor(const FrameWriter& request, BridgeProcess::Frame* done) {
    if (process_->request(bridge::kMainChannel, request, done)) {
        return true;
    }
    if (!goneTold_) {
        goneTold_ = true;
        complain("the Windows module's bridge is gone");
    }
    return false;
}

// ---- the info panel and the Plugins menu: the bridge copies what the module hands out and
// gives it back to the module there; only the texts cross.

std::optional<std::string> BridgedPlugin::infoData(ConnectionId connection, uint64_t id, int type) {
    FrameWriter request(bridge::kInfoData);
    request.u64(connection);
    request.u64(id);
    request.i32(type);
    BridgeProcess::Frame done;
    if (!callFor(request, &done)) {
        return std::nullopt;
    }
    FrameReader answer(done);
    answer.kind();
    const bool shown = answer.u8() != 0;
    const std::string text = answer.text();
    return shown && !answer.broken() ? std::optional<std::string>(text) : std::nullopt;
}

std::vector<MenuEntry> BridgedPlugin::initMenus(std::string* icon) {
    icon->clear();
    std::vector<MenuEntry> entries;
    BridgeProcess::Frame done;
    if (!callFor(FrameWriter(bridge::kInitMenus), &done)) {
        return entries;
    }
    FrameReader answer(done);
    answer.kind();
    const uint32_t count = answer.u32();
    for (uint32_t i = 0; i < count && i < kMaxMenuItems && !answer.broken(); ++i) {
        MenuEntry entry;
        entry.type = answer.i32();
        entry.id = answer.i32();
        entry.text = answer.text();
        entry.icon = answer.text();
        entries.push_back(entry);
    }
    *icon = answer.text();
    return entries;
}

void BridgedPlugin::menuItem(ConnectionId connection, int type, int id, uint64_t selected) {
    FrameWriter request(bridge::kMenuItem);
    request.u64(connection);
    request.i32(type);
    request.i32(id);
    request.u64(selected);
    call(request);
}

PanelLedger BridgedPlugin::panelLedger() {
    PanelLedger ledger;
    BridgeProcess::Frame done;
    if (!callFor(FrameWriter(bridge::kPanelLedger), &done)) {
        return ledger;
    }
    FrameReader answer(done);
    answer.kind();
    ledger.handedOut = answer.u32();
    ledger.givenBack = answer.u32();
    const uint32_t faults = answer.u32();
    for (uint32_t i = 0; i < faults && !answer.broken(); ++i) {
        ledger.faults.push_back(answer.text());
    }
    return ledger;
}

void BridgedPlugin::start(SimClient& client, const std::string& commandId) {
    client_ = &client;
    FrameWriter request(bridge::kStart);
    request.text(commandId);
    call(request);
}

void BridgedPlugin::shutdown() {
    call(FrameWriter(bridge::kShutdown));
}

void BridgedPlugin::connectStatus(ConnectionId connection, int status) {
    FrameWriter request(bridge::kConnectStatus);
    request.u64(connection);
    request.i32(status);
    request.u32(0);
    call(request);
}

void BridgedPlugin::talkStatus(ConnectionId connection, bool talking, ClientId client) {
    FrameWriter request(bridge::kTalkStatus);
    request.u64(connection);
    request.i32(talking ? 1 : 0);
    request.i32(0);
    request.u16(client);
    call(request);
}

// The current client creates no voice channel for plugins.
void BridgedPlugin::voiceChannelCreated(ConnectionId, ClientId, FMOD::Channel*) {}

// Named as the interface-26 host on Linux names the sender.
void BridgedPlugin::command(ConnectionId connection, const std::string& pluginName, const std::string& text,
                            ClientId invoker) {
    FrameWriter request(bridge::kCommand);
    request.u64(connection);
    request.text(pluginName);
    request.text(text);
    request.u16(invoker);
    request.text("client " + std::to_string(invoker));
    request.text("uid" + std::to_string(invoker) + "=");
    call(request);
}

LoadedPlugin::VoiceCallbacks BridgedPlugin::voiceCallbacks() {
    return VoiceCallbacks{
        [this](uint64_t connection, uint16_t client, short* samples, int frames, int channels) {
            voice(connection, client, samples, frames, channels);
        },
        [this](uint64_t connection, short* samples, int frames, int channels, const unsigned int* speakers,
               unsigned int* fill) { mix(connection, samples, frames, channels, speakers, fill); }};
}

bool BridgedPlugin::writeRecord(const std::string& text) {
    FrameWriter request(bridge::kRecord);
    request.text(text);
    call(request);
    return true;
}

void BridgedPlugin::voice(uint64_t connection, uint16_t client, short* samples, int frames, int channels) {
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    FrameWriter request(bridge::kVoice);
    request.u64(connection);
    request.u16(client);
    request.i32(frames);
    request.i32(channels);
    request.samples(samples, count);
    BridgeProcess::Frame done;
    if (!process_->request(bridge::kAudioChannel, request, &done)) {
        return;
    }
    FrameReader answer(done);
    answer.kind();
    const std::vector<short> edited = answer.samples();
    std::copy_n(edited.begin(), std::min(edited.size(), count), samples);
}

void BridgedPlugin::mix(uint64_t connection, short* samples, int frames, int channels, const unsigned int* speakers,
                        unsigned int* fill) {
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    FrameWriter request(bridge::kMix);
    request.u64(connection);
    request.i32(frames);
    request.i32(channels);
    for (int i = 0; i < channels; ++i) {
        request.u32(speakers[i]);
    }
    request.u32(*fill);
    request.samples(samples, count);
    BridgeProcess::Frame done;
    if (!process_->request(bridge::kAudioChannel, request, &done)) {
        return;
    }
    FrameReader answer(done);
    answer.kind();
    *fill = answer.u32();
    const std::vector<short> edited = answer.samples();
    std::copy_n(edited.begin(), std::min(edited.size(), count), samples);
}

// The module called slots on its own: served here, then the client looks at what it did.
void BridgedPlugin::serveOnMainThread() {
    if (process_ && process_->serveWaiting() && activity_) {
        activity_();
    }
}

void BridgedPlugin::serveSlot(bridge::Channel channel, const BridgeProcess::Frame& bytes) {
    FrameReader call(bytes);
    if (call.kind() == bridge::kFault) {
        // As the client's table does for a slot it does not serve.
        complain(call.text() + " (Windows module)");
        std::abort();
    }
    FrameWriter answer(bridge::kSlotReturn);
    if (client_ == nullptr) {
        answer.u32(1);
    } else {
        answerSlot(call, answer);
    }
    process_->send(channel, answer);
}

void BridgedPlugin::answerSlot(FrameReader& call, FrameWriter& answer) {
    const api26::HostTable& table = client_->functions26();
    const uint16_t slot = call.u16();
    std::string first;
    std::string second;
    switch (slot) {
        case bridge::kSlotFreeMemory:
            answer.u32(table.freeMemory(reinterpret_cast<void*>(static_cast<uintptr_t>(call.u64()))));
            return;
        case bridge::kSlotLogMessage: {
            const char* message = optionalText(call, &first);
            const int severity = call.i32();
            const char* channel = optionalText(call, &second);
            answer.u32(table.logMessage(message, severity, channel, call.u64()));
            return;
        }
        case bridge::kSlotPlayWaveFile: {
            const uint64_t connection = call.u64();
            const bool present = call.optionalText(&first);
            const std::string unix = WindowsPath::toUnix(first);
            answer.u32(table.playWaveFile(connection, present ? unix.c_str() : nullptr));
            return;
        }
        case bridge::kSlotSetPreProcessorConfigValue: {
            const uint64_t connection = call.u64();
            const char* name = optionalText(call, &first);
            answer.u32(table.setPreProcessorConfigValue(connection, name, optionalText(call, &second)));
            return;
        }
        case bridge::kSlotChannelSet3DAttributes: {
            const uint64_t connection = call.u64();
            const uint16_t client = call.u16();
            Vector3 position{0, 0, 0};
            const bool present = call.u8() != 0;
            if (present) {
                position.x = call.f32();
                position.y = call.f32();
                position.z = call.f32();
            }
            answer.u32(table.channelset3DAttributes(connection, client, present ? &position : nullptr));
            return;
        }
        case bridge::kSlotRequestClientMove: {
            const uint64_t connection = call.u64();
            const uint16_t client = call.u16();
            const uint64_t channel = call.u64();
            const char* password = optionalText(call, &first);
            answer.u32(table.requestClientMove(connection, client, channel, password, optionalText(call, &second)));
            return;
        }
        case bridge::kSlotSetClientSelfVariableAsInt: {
            const uint64_t connection = call.u64();
            const size_t flag = static_cast<size_t>(call.u64());
            answer.u32(table.setClientSelfVariableAsInt(connection, flag, call.i32()));
            return;
        }
        case bridge::kSlotFlushClientSelfUpdates: {
            const uint64_t connection = call.u64();
            answer.u32(table.flushClientSelfUpdates(connection, optionalText(call, &first)));
            return;
        }
        case bridge::kSlotGetConfigPath: {
            const bool present = call.u8() != 0;
            const size_t size = static_cast<size_t>(call.u64());
            std::vector<char> path(present ? std::max<size_t>(size, 1) : 1, '\0');
            table.getConfigPath(present ? path.data() : nullptr, size);
            answer.u32(0);
            answer.text(WindowsPath::fromUnix(path.data()));
            return;
        }
        case bridge::kSlotGetCurrentServerConnectionHandlerId:
            answer.u32(0);
            answer.u64(table.getCurrentServerConnectionHandlerID());
            return;
        case bridge::kSlotGetPluginPath:
        case bridge::kSlotPrintMessage:
        case bridge::kSlotPrintMessageToCurrentTab:
        case bridge::kSlotRequestInfoUpdate:
        case bridge::kSlotSetPluginMenuEnabled:
            answerPanelSlot(slot, call, answer);
            return;
        default:
            answerListSlot(slot, call, answer);
            return;
    }
}

// The slots of the info panel, the chat and the Plugins menu.
void BridgedPlugin::answerPanelSlot(uint16_t slot, FrameReader& call, FrameWriter& answer) {
    const api26::HostTable& table = client_->functions26();
    std::string first;
    switch (slot) {
        case bridge::kSlotGetPluginPath: {
            const bool present = call.u8() != 0;
            const size_t size = static_cast<size_t>(call.u64());
            const char* pluginId = optionalText(call, &first);
            std::vector<char> path(present ? std::max<size_t>(size, 1) : 1, '\0');
            table.getPluginPath(present ? path.data() : nullptr, size, pluginId);
            answer.u32(0);
            answer.text(WindowsPath::fromUnix(path.data()));
            return;
        }
        case bridge::kSlotPrintMessage: {
            const uint64_t connection = call.u64();
            const char* message = optionalText(call, &first);
            table.printMessage(connection, message, call.i32());
            answer.u32(0);
            return;
        }
        case bridge::kSlotPrintMessageToCurrentTab:
            table.printMessageToCurrentTab(optionalText(call, &first));
            answer.u32(0);
            return;
        case bridge::kSlotRequestInfoUpdate: {
            const uint64_t connection = call.u64();
            const int type = call.i32();
            answer.u32(table.requestInfoUpdate(connection, type, call.u64()));
            return;
        }
        case bridge::kSlotSetPluginMenuEnabled: {
            const char* pluginId = optionalText(call, &first);
            const int menuId = call.i32();
            table.setPluginMenuEnabled(pluginId, menuId, call.i32());
            answer.u32(0);
            return;
        }
        default:
            answer.u32(1);
            return;
    }
}

// The slots that take a list of clients or names.
void BridgedPlugin::answerListSlot(uint16_t slot, FrameReader& call, FrameWriter& answer) {
    const api26::HostTable& table = client_->functions26();
    std::string first;
    std::string second;
    switch (slot) {
        case bridge::kSlotRequestMuteClients:
        case bridge::kSlotRequestUnmuteClients: {
            const uint64_t connection = call.u64();
            bool present = false;
            const std::vector<uint16_t> clients = clientList(call, &present);
            const char* returnCode = optionalText(call, &first);
            const auto slotFunction =
                slot == bridge::kSlotRequestMuteClients ? table.requestMuteClients : table.requestUnmuteClients;
            answer.u32(slotFunction(connection, present ? clients.data() : nullptr, returnCode));
            return;
        }
        case bridge::kSlotSendPluginCommand: {
            const uint64_t connection = call.u64();
            const char* pluginId = optionalText(call, &first);
            const char* command = optionalText(call, &second);
            const int targetMode = call.i32();
            bool present = false;
            const std::vector<uint16_t> targets = clientList(call, &present);
            std::string returnCode;
            const char* code = optionalText(call, &returnCode);
            table.sendPluginCommand(connection, pluginId, command, targetMode, present ? targets.data() : nullptr,
                                    code);
            answer.u32(0);
            return;
        }
        case bridge::kSlotGetChannelIdFromChannelNames: {
            const uint64_t connection = call.u64();
            // As far as the bridge read them: up to the empty name, or to a null one.
            std::vector<std::string> names;
            const bool present = call.u8() != 0;
            if (present) {
                const uint32_t count = std::min(call.u32(), bridge::kMaxListEntries + 1);
                for (uint32_t i = 0; i < count && !call.broken(); ++i) {
                    names.push_back(call.text());
                }
            }
            std::vector<char*> pointers;
            for (std::string& name : names) {
                pointers.push_back(&name[0]);
            }
            pointers.push_back(nullptr);
            const bool wantsChannel = call.u8() != 0;
            uint64_t channel = 0;
            answer.u32(table.getChannelIDFromChannelNames(connection, present ? pointers.data() : nullptr,
                                                          wantsChannel ? &channel : nullptr));
            answer.u64(channel);
            return;
        }
        default:
            answerOutSlot(slot, call, answer);
            return;
    }
}

// The slots that answer through an out pointer.
void BridgedPlugin::answerOutSlot(uint16_t slot, FrameReader& call, FrameWriter& answer) {
    const api26::HostTable& table = client_->functions26();
    std::string first;
    const uint64_t connection = call.u64();
    switch (slot) {
        case bridge::kSlotGetPreProcessorConfigValue: {
            const char* name = optionalText(call, &first);
            const bool wantsValue = call.u8() != 0;
            char* value = nullptr;
            answer.u32(table.getPreProcessorConfigValue(connection, name, wantsValue ? &value : nullptr));
            answer.u8(value != nullptr ? 1 : 0);
            if (value != nullptr) {
                answer.u64(reinterpret_cast<uintptr_t>(value));
                answer.text(value);
            }
            return;
        }
        case bridge::kSlotGetClientId: {
            uint16_t client = 0;
            answer.u32(table.getClientID(connection, call.u8() != 0 ? &client : nullptr));
            answer.u16(client);
            return;
        }
        case bridge::kSlotGetClientSelfVariableAsInt: {
            const size_t flag = static_cast<size_t>(call.u64());
            int value = 0;
            answer.u32(table.getClientSelfVariableAsInt(connection, flag, call.u8() != 0 ? &value : nullptr));
            answer.i32(value);
            return;
        }
        case bridge::kSlotGetClientList: {
            uint16_t* clients = nullptr;
            answer.u32(table.getClientList(connection, call.u8() != 0 ? &clients : nullptr));
            answer.u8(clients != nullptr ? 1 : 0);
            if (clients != nullptr) {
                uint32_t count = 0;
                while (clients[count] != 0) {
                    ++count;
                }
                answer.u64(reinterpret_cast<uintptr_t>(clients));
                answer.u32(count);
                answer.raw(clients, count * sizeof(uint16_t));
            }
            return;
        }
        case bridge::kSlotGetChannelOfClient: {
            const uint16_t client = call.u16();
            uint64_t channel = 0;
            answer.u32(table.getChannelOfClient(connection, client, call.u8() != 0 ? &channel : nullptr));
            answer.u64(channel);
            return;
        }
        case bridge::kSlotGetConnectionStatus: {
            int status = 0;
            answer.u32(table.getConnectionStatus(connection, call.u8() != 0 ? &status : nullptr));
            answer.i32(status);
            return;
        }
        default:
            answer.u32(1);
            complain("the Windows module's bridge asked for slot " + std::to_string(slot) +
                     ", which it does not serve");
            return;
    }
}

}  // namespace sim
