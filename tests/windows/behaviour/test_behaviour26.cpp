// The Windows module of interface 26, driven as the voice client drives it: loaded with
// LoadLibraryW from its path, its fifteen entry points resolved by their plain names, the
// simulated client's table handed over by value, a real message loop on the thread that
// called ts3plugin_init, records put on the real clipboard, the real timers, events from other
// threads and the voice callbacks on an audio thread of their own. Runs under Wine, each run
// inside a window station of its own (own_window_station.h), so that runs beside it keep
// their clipboards apart.

#include "api26/plugin_exports.h"
#include "player/client/plugin_library26.h"
#include "player/client/sim_client.h"
#include "player/windows/message_pump.h"
#include "player/windows/own_window_station.h"
#include "win32_text.h"

#include <shellapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

static_assert(sizeof(void*) != 8 || sizeof(api26::HostTable) == 1840, "the table of win64 has 1840 bytes");
static_assert(sizeof(void*) != 4 || sizeof(api26::HostTable) == 920, "the table of win32 has 920 bytes");
static_assert(sizeof(api26::HostTable) == 230 * sizeof(void*), "230 slots");

namespace {

const char kPluginId[] = "valdra-plugin-id";
const char kFirstRecord[] = "[brix_ts3](0;0;0;0){45;32;1;0}[/brix_ts3]";
const char kTransmit5[] = "5:KX::position{2500;0;0;0}|KX::startTransmit{32,10000}";
const char kStopTransmit5[] = "5:KX::position{2500;0;0;0}|KX::stopTransmit{}";
const char kWriterFlag[] = "--valdra-clipboard-writer";
const DWORD kGenerousMs = 20000;

// ---- text and paths

using win32_text::utf8;
using win32_text::wide;

// A Unix path of the build, as Wine shows it: /x/y is Z:\x\y.
std::wstring windowsPath(std::string path) {
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return wide(path);
}

std::string readWholeFile(const std::wstring& path, bool* found = nullptr) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (found != nullptr) {
        *found = file != INVALID_HANDLE_VALUE;
    }
    if (file == INVALID_HANDLE_VALUE) {
        return std::string();
    }
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return bytes;
}

bool writeWholeFile(const std::wstring& path, const std::string& bytes) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

std::string committedSound(const char* name) {
    bool found = false;
    const std::string bytes = readWholeFile(windowsPath(std::string(VALDRA_RESOURCES_PATH) + "/" + name), &found);
    EXPECT_TRUE(found) << "the committed sound " << name;
    return bytes;
}

void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

// This run's own scratch folder under the temporary folder, removed at the end.
const std::wstring& scratchFolder() {
    static const std::wstring folder = [] {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        std::wstring path = std::wstring(temp) + L"valdra-behaviour26-" + std::to_wstring(GetCurrentProcessId()) +
                            L"-" + std::to_wstring(GetTickCount64());
        CreateDirectoryW(path.c_str(), nullptr);
        return path;
    }();
    return folder;
}

// A fresh folder in the scratch folder, with a trailing backslash as the client hands it.
std::wstring freshFolder(const std::wstring& name) {
    static int counter = 0;
    const std::wstring parent = scratchFolder() + L"\\" + std::to_wstring(++counter);
    CreateDirectoryW(parent.c_str(), nullptr);
    const std::wstring folder = parent + L"\\" + name;
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

// ---- the message loop of the main thread

void pumpOnce(DWORD waitMs) {
    message_pump::serve(waitMs);
}

bool pumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = kGenerousMs) {
    return message_pump::until(condition, timeoutMs);
}

void pumpFor(DWORD milliseconds) {
    message_pump::serveFor(milliseconds);
}

double secondsSince(ULONGLONG start) {
    return (GetTickCount64() - start) / 1000.0;
}

// ---- the clipboard

bool openClipboardPatiently() {
    for (int attempt = 0; attempt < 2000; ++attempt) {
        if (OpenClipboard(nullptr)) {
            return true;
        }
        Sleep(5);
    }
    return false;
}

// Writes the text; with holdMs, opens the clipboard again at once and holds it that long, as
// a slow writer does, and sets the held event (when given) as soon as it holds it.
bool putOnClipboard(const std::wstring& text, DWORD holdMs = 0, HANDLE held = nullptr) {
    if (!openClipboardPatiently()) {
        return false;
    }
    bool ok = EmptyClipboard() != FALSE;
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), text.c_str(), bytes);
        GlobalUnlock(block);
        if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) {
            GlobalFree(block);
            ok = false;
        }
    } else {
        ok = false;
    }
    CloseClipboard();
    if (holdMs > 0 && openClipboardPatiently()) {
        // Another program holding the clipboard while the module is told of the change.
        if (held != nullptr) {
            SetEvent(held);
        }
        Sleep(holdMs);
        CloseClipboard();
    }
    return ok;
}

bool putOnClipboard(const std::string& text, DWORD holdMs = 0, HANDLE held = nullptr) {
    return putOnClipboard(wide(text), holdMs, held);
}

// An event another process can open by the name it is given.
std::wstring heldEventName() {
    static int counter = 0;
    return L"Local\\valdra-clipboard-held-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter);
}

bool emptyClipboard() {
    if (!openClipboardPatiently()) {
        return false;
    }
    const bool ok = EmptyClipboard() != FALSE;
    CloseClipboard();
    return ok;
}

std::wstring ownProgram() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    return path;
}

// Writes the text from a thread of its own, which then holds the clipboard holdMs, as a slow
// writer does; the module is told of the change only once the writer holds it, so that its
// first read finds it held. Serves the loop until the writer is done and the condition holds,
// or the time is up: whether it held then; *written is whether the write itself went through.
bool writeFromAThreadThatHoldsTheClipboard(const std::string& text, DWORD holdMs,
                                           const std::function<bool()>& condition, bool* written,
                                           DWORD timeoutMs = kGenerousMs) {
    *written = false;
    const HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (held == nullptr) {
        return false;
    }
    std::atomic<bool> done{false};
    std::atomic<bool> ok{false};
    std::thread writer([&] {
        ok = putOnClipboard(text, holdMs, held);
        done = true;
    });
    WaitForSingleObject(held, 60000);
    const bool met = pumpUntil([&] { return done && condition(); }, timeoutMs);
    writer.join();
    CloseHandle(held);
    *written = ok;
    return met;
}

// Runs this program again as a writer of the clipboard (in the same window station), which
// writes the text, holds the clipboard a moment and ends; returns its exit code, -1 when it
// could not be started. The module is told of the change only once the writer holds the
// clipboard again, so that it finds it held.
int writeFromAnotherProcess(const std::string& text, DWORD holdMs) {
    const std::wstring eventName = heldEventName();
    const HANDLE held = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    std::wstring commandLine = L"\"" + ownProgram() + L"\" " + wide(kWriterFlag) + L" " + std::to_wstring(holdMs) +
                               L" \"" + wide(text) + L"\" \"" + eventName + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (held == nullptr || !CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                           &startup, &process)) {
        if (held != nullptr) {
            CloseHandle(held);
        }
        return -1;
    }
    const HANDLE waited[] = {held, process.hProcess};
    WaitForMultipleObjects(2, waited, FALSE, 60000);
    CloseHandle(held);
    // The module reads the clipboard while this thread waits: serve its messages meanwhile.
    pumpUntil([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 60000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// ---- the module, through its entry points only

std::wstring modulePath() {
    return windowsPath(VALDRA_MODULE_PATH);
}

// A buffer with guard samples on both sides, to see that nothing beyond the frames is touched.
struct GuardedBuffer {
    static constexpr short kGuard = 0x5a5a;
    static constexpr int kGuardSamples = 64;

    GuardedBuffer(int frames, int channels, bool silent = false)
        : samples(static_cast<size_t>(frames) * channels + 2 * kGuardSamples, kGuard) {
        for (int i = 0; i < frames * channels; ++i) {
            data()[i] =
                silent
                    ? 0
                    : static_cast<short>(8000.0 * std::cos(2 * 3.14159265358979 * 1000.0 * (i / channels) / 48000.0));
        }
    }
    short* data() { return samples.data() + kGuardSamples; }
    bool guardsIntact(int frames, int channels) const {
        const size_t end = kGuardSamples + static_cast<size_t>(frames) * channels;
        for (size_t i = 0; i < samples.size(); ++i) {
            if ((i < static_cast<size_t>(kGuardSamples) || i >= end) && samples[i] != kGuard) {
                return false;
            }
        }
        return true;
    }
    std::vector<short> samples;
};

using Calls = std::vector<std::string>;

// One simulated client with the lobby and the game's channel, the module loaded fresh for
// every test and unloaded after it.
class Behaviour26 : public ::testing::Test {
protected:
    void SetUp() override {
        mainThread = GetCurrentThreadId();
        ASSERT_TRUE(emptyClipboard()) << "the clipboard of this window station";
        configFolder = freshFolder(L"config");
        client.configPath = utf8(configFolder);
        client.setStatus(1, 4);
        lobby = client.addChannel({"Lobby"});
        game = client.addChannel({"PvP_VYN", "RT"}, "7086");
        client.addClient(1, lobby);
        client.addClient(5, lobby);
        client.setPreprocessor("vad", "false");
        load();
    }

    void TearDown() override {
        if (started) {
            module->shutdown();
            started = false;
        }
        pumpOnce(0);
        module.reset();
    }

    // The module loaded from its path as the client loads it.
    void load() {
        module = std::make_unique<sim::PluginLibrary26>(utf8(modulePath()));
        ASSERT_TRUE(module->loaded()) << module->error();
    }

    // The client's start of a plugin, on this thread, which becomes the module's main thread.
    void start(const api26::HostTable& table) {
        module->setFunctionPointers(table);
        ASSERT_EQ(module->init(), 0);
        started = true;
        module->registerPluginID(kPluginId);
    }
    void start() { start(client.functions26()); }

    void stop() {
        module->shutdown();
        started = false;
    }

    // The first record, on the clipboard: the move into the game's channel and the broadcast.
    void startSession(const std::string& text = kFirstRecord) {
        ASSERT_TRUE(putOnClipboard(text));
        ASSERT_TRUE(pumpUntil([&] { return client.channelOf(1) == game && !client.sent().empty(); }))
            << "no session: channel " << client.channelOf(1) << ", " << client.sent().size() << " sent";
        ASSERT_EQ(client.sent().size(), 1u);
        EXPECT_EQ(client.sent()[0].commandId, kPluginId);
        EXPECT_EQ(client.sent()[0].text, "1:KX::stopTalk{}");
    }

    // The session ends, back in the lobby, at the idle timeout after the last record, written
    // at lastWritten (the real timer: ten seconds of real time).
    void expectSessionEndsAtTheIdleTimeout(ULONGLONG lastWritten) {
        ASSERT_TRUE(pumpUntil([&] { return client.channelOf(1) == lobby; }, 40000)) << "the session never ended";
        const double elapsed = secondsSince(lastWritten);
        EXPECT_GE(elapsed, 9.5) << "ended early: the last record was written " << elapsed << " s before";
        EXPECT_LE(elapsed, 30.0);
    }

    void peerCommand(const char* text, uint16_t invoker) {
        module->onPluginCommandEvent(1, "valdra_radio", text, invoker, "peer", "uid-peer");
    }

    // Game data with the long-range radio on 32; peer 5 in the channel, 2500 units away,
    // transmits on 32; peer 6 stands by, silent.
    void hearPeer5() {
        startSession();
        client.addClient(5, game);
        client.addClient(6, game);
        peerCommand(kTransmit5, 5);
        peerCommand("6:KX::position{3;0;0;0}", 6);
        ASSERT_TRUE(pumpUntil([&] { return !client.muted(5); }));
    }

    DWORD mainThread = 0;
    std::wstring configFolder;
    sim::SimClient client;
    ChannelId lobby = 0;
    ChannelId game = 0;
    std::unique_ptr<sim::PluginLibrary26> module;
    bool started = false;
};

// ---- the entry points and the table

TEST_F(Behaviour26, ExportsTheFifteenEntryPointsByTheirPlainNames) {
    EXPECT_TRUE(own_window_station::inside(L"ValdraBehaviour26")) << "a clipboard of this run's own";
    EXPECT_EQ(module->apiVersion(), 26);
    ASSERT_NE(module->name(), nullptr);
    EXPECT_STRNE(module->name(), "");
    ASSERT_NE(module->version(), nullptr);
    EXPECT_STRNE(module->version(), "");
    EXPECT_NE(module->author(), nullptr);
    EXPECT_NE(module->description(), nullptr);
    const std::wstring file = modulePath();
    EXPECT_NE(file.find(L"valdra_radio_" VALDRA_WINDOWS_PLATFORM_NAME L".dll"), std::wstring::npos) << utf8(file);
}

void unexpectedSlotCalled(size_t slot) {
    std::fprintf(stderr, "the module called slot %u, which host_table.h does not name\n", static_cast<unsigned>(slot));
    std::fflush(stderr);
    std::abort();
}

template <size_t K>
void VALDRA_CDECL unexpectedSlot() {
    unexpectedSlotCalled(K);
}

template <size_t... K>
std::vector<void*> unexpectedSlots(std::index_sequence<K...>) {
    return {reinterpret_cast<void*>(&unexpectedSlot<K>)...};
}

// A table made slot by slot from the client's numbers, not from host_table.h's fields: the
// calls arrive where the client puts its functions.
TEST_F(Behaviour26, TheSlotsItCallsAreWhereTheClientPutsThem) {
    const api26::HostTable& named = client.functions26();
    std::vector<void*> slots = unexpectedSlots(std::make_index_sequence<230>());
    slots[5] = reinterpret_cast<void*>(named.freeMemory);
    slots[6] = reinterpret_cast<void*>(named.logMessage);
    slots[28] = reinterpret_cast<void*>(named.playWaveFile);
    slots[34] = reinterpret_cast<void*>(named.getPreProcessorConfigValue);
    slots[35] = reinterpret_cast<void*>(named.setPreProcessorConfigValue);
    slots[45] = reinterpret_cast<void*>(named.channelset3DAttributes);
    slots[48] = reinterpret_cast<void*>(named.requestClientMove);
    slots[64] = reinterpret_cast<void*>(named.requestMuteClients);
    slots[65] = reinterpret_cast<void*>(named.requestUnmuteClients);
    slots[73] = reinterpret_cast<void*>(named.getClientID);
    slots[74] = reinterpret_cast<void*>(named.getClientSelfVariableAsInt);
    slots[76] = reinterpret_cast<void*>(named.setClientSelfVariableAsInt);
    slots[78] = reinterpret_cast<void*>(named.flushClientSelfUpdates);
    slots[82] = reinterpret_cast<void*>(named.getClientList);
    slots[83] = reinterpret_cast<void*>(named.getChannelOfClient);
    slots[87] = reinterpret_cast<void*>(named.getChannelIDFromChannelNames);
    slots[101] = reinterpret_cast<void*>(named.getConnectionStatus);
    slots[181] = reinterpret_cast<void*>(named.getConfigPath);
    slots[183] = reinterpret_cast<void*>(named.getCurrentServerConnectionHandlerID);
    slots[187] = reinterpret_cast<void*>(named.sendPluginCommand);
    // The info panel, the chat and the Plugins menu.
    slots[182] = reinterpret_cast<void*>(named.getPluginPath);
    slots[184] = reinterpret_cast<void*>(named.printMessage);
    slots[185] = reinterpret_cast<void*>(named.printMessageToCurrentTab);
    slots[192] = reinterpret_cast<void*>(named.requestInfoUpdate);
    slots[197] = reinterpret_cast<void*>(named.setPluginMenuEnabled);
    api26::HostTable table;
    ASSERT_EQ(slots.size() * sizeof(void*), sizeof table);
    std::memcpy(&table, slots.data(), sizeof table);

    // A folder that cannot be made (a file stands in its way) has the module log a warning.
    const std::wstring blocker = freshFolder(L"blocked") + L"file";
    ASSERT_TRUE(writeWholeFile(blocker, "in the way"));
    client.configPath = utf8(blocker) + "\\";
    start(table);
    EXPECT_EQ(client.callsTo("hostConfigPath").size(), 1u) << "slot 181";
    EXPECT_FALSE(client.callsTo("hostCurrentConnection").empty()) << "slot 183";
    ASSERT_EQ(client.log().size(), 1u) << "slot 6";
    EXPECT_EQ(client.log()[0].severity, 2);
    EXPECT_NE(client.log()[0].message.find("cannot write the beep sounds"), std::string::npos)
        << client.log()[0].message;

    startSession();
    EXPECT_FALSE(client.callsTo("hostChannelIdByPath").empty()) << "slot 87";
    EXPECT_EQ(client.callsTo("hostMoveClient"), Calls{"hostMoveClient(1, 1, 2, \"7086\")"}) << "slot 48";
    EXPECT_FALSE(client.callsTo("hostSendCommand").empty()) << "slot 187";
    EXPECT_FALSE(client.callsTo("hostConnectionStatus").empty()) << "slot 101";
    EXPECT_FALSE(client.callsTo("hostOwnClientId").empty()) << "slot 73";

    client.addClient(5, game);
    client.clearCalls();
    peerCommand("5:KX::position{3;4;0;0}", 5);
    EXPECT_EQ(client.callsTo("hostUnmuteClients"), Calls{"hostUnmuteClients(1, [5])"}) << "slot 65";
    EXPECT_EQ(client.callsTo("hostSet3DPosition").size(), 1u) << "slot 45";
    peerCommand("5:KX::position{30000;0;0;0}", 5);
    EXPECT_EQ(client.callsTo("hostMuteClients"), Calls{"hostMuteClients(1, [5])"}) << "slot 64";

    // The Plugins menu's entries were set when the module got its id; "Status to chat" prints
    // into the current tab and names the plugin folder; a shown panel is asked for anew.
    EXPECT_EQ(client.menuEnabled().count(2), 1u) << "slot 197";
    client.pluginPath = "C:\\plugins";
    module->onMenuItemEvent(1, 0, 2, 0);
    ASSERT_FALSE(client.chatLines().empty()) << "slot 185";
    EXPECT_EQ(client.chatLines().back().text, "plugin folder: C:\\plugins") << "slot 182";
    char* panel = nullptr;
    module->infoData(1, 1, 2, &panel);
    ASSERT_NE(panel, nullptr);
    module->freeMemory(panel);
    ASSERT_TRUE(putOnClipboard(std::string("[brix_ts3](0;0;0;0){46;32;1;0}[/brix_ts3]")));  // retuned
    EXPECT_TRUE(pumpUntil([&] { return !client.infoUpdateRequests().empty(); })) << "slot 192";

    stop();
    EXPECT_EQ(client.channelOf(1), lobby);
    EXPECT_EQ(client.liveAllocations(), 0u) << "slot 5 freed what the client handed out";
    EXPECT_TRUE(client.faults().empty());
}

// The client hands the table by value and may free its own copy once the call returns.
TEST_F(Behaviour26, KeepsItsOwnCopyOfTheTable) {
    auto* table = new api26::HostTable(client.functions26());
    module->setFunctionPointers(*table);
    std::memset(static_cast<void*>(table), 0, sizeof *table);
    delete table;
    {
        api26::HostTable changed = client.functions26();
        changed.requestClientMove = nullptr;
        changed.logMessage = nullptr;
        // Another table, changed after the call, on the stack that the call used.
        std::memset(static_cast<void*>(&changed), 0xff, sizeof changed);
    }
    ASSERT_EQ(module->init(), 0);
    started = true;
    module->registerPluginID(kPluginId);
    startSession();
    EXPECT_EQ(client.callsTo("hostMoveClient"), Calls{"hostMoveClient(1, 1, 2, \"7086\")"});
}

// ---- the clipboard, read through the real message loop

TEST_F(Behaviour26, TheFirstRecordMovesIntoTheGamesChannelAndBroadcasts) {
    start();
    bool found = false;
    EXPECT_EQ(readWholeFile(configFolder + L"valdra_radio\\sounds\\rbt_long.wav", &found),
              committedSound("rbt_long.wav"));
    EXPECT_TRUE(found);
    EXPECT_EQ(client.channelOf(1), lobby) << "nothing before a record";
    startSession();
    EXPECT_EQ(client.callsTo("hostMoveClient"), Calls{"hostMoveClient(1, 1, 2, \"7086\")"});

    client.addClient(5, game);
    peerCommand(kTransmit5, 5);
    EXPECT_FALSE(client.muted(5));
    std::vector<short> voice(480, 1000);
    module->onEditPlaybackVoiceDataEvent(1, 5, voice.data(), 480, 1);
    EXPECT_NE(voice, std::vector<short>(480, 1000)) << "a radio voice";

    stop();
    EXPECT_EQ(client.channelOf(1), lobby) << "and back";
    EXPECT_EQ(client.liveAllocations(), 0u);
    EXPECT_TRUE(client.faults().empty());
}

TEST_F(Behaviour26, ReadsARecordBetweenCrlfLineEnds) {
    start();
    startSession(std::string("a line before\r\n") + kFirstRecord + "\r\n\r\nand one after\r\n");
}

TEST_F(Behaviour26, ReadsARecordWrittenByAnotherThreadThatHoldsTheClipboardAMoment) {
    start();
    bool written = false;
    const bool moved = writeFromAThreadThatHoldsTheClipboard(
        kFirstRecord, 150, [&] { return client.channelOf(1) == game && !client.sent().empty(); }, &written);
    ASSERT_TRUE(written);
    EXPECT_TRUE(moved);
    EXPECT_EQ(client.sent().size(), 1u);
}

// The read that found the clipboard held is tried again, once it is free, and no more: the
// record is read once, and with no record after it the session ends at the idle timeout.
TEST_F(Behaviour26, ARetriedReadEndsWithTheRecordAndTheSessionStillTimesOut) {
    start();
    const ULONGLONG writtenAt = GetTickCount64();
    bool written = false;
    ASSERT_TRUE(writeFromAThreadThatHoldsTheClipboard(
        kFirstRecord, 150, [&] { return client.channelOf(1) == game && !client.sent().empty(); }, &written));
    ASSERT_TRUE(written);
    client.clearCalls();
    pumpFor(500);
    EXPECT_EQ(client.calls(), Calls{}) << "the clipboard was read again, unchanged";
    expectSessionEndsAtTheIdleTimeout(writtenAt);
}

// Each change of the clipboard has retries of its own: a game that holds the clipboard a
// moment after every write has every record read, however many it writes.
TEST_F(Behaviour26, EveryRecordOfAWriterThatHoldsTheClipboardIsRead) {
    start();
    startSession();
    // A talker broadcasts its position with every record: the last one sent tells which
    // record was read last.
    client.setOwnTalking(true);
    module->onTalkStatusChangeEvent(1, 1, 0, 1);
    const auto lastSentIsAt = [&](int x) {
        return client.sent().back().text.find("KX::position{" + std::to_string(x) + ";") != std::string::npos;
    };
    ASSERT_TRUE(lastSentIsAt(0)) << client.sent().back().text;
    const int kRecords = 60;  // far more retries, at one or more a record, than one change may use
    int read = 0;
    while (read < kRecords) {
        const int x = read + 1;
        bool written = false;
        const bool applied = writeFromAThreadThatHoldsTheClipboard(
            "[brix_ts3](" + std::to_string(x) + ";0;0;0){45;32;1;0}[/brix_ts3]", 20, [&] { return lastSentIsAt(x); },
            &written, 2000);
        ASSERT_TRUE(written) << "record " << x;
        if (!applied) {
            break;
        }
        read = x;
    }
    EXPECT_EQ(read, kRecords) << "record " << read + 1 << " of " << kRecords << " was never read";
    EXPECT_TRUE(lastSentIsAt(kRecords)) << client.sent().back().text;
}

// A writer that opens the clipboard for no window, as a game may, and takes a while between
// emptying it and putting its text there, while the module still has an earlier change to
// read: the module must wait its turn, neither reading the emptied clipboard nor closing it
// under the writer's hands.
TEST_F(Behaviour26, WaitsForAWriterHalfwayThroughItsWrite) {
    start();
    ASSERT_TRUE(putOnClipboard(std::string("no record yet")));  // its notice waits in the queue
    const HANDLE emptied = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(emptied, nullptr);
    std::atomic<bool> written{false};
    std::thread writer([&] {
        bool ok = openClipboardPatiently() && EmptyClipboard();
        SetEvent(emptied);
        Sleep(200);
        const std::wstring text = wide(kFirstRecord);
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        ok = ok && block != nullptr;
        if (ok) {
            std::memcpy(GlobalLock(block), text.c_str(), bytes);
            GlobalUnlock(block);
            ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        }
        written = ok && CloseClipboard();
    });
    WaitForSingleObject(emptied, 60000);
    CloseHandle(emptied);
    const bool moved = pumpUntil([&] { return client.channelOf(1) == game && !client.sent().empty(); });
    writer.join();
    EXPECT_TRUE(written) << "the writer's clipboard was closed under it";
    EXPECT_TRUE(moved);
}

TEST_F(Behaviour26, ReadsARecordWrittenByAnotherProcessThatHoldsTheClipboardAMoment) {
    start();
    ASSERT_EQ(writeFromAnotherProcess(kFirstRecord, 150), 0);
    EXPECT_TRUE(pumpUntil([&] { return client.channelOf(1) == game && !client.sent().empty(); }));
    EXPECT_EQ(client.sent().size(), 1u);
}

TEST_F(Behaviour26, TextThatHoldsNoRecordStartsNoSession) {
    start();
    ASSERT_TRUE(putOnClipboard(std::string("[brix_ts3](0;0;0){45;32;1;0}[/brix_ts3] and some words")));
    pumpFor(300);
    // A record after it: the loop was served, and the first text was passed over.
    startSession();
}

// ---- events from other threads

TEST_F(Behaviour26, ACommandFromAnotherThreadTakesEffectOnTheMainThread) {
    start();
    startSession();
    client.addClient(5, game);
    std::vector<DWORD> playedOn;
    client.onPlayWaveFile = [&](const std::string&) { playedOn.push_back(GetCurrentThreadId()); };

    std::atomic<bool> returned{false};
    std::thread network([&] {
        std::string text = kTransmit5;
        module->onPluginCommandEvent(1, "valdra_radio", text.c_str(), 5, "five", "uid-5");
        std::fill(text.begin(), text.end(), 'x');  // the caller's text is gone once the call returns
        returned = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return returned && !client.muted(5) && !playedOn.empty(); }));
    network.join();
    EXPECT_EQ(client.callsTo("hostUnmuteClients"), Calls{"hostUnmuteClients(1, [5])"});
    ASSERT_EQ(playedOn.size(), 1u);
    EXPECT_EQ(playedOn[0], mainThread) << "the beep was played on the main thread";
    client.onPlayWaveFile = nullptr;
}

TEST_F(Behaviour26, AShutdownFromAnotherThreadWaitsForTheMainThreadWithoutDeadlock) {
    start();
    startSession();
    std::vector<DWORD> movedOn;
    client.onMove = [&](ClientId who, ChannelId where, const std::string& password) {
        movedOn.push_back(GetCurrentThreadId());
        return client.defaultMove(who, where, password);
    };
    std::atomic<bool> returned{false};
    std::atomic<bool> movedBeforeReturn{false};
    std::thread other([&] {
        module->shutdown();
        movedBeforeReturn = !movedOn.empty();  // the main thread moved, then let this one go
        returned = true;
    });
    const bool done = pumpUntil([&] { return returned.load(); });
    if (!done) {
        // Still blocked: let it finish before the fixture goes, then fail.
        pumpUntil([&] { return returned.load(); }, 120000);
    }
    other.join();
    started = false;
    ASSERT_TRUE(done) << "ts3plugin_shutdown from another thread did not return while the main thread pumped";
    EXPECT_TRUE(movedBeforeReturn) << "the wait covered the work";
    EXPECT_EQ(client.channelOf(1), lobby);
    ASSERT_EQ(movedOn.size(), 1u);
    EXPECT_EQ(movedOn[0], mainThread);
    client.onMove = nullptr;

    // Started again on the main thread, it works as before.
    client.clearSent();
    start();
    startSession(std::string(kFirstRecord) + " ");
}

TEST_F(Behaviour26, CommandsFromManyThreadsArriveWhileTheMainThreadPumps) {
    start();
    startSession();
    client.addClient(5, game);
    // Every command accepted asks the client for the own id once.
    const size_t before = client.callsTo("hostOwnClientId").size();
    std::vector<std::thread> threads;
    std::atomic<int> returned{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const std::string text = "5:KX::position{" + std::to_string(t * 100 + i) + ";0;0;0}";
                module->onPluginCommandEvent(1, "valdra_radio", text.c_str(), 5, "five", "uid-5");
            }
            ++returned;
        });
    }
    const auto served = [&] { return client.callsTo("hostOwnClientId").size() - before; };
    const bool all = pumpUntil([&] { return returned == 4 && served() >= 200; });
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(all) << served() << " of 200 commands served";
    pumpFor(50);
    EXPECT_EQ(served(), 200u);
    EXPECT_FALSE(client.callsTo("hostSet3DPosition").empty());
}

// ---- the idle timeout, through the real timer

TEST_F(Behaviour26, TheSessionEndsTenSecondsAfterTheLastRecord) {
    start();
    startSession();
    pumpFor(3000);
    EXPECT_EQ(client.channelOf(1), game) << "3 s after the first record";
    const ULONGLONG lastWritten = GetTickCount64();
    ASSERT_TRUE(putOnClipboard(std::string("[brix_ts3](1;0;0;0){45;32;1;0}[/brix_ts3]")));
    ASSERT_NO_FATAL_FAILURE(expectSessionEndsAtTheIdleTimeout(lastWritten));
    EXPECT_EQ(client.callsTo("hostMoveClient"),
              (Calls{"hostMoveClient(1, 1, 2, \"7086\")", "hostMoveClient(1, 1, 1, \"\")"}));
}

// ---- a talker's refresh, through the real timer

// While the own client talks and the state stands still, it goes out again every 400 ms;
// the stop-talk ends that, and nothing follows it.
TEST_F(Behaviour26, AStillTalkersStateIsRefreshedUntilItStopsTalking) {
    start();
    startSession();
    client.setOwnTalking(true);
    module->onTalkStatusChangeEvent(1, 1, 0, 1);
    ASSERT_EQ(client.sent().size(), 2u);
    const std::string still = "1:KX::position{0;0;0;1}";
    EXPECT_EQ(client.sent()[1].text, still);
    ULONGLONG lastSent = GetTickCount64();
    for (size_t refresh = 3; refresh <= 4; ++refresh) {
        SCOPED_TRACE("send " + std::to_string(refresh));
        ASSERT_TRUE(pumpUntil([&] { return client.sent().size() == refresh; }));
        EXPECT_GE(GetTickCount64() - lastSent, 300u) << "not before a refresh period without a send";
        lastSent = GetTickCount64();
        EXPECT_EQ(client.sent().back().text, still);
    }
    client.setOwnTalking(false);
    module->onTalkStatusChangeEvent(1, 0, 0, 1);
    ASSERT_EQ(client.sent().size(), 5u);
    EXPECT_EQ(client.sent().back().text, "1:KX::stopTalk{}");
    pumpFor(1500);
    EXPECT_EQ(client.sent().size(), 5u) << "a silent player refreshes nothing";
}

// ---- the voice callbacks on the client's audio thread

TEST_F(Behaviour26, VoiceCallbacksOnAnAudioThreadTouchOnlyTheirFrames) {
    start();
    hearPeer5();
    struct Result {
        std::string what;
        bool guards;
        bool changed;
        bool expectChanged;
    };
    std::vector<Result> results;
    std::thread audio([&] {
        for (int channels : {1, 2, 8}) {
            for (int frames : {0, 1, 480, 4096}) {
                const std::string size = std::to_string(frames) + " frames of " + std::to_string(channels);
                for (uint16_t speaker : {uint16_t{5}, uint16_t{6}, uint16_t{9}}) {
                    GuardedBuffer buffer(frames, channels);
                    const GuardedBuffer clean(frames, channels);
                    module->onEditPlaybackVoiceDataEvent(1, speaker, buffer.data(), frames, channels);
                    results.push_back({"voice of " + std::to_string(speaker) + ", " + size,
                                       buffer.guardsIntact(frames, channels), buffer.samples != clean.samples,
                                       speaker == 5 && frames > 0});
                }
                GuardedBuffer otherConnection(frames, channels);
                const GuardedBuffer clean(frames, channels);
                module->onEditPlaybackVoiceDataEvent(2, 5, otherConnection.data(), frames, channels);
                results.push_back({"voice on another connection, " + size,
                                   otherConnection.guardsIntact(frames, channels),
                                   otherConnection.samples != clean.samples, false});

                GuardedBuffer mix(frames, channels, true);
                const GuardedBuffer silent(frames, channels, true);
                unsigned int fill = 0;
                module->onEditMixedPlaybackVoiceDataEvent(1, mix.data(), frames, channels, nullptr, &fill);
                results.push_back({"mix with hiss, " + size, mix.guardsIntact(frames, channels),
                                   mix.samples != silent.samples, frames > 0});
            }
        }
    });
    // The main thread serves its loop meanwhile, as the client's does.
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        audio.join();
        done = true;
    });
    const bool finished = pumpUntil([&] { return done.load(); }, 60000);
    watcher.join();
    ASSERT_TRUE(finished);
    ASSERT_EQ(results.size(), 3u * 4u * 5u);
    for (const Result& result : results) {
        EXPECT_TRUE(result.guards) << result.what << ": written beyond the frames";
        EXPECT_EQ(result.changed, result.expectChanged) << result.what;
    }

    // The peer ends its transmission: the voice is left as it comes.
    peerCommand(kStopTransmit5, 5);
    bool changed = true;
    std::thread after([&] {
        GuardedBuffer buffer(480, 2);
        const GuardedBuffer clean(480, 2);
        module->onEditPlaybackVoiceDataEvent(1, 5, buffer.data(), 480, 2);
        changed = buffer.samples != clean.samples;
    });
    after.join();
    EXPECT_FALSE(changed);
}

TEST_F(Behaviour26, VoiceCallbacksWhileRecordsAndCommandsArrive) {
    start();
    hearPeer5();
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread audio([&] {
        std::vector<short> voice(480 * 2), mix(480 * 2);
        unsigned int fill = 0;
        while (!stop) {
            module->onEditPlaybackVoiceDataEvent(1, 5, voice.data(), 480, 2);
            module->onEditMixedPlaybackVoiceDataEvent(1, mix.data(), 480, 2, nullptr, &fill);
            ++rounds;
        }
    });
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(putOnClipboard("[brix_ts3](" + std::to_string(i) + ";0;0;0){45;32;1;" + (i % 3 == 0 ? "2" : "0") +
                                   "}[/brix_ts3]"));
        pumpOnce(5);
        peerCommand(i % 2 ? kTransmit5 : kStopTransmit5, 5);
    }
    const bool audioRan = pumpUntil([&] { return rounds.load() > 10; });
    stop = true;
    audio.join();
    ASSERT_TRUE(audioRan);
    // The last record leaves the radio unkeyed: once it is read, a transmission is heard again.
    ASSERT_TRUE(putOnClipboard(std::string("[brix_ts3](99;0;0;0){45;32;1;0}[/brix_ts3]")));
    const auto radioVoice = [&] {
        bool changed = false;
        std::thread check([&] {
            GuardedBuffer buffer(480, 1);
            const GuardedBuffer clean(480, 1);
            module->onEditPlaybackVoiceDataEvent(1, 5, buffer.data(), 480, 1);
            changed = buffer.samples != clean.samples;
        });
        check.join();
        return changed;
    };
    EXPECT_TRUE(pumpUntil([&] {
        peerCommand(kTransmit5, 5);
        return radioVoice();
    }));
    EXPECT_EQ(client.channelOf(1), game);
}

// ---- the configuration folder, named beyond ASCII

TEST_F(Behaviour26, AFolderNamedBeyondAsciiHoldsTheBeepsAndTheSettings) {
    const std::wstring folder = freshFolder(L"J\u00fcrgen \u015c \u65e5\u672c");
    const std::string folderUtf8 = utf8(folder);
    const std::string name = "J\xc3\xbcrgen \xc5\x9c \xe6\x97\xa5\xe6\x9c\xac\\";
    ASSERT_GT(folderUtf8.size(), name.size());
    ASSERT_EQ(folderUtf8.compare(folderUtf8.size() - name.size(), name.size(), name), 0) << folderUtf8;
    ASSERT_TRUE(CreateDirectoryW((folder + L"valdra_radio").c_str(), nullptr));
    ASSERT_TRUE(writeWholeFile(folder + L"valdra_radio\\settings.ini",
                               "[General]\r\nchannelPath=Ops/Squad\r\nchannelPassword=from-the-file\r\n"));
    const ChannelId ops = client.addChannel({"Ops", "Squad"});
    client.configPath = folderUtf8;  // UTF-8, with the trailing separator the client gives
    start();
    for (const sim::LogLine& line : client.log()) {
        ADD_FAILURE() << "logged: " << line.message;
    }
    const std::wstring sounds = folder + L"valdra_radio\\sounds\\";
    for (const char* name : {"rbt_short.wav", "rbt_long.wav", "beep_in_long.wav"}) {
        SCOPED_TRACE(name);
        bool found = false;
        const std::string bytes = readWholeFile(sounds + wide(name), &found);
        EXPECT_TRUE(found);
        EXPECT_EQ(bytes, committedSound(name));
    }

    ASSERT_TRUE(putOnClipboard(std::string(kFirstRecord)));
    ASSERT_TRUE(pumpUntil([&] { return client.channelOf(1) == ops; })) << "channel " << client.channelOf(1);
    EXPECT_EQ(client.callsTo("hostChannelIdByPath"), Calls{"hostChannelIdByPath(1, [Ops, Squad])"});
    EXPECT_EQ(client.callsTo("hostMoveClient"),
              Calls{"hostMoveClient(1, 1, " + std::to_string(ops) + ", \"from-the-file\")"});

    client.addClient(5, ops);
    peerCommand(kTransmit5, 5);
    peerCommand(kStopTransmit5, 5);
    const std::string soundsUtf8 = folderUtf8 + "valdra_radio\\sounds\\";
    EXPECT_EQ(client.playedFiles(),
              (std::vector<std::string>{soundsUtf8 + "beep_in_long.wav", soundsUtf8 + "rbt_long.wav"}));
    for (const std::string& played : client.playedFiles()) {
        bool found = false;
        readWholeFile(wide(played), &found);
        EXPECT_TRUE(found) << "the client opens the UTF-8 path it was given: " << played;
    }
    if (client.playedFiles().size() == 2) {
        EXPECT_EQ(readWholeFile(wide(client.playedFiles()[1])), committedSound("rbt_long.wav"));
    }
}

TEST_F(Behaviour26, ABeepFileThatDiffersIsWrittenAgain) {
    start();
    const std::wstring damaged = configFolder + L"valdra_radio\\sounds\\rbt_long.wav";
    stop();
    ASSERT_TRUE(writeWholeFile(damaged, "not a wave file"));
    start();
    EXPECT_EQ(readWholeFile(damaged), committedSound("rbt_long.wav"));
}

// ---- the invoker check

TEST_F(Behaviour26, ACommandThatSpeaksForAnotherThanItsInvokerIsIgnored) {
    start();
    startSession();
    client.addClient(5, game);
    client.addClient(6, game);
    client.clearCalls();
    const struct {
        const char* what;
        uint16_t invoker;
        const char* text;
        Calls calls;
    } cases[] = {
        {"its own",
         5,
         "5:KX::position{3;4;0;0}",
         {"hostOwnClientId(1)", "hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (8.57143, 11.4286, 0))"}},
        {"speaking for another", 6, "5:KX::position{3;4;0;0}", {}},
        {"speaking for the own client", 6, "1:KX::position{3;4;0;0}", {}},
        {"an id beyond 16 bits", 5, "65541:KX::position{3;4;0;0}", {}},
        {"no id", 5, "KX::position{3;4;0;0}", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        peerCommand(c.text, c.invoker);
        EXPECT_EQ(client.calls(), c.calls);
        client.clearCalls();
    }
    // The same from another thread: a forged command, then a genuine one; the genuine one's
    // effect shows the forged one was served before it, without effect.
    std::thread network([&] {
        module->onPluginCommandEvent(1, "valdra_radio", "5:KX::startTransmit{32,10000}", 6, "six", "uid-6");
        module->onPluginCommandEvent(1, "valdra_radio", "6:KX::position{1;0;0;0}", 6, "six", "uid-6");
    });
    network.join();
    ASSERT_TRUE(pumpUntil([&] { return !client.callsTo("hostSet3DPosition").empty(); }));
    EXPECT_TRUE(client.playedFiles().empty()) << "the forged transmission played no beep";
    for (const std::string& call : client.calls()) {
        EXPECT_EQ(call.find(", 5"), std::string::npos) << call;
    }
    EXPECT_TRUE(client.log().empty());
}

// ---- unloading and loading again in one process

TEST_F(Behaviour26, UnloadedAndLoadedAgainItWorksAgain) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round > 0) {
            load();
            ASSERT_TRUE(emptyClipboard());
        }
        client.clearSent();
        client.clearCalls();
        start();
        ASSERT_TRUE(putOnClipboard("[brix_ts3](" + std::to_string(round) + ";0;0;0){45;32;1;0}[/brix_ts3]"));
        ASSERT_TRUE(pumpUntil([&] { return client.channelOf(1) == game && !client.sent().empty(); }));
        EXPECT_EQ(client.sent()[0].text, "1:KX::stopTalk{}");
        stop();
        EXPECT_EQ(client.channelOf(1), lobby);
        const HMODULE was = GetModuleHandleW(modulePath().c_str());
        ASSERT_NE(was, nullptr);
        module.reset();
        EXPECT_EQ(GetModuleHandleW(modulePath().c_str()), nullptr) << "the module stayed loaded";
        WNDCLASSEXW info = {};
        info.cbSize = sizeof info;
        EXPECT_FALSE(GetClassInfoExW(reinterpret_cast<HINSTANCE>(was), L"ValdraRadioServices", &info))
            << "the window class outlived the module";
        pumpFor(50);  // whatever the module left queued finds no procedure of an unloaded module
    }
    EXPECT_EQ(client.liveAllocations(), 0u);
    EXPECT_TRUE(client.faults().empty());
}

// ---- a writer of the clipboard in a process of its own

int runClipboardWriter(int argc, wchar_t** argv) {
    if (argc < 4) {
        return 3;
    }
    const DWORD holdMs = static_cast<DWORD>(_wtoi(argv[2]));
    const HANDLE held = argc > 4 ? OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[4]) : nullptr;
    const bool written = putOnClipboard(std::wstring(argv[3]), holdMs, held);
    if (held != nullptr) {
        CloseHandle(held);
    }
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int wideCount = 0;
    wchar_t** wideArgs = CommandLineToArgvW(GetCommandLineW(), &wideCount);
    if (wideArgs != nullptr && wideCount >= 2 && utf8(wideArgs[1]) == kWriterFlag) {
        return runClipboardWriter(wideCount, wideArgs);
    }
    int exitCode = 0;
    if (!own_window_station::enter(L"ValdraBehaviour26", &exitCode)) {
        return exitCode;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    removeTree(scratchFolder());
    return result;
}
