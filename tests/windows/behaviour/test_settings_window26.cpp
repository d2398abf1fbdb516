// The settings window of the Windows module, driven as a player drives it: the DLL loaded as
// the client loads it, configure called in a new thread of the "client's" (offer 1) and on
// its main thread (the Plugins menu), the dialog found by its title and its controls set with
// window messages (WM_SETTEXT, CB_SETCURSEL, BM_CLICK) while the main thread serves its loop.
// What it wrote is compared with the hand-written file line by line, the running game's radio
// heard in its new ear in the mixer's output, bad values refused with nothing written, and the
// shutdown with the window open leaves neither window nor thread. Runs under Wine, in a window
// station of its own.

#include "api26/plugin_exports.h"
#include "player/client/plugin_library26.h"
#include "player/client/sim_client.h"
#include "player/windows/message_pump.h"
#include "player/windows/own_window_station.h"
#include "win32_settings_controls.h"
#include "win32_text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace win32_settings;
using win32_text::utf8;
using win32_text::wide;

// Names no channel: the same record moves client 1 to PvP_VYN/RT in hearPeer5 and to Ops/Net in
// the menu test, so the target comes from the settings.
const char kFirstRecord[] = "[brix_ts3](0;0;0;0){45;32;1;0}[/brix_ts3]";
const char kTransmit5[] = "5:KX::position{2500;0;0;0}|KX::startTransmit{32,10000}";
// An upper limit for a wait on a condition, not a delay.
const DWORD kGenerousMs = 20000;
// Cleared before and after each test: a variable wins over the file, so one left set would change
// what the next test sees.
const wchar_t* const kVariables[] = {L"VALDRA_CHANNEL_PATH",    L"VALDRA_CHANNEL_PASSWORD",
                                     L"VALDRA_SHORT_RADIO_EAR", L"VALDRA_SHORT_RADIO_VOLUME",
                                     L"VALDRA_LONG_RADIO_EAR",  L"VALDRA_LONG_RADIO_VOLUME"};

// Holds what a rewrite must keep: a comment line, a comment after a value, a blank line, an
// unknown key and a second section. Both volumes are absent and longRadioEar stands only under
// [Other], so these three show their defaults (100, 100, both).
const char kHandWritten[] =
    "; written by hand, in Notepad\r\n"
    "channelPath=PvP_VYN/RT\r\n"
    "channelPassword=7086 ; the server's\r\n"
    "shortRadioEar=right\r\n"
    "\r\n"
    "favouriteColour=\"green, mostly\"\r\n"
    "[Other]\r\n"
    "longRadioEar=left\r\n";

// A Unix path of the build, as Wine shows it: /x/y is Z:\x\y.
std::wstring windowsPath(std::string path) {
    // Only a path that starts with a slash gets the drive; any other keeps its start and has just
    // its slashes turned.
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

// An unreadable file gives a marker text instead of an error, so a comparison with the expected
// contents fails and shows it.
std::string readWholeFile(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "(unreadable)";
    }
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, so the count ends the loop; a failed
    // read ends it too, with the bytes so far returned.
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
    // True only when the whole text went out; a short write counts as a failure.
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

// Each line keeps its own line end, so a CRLF turned into LF shows up in a comparison: "a\r\nb"
// gives "a\r\n" and "b". Empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // A last line without a line feed ends at the text's size; npos + 1 would wrap to 0 and
        // the loop would start over for ever.
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

// A fresh configuration folder under the temporary folder, with a trailing backslash as the
// client hands it.
std::wstring freshFolder() {
    static int counter = 0;
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    // The process id keeps runs side by side apart, the counter the tests within one run.
    const std::wstring folder = std::wstring(temp) + L"valdra-settings26-" + std::to_wstring(GetCurrentProcessId()) +
                                L"-" + std::to_wstring(++counter);
    // CreateDirectoryW makes one level at a time, so the outer folder comes first. The results go
    // unchecked here; SetUp's ASSERT on writing settings.ini fails if a folder is missing.
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\valdra_radio").c_str(), nullptr);
    return folder + L"\\";
}

bool putOnClipboard(const std::string& text) {
    const std::wstring wideText = wide(text);
    // Only one program can hold the clipboard open, so a busy one is tried again, up to 2000 times
    // 5 ms, about 10 seconds.
    for (int attempt = 0; attempt < 2000 && !OpenClipboard(nullptr); ++attempt) {
        Sleep(5);
    }
    bool ok = EmptyClipboard() != FALSE;
    // CF_UNICODETEXT ends with a zero character, hence the + 1: "ab" takes 3 characters, 6 bytes
    // on Windows.
    const size_t bytes = (wideText.size() + 1) * sizeof(wchar_t);
    // SetClipboardData wants a movable block, and on success the system owns it; freeing it here
    // would pull the text from under the clipboard.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), wideText.c_str(), bytes);
    GlobalUnlock(block);
    ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr && ok;
    CloseClipboard();
    return ok;
}

bool pumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = kGenerousMs) {
    return message_pump::until(condition, timeoutMs);
}

// Called by EnumWindows once per top-level window; list is the address of the vector in
// settingsWindows, which stays valid because EnumWindows returns only after the last call.
BOOL CALLBACK noteSettingsWindow(HWND window, LPARAM list) {
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    if (std::wstring(title) == kTitle) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    }
    // TRUE goes on with the enumeration even after a match, so a second settings window would be
    // counted as well.
    return TRUE;
}

// The windows of the dialog's title, visible or not.
std::vector<HWND> settingsWindows() {
    std::vector<HWND> found;
    EnumWindows(&noteSettingsWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// WM_GETTEXT is sent to the control itself and yields the real text of a masked password field
// too. From another thread the call waits until the window's thread answers. Text beyond 1023
// characters is cut.
std::string controlText(HWND window, int id) {
    wchar_t text[1024] = {};
    SendMessageW(GetDlgItem(window, id), WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return utf8(text);
}

// Reads the text back to prove that it arrived. A failed ASSERT leaves only this helper: the test
// is marked as failed but runs on.
void setText(HWND window, int id, const std::string& text) {
    const std::wstring wideText = wide(text);
    SendMessageW(GetDlgItem(window, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wideText.c_str()));
    ASSERT_EQ(controlText(window, id), text);
}

// 0 left, 1 right, 2 both.
void chooseEar(HWND window, int id, int ear) {
    // CB_SETCURSEL answers with the index it selected, or CB_ERR (-1). It sends the dialog no
    // CBN_SELCHANGE, unlike a choice made by hand.
    ASSERT_EQ(SendMessageW(GetDlgItem(window, id), CB_SETCURSEL, static_cast<WPARAM>(ear), 0), ear);
}

// Same numbering as chooseEar; -1 when nothing is selected.
int chosenEar(HWND window, int id) {
    return static_cast<int>(SendMessageW(GetDlgItem(window, id), CB_GETCURSEL, 0, 0));
}

// The loudest sample of each ear, without its sign.
struct EarLevels {
    int left = 0;
    int right = 0;
};

// Gives each test its own folder, simulated client and freshly started module. A test opens the
// dialog through openInClientThread or by calling configure itself, works the controls by message,
// and then looks at the file, the client or the mix.
class SettingsWindow26 : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* variable : kVariables) {
            SetEnvironmentVariableW(variable, nullptr);
        }
        configFolder = freshFolder();
        settingsPath = configFolder + L"valdra_radio\\settings.ini";
        ASSERT_TRUE(writeWholeFile(settingsPath, kHandWritten));
        client.configPath = utf8(configFolder);
        client.setStatus(1, 4);
        lobby = client.addChannel({"Lobby"});
        // Path and password match kHandWritten, so this is where the first record leads unless a
        // test changes the settings; ops is the other target, for the menu test.
        game = client.addChannel({"PvP_VYN", "RT"}, "7086");
        ops = client.addChannel({"Ops", "Net"}, "sesame");
        client.addClient(1, lobby);
        client.addClient(5, lobby);
        client.setPreprocessor("vad", "false");
        const std::wstring path = windowsPath(VALDRA_MODULE_PATH);
        module = std::make_unique<sim::PluginLibrary26>(utf8(path));
        ASSERT_TRUE(module->loaded()) << module->error();
        // Finds the DLL already loaded above, by the same path, and adds no reference, so there is
        // nothing to release. The two exports fetched from it are valid only until module is
        // reset.
        const HMODULE dll = GetModuleHandleW(path.c_str());
        ASSERT_NE(dll, nullptr);
        offersConfigure = reinterpret_cast<valdra26::OffersConfigureFn>(
            reinterpret_cast<void*>(GetProcAddress(dll, "ts3plugin_offersConfigure")));
        configure = reinterpret_cast<valdra26::ConfigureFn>(
            reinterpret_cast<void*>(GetProcAddress(dll, "ts3plugin_configure")));
        ASSERT_NE(offersConfigure, nullptr);
        ASSERT_NE(configure, nullptr);
        module->setFunctionPointers(client.functions26());
        ASSERT_EQ(module->init(), 0);
        // Set only after init succeeded, so that TearDown shuts down just what was started, also
        // when an ASSERT ended SetUp early.
        started = true;
        module->registerPluginID("valdra-plugin-id");
    }

    // Runs after a failed test too, perhaps with the dialog still open. The shutdown must come
    // before the join: it closes the window, which lets configure return; the other way round the
    // join could wait for ever. The thread must be joined before the fixture goes, as destroying a
    // joinable std::thread ends the process.
    void TearDown() override {
        if (started) {
            module->shutdown();
            started = false;
        }
        if (clientThread.joinable()) {
            clientThread.join();
        }
        // Messages still queued are served while the DLL is loaded, since they may lead into its
        // code.
        message_pump::serve(0);
        module.reset();
        for (const wchar_t* variable : kVariables) {
            SetEnvironmentVariableW(variable, nullptr);
        }
    }

    // As the client does for offer 1: configure in a new thread, while the main thread serves
    // its loop; the dialog, once it shows.
    HWND openInClientThread() {
        // Reset before the thread starts, so that it cannot wipe out a quick return. An earlier
        // clientThread must have been joined: assigning over a joinable one ends the process.
        configureReturned = false;
        clientThread = std::thread([this] {
            configure(nullptr, nullptr);
            configureReturned = true;
        });
        HWND window = nullptr;
        pumpUntil([&] {
            const std::vector<HWND> windows = settingsWindows();
            window = windows.empty() ? nullptr : windows.front();
            // The window exists before it is shown, so finding it is not enough.
            return window != nullptr && IsWindowVisible(window);
        });
        EXPECT_NE(window, nullptr) << "no window titled " << utf8(kTitle);
        return window;
    }

    // A click from the main thread, which then serves its loop until the condition holds.
    void click(HWND window, int id, const std::function<bool()>& until) {
        // SendMessageW comes back once the dialog's thread has handled the click; the condition
        // covers what follows, such as configure returning in its thread.
        SendMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0);
        EXPECT_TRUE(pumpUntil(until)) << "after the click on " << id;
    }

    // Both are needed: the window goes before configure has returned in its thread.
    bool closedAndReturned() { return settingsWindows().empty() && configureReturned.load(); }

    // Brings up a game with a peer on the radio. The order matters: the record moves client 1 into
    // the game's channel, peer 5 joins it there, and only then comes the peer's transmit command,
    // after which its mute must lift.
    void hearPeer5() {
        ASSERT_TRUE(putOnClipboard(kFirstRecord));
        ASSERT_TRUE(pumpUntil([&] { return client.channelOf(1) == game; })) << "no session";
        client.addClient(5, game);
        module->onPluginCommandEvent(1, "valdra_radio", kTransmit5, 5, "five", "uid-5");
        ASSERT_TRUE(pumpUntil([&] { return !client.muted(5); }));
    }

    // Hands the module a silent block of 480 stereo frames, so whatever is heard afterwards was
    // added by the module. Samples alternate left and right, and 0x3 is the two speaker bits 0x1
    // and 0x2 together. The frames (-300, 20) and (100, -50) would give left 300, right 50.
    EarLevels mixLevels() {
        const unsigned speakers[] = {0x1, 0x2};
        std::vector<short> mix(2 * 480, 0);
        unsigned fill = 0x3;
        module->onEditMixedPlaybackVoiceDataEvent(1, mix.data(), 480, 2, speakers, &fill);
        EarLevels levels;
        for (size_t i = 0; i < mix.size(); i += 2) {
            levels.left = std::max(levels.left, std::abs(int(mix[i])));
            levels.right = std::max(levels.right, std::abs(int(mix[i + 1])));
        }
        return levels;
    }

    std::string written() { return readWholeFile(settingsPath); }

    std::wstring configFolder;
    std::wstring settingsPath;
    sim::SimClient client;
    ChannelId lobby = 0;
    ChannelId game = 0;
    ChannelId ops = 0;
    // Declared after client and so destroyed before it: the module holds the client's functions.
    std::unique_ptr<sim::PluginLibrary26> module;
    valdra26::OffersConfigureFn offersConfigure = nullptr;
    valdra26::ConfigureFn configure = nullptr;
    bool started = false;
    std::thread clientThread;
    // Written by the client's thread and read by the main thread.
    std::atomic<bool> configureReturned{false};
};

TEST_F(SettingsWindow26, IsOfferedInANewThreadOfTheClients) {
    EXPECT_EQ(offersConfigure(), 1);
}

TEST_F(SettingsWindow26, ShowsTheValuesInForceThePasswordMaskedAndWhatAVariableSets) {
    // Set after init and still expected to show, so the module has to look at the environment
    // later than its start.
    SetEnvironmentVariableW(L"VALDRA_LONG_RADIO_VOLUME", L"60");
    const HWND window = openInClientThread();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(controlText(window, kChannelPath), "PvP_VYN/RT");
    EXPECT_EQ(controlText(window, kChannelPassword), "7086");
    EXPECT_NE(GetWindowLongW(GetDlgItem(window, kChannelPassword), GWL_STYLE) & ES_PASSWORD, 0) << "masked";
    EXPECT_EQ(chosenEar(window, kShortRadioEar), 1) << "right";
    EXPECT_EQ(controlText(window, kShortRadioVolume), "100");
    EXPECT_EQ(chosenEar(window, kLongRadioEar), 2) << "both: a key of another section is none of ours";
    EXPECT_EQ(controlText(window, kLongRadioVolume), "60");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kLongRadioVolume))) << "the variable wins: not editable";
    // The notes' ids run parallel to those of the value controls: a control's distance from
    // kChannelPath, added to kLockedBy, gives its note.
    EXPECT_EQ(controlText(window, kLockedBy + (kLongRadioVolume - kChannelPath)), "set by VALDRA_LONG_RADIO_VOLUME");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, kShortRadioVolume)));
    EXPECT_EQ(controlText(window, kLockedBy + (kShortRadioVolume - kChannelPath)), "");
    click(window, IDCANCEL, [&] { return closedAndReturned(); });
    EXPECT_EQ(written(), kHandWritten) << "Cancel writes nothing";
}

TEST_F(SettingsWindow26, OkWritesTheFileKeepsTheRestAndTheRunningRadioMovesToItsEar) {
    hearPeer5();
    const EarLevels before = mixLevels();
    ASSERT_GT(before.left, 0) << "the long-range set's hiss, in both ears";
    ASSERT_GT(before.right, 0);

    const HWND window = openInClientThread();
    ASSERT_NE(window, nullptr);
    chooseEar(window, kLongRadioEar, 0);
    setText(window, kLongRadioVolume, "150");
    setText(window, kShortRadioVolume, "80");
    // Comma, quotes and semicolon force the value into quotes in the file, with the inner quotes
    // escaped; unquoted, the semicolon could pass for the start of a comment.
    setText(window, kChannelPassword, "new, \"secret\"; pass");
    click(window, IDOK, [&] { return closedAndReturned(); });

    const EarLevels after = mixLevels();
    EXPECT_EQ(after.right, 0) << "the long-range set's hiss left the right ear";
    EXPECT_GT(after.left, before.left) << "and plays louder in the left (150 %)";
    EXPECT_LT(client.position(5).x, 0.0f) << "the voice it carries placed at the left ear";

    // The password changes in place and keeps its trailing comment. The three keys the file lacked
    // go in before [Other], where they belong to the first section, and the longRadioEar of
    // [Other] stays as it was.
    const std::vector<std::string> expected = {
        "; written by hand, in Notepad\r\n",
        "channelPath=PvP_VYN/RT\r\n",
        "channelPassword=\"new, \\\"secret\\\"; pass\" ; the server's\r\n",
        "shortRadioEar=right\r\n",
        "\r\n",
        "favouriteColour=\"green, mostly\"\r\n",
        "shortRadioVolume=80\r\n",
        "longRadioEar=left\r\n",
        "longRadioVolume=150\r\n",
        "[Other]\r\n",
        "longRadioEar=left\r\n",
    };
    EXPECT_EQ(linesOf(written()), expected);
    // "secret" is a piece of the new password without any quote, so it is found whether the log
    // has the value escaped or not.
    for (const sim::LogLine& line : client.log()) {
        EXPECT_EQ(line.message.find("secret"), std::string::npos) << "the password in the log: " << line.message;
    }
}

TEST_F(SettingsWindow26, RefusesABadValueSayingWhyAndWritesNothing) {
    const HWND window = openInClientThread();
    ASSERT_NE(window, nullptr);
    struct Case {
        int control;
        const char* typed;
        const char* why;
    };
    // "1e2" would be 100 to a floating-point parser, and must be refused all the same.
    const Case cases[] = {
        {kShortRadioVolume, "250", "above 200"},
        {kLongRadioVolume, "loud", "whole number from 0 to 200"},
        {kLongRadioVolume, "1e2", "whole number from 0 to 200"},
        {kChannelPath, "/", "must name a channel"},
    };
    for (const Case& c : cases) {
        // Good values first, so that each round has one bad field and the problem shown is that
        // field's, not one left from the round before.
        setText(window, kShortRadioVolume, "100");
        setText(window, kLongRadioVolume, "100");
        setText(window, kChannelPath, "PvP_VYN/RT");
        setText(window, c.control, c.typed);
        for (const int pressed : {int(kApply), IDOK}) {
            // Not through click(): the window is expected to stay as it is, so there is no change
            // to wait for.
            SendMessageW(GetDlgItem(window, pressed), BM_CLICK, 0, 0);
            message_pump::serveFor(20);
            const std::string problem = controlText(window, kProblem);
            EXPECT_NE(problem.find(c.why), std::string::npos) << c.typed << ": " << problem;
            EXPECT_TRUE(IsWindow(window)) << "still open after " << pressed;
            EXPECT_EQ(written(), kHandWritten) << "nothing written";
        }
    }
    setText(window, kChannelPath, "PvP_VYN/RT");
    // A percent sign is accepted and dropped: "90%" is written as 90.
    setText(window, kShortRadioVolume, "90%");
    click(window, kApply, [&] { return controlText(window, kProblem) == "Saved."; });
    EXPECT_TRUE(IsWindow(window)) << "Apply keeps it open";
    EXPECT_NE(written().find("shortRadioVolume=90\r\n"), std::string::npos) << written();
}

TEST_F(SettingsWindow26, FromTheMenuOnTheMainThreadItOpensWithoutBlocking) {
    configure(nullptr, nullptr);  // the Plugins menu's "Settings…", on the main thread
    const std::vector<HWND> windows = settingsWindows();
    ASSERT_EQ(windows.size(), 1u) << "open, and configure returned";
    const HWND window = windows.front();
    setText(window, kChannelPath, "Ops/Net");
    setText(window, kChannelPassword, "sesame");
    // The window belongs to this thread, so the click is handled within this call and no loop
    // needs to run before the checks.
    SendMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(settingsWindows().empty()) << "saved and closed at once, on this thread";
    EXPECT_EQ(client.channelOf(1), lobby) << "no move before the game";
    ASSERT_TRUE(putOnClipboard(kFirstRecord));
    EXPECT_TRUE(pumpUntil([&] { return client.channelOf(1) == ops; })) << "the channel holds from the next move";
}

TEST_F(SettingsWindow26, ASecondOpenBringsTheOneWindowToTheFront) {
    const HWND window = openInClientThread();
    ASSERT_NE(window, nullptr);
    // Once from the main thread and once from a new one, as the menu and offer 1 would call it;
    // neither may block or make a second window.
    configure(nullptr, nullptr);
    std::atomic<bool> secondReturned{false};
    std::thread second([&] {
        configure(nullptr, nullptr);
        secondReturned = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return secondReturned.load(); })) << "a second open returns at once";
    second.join();
    const std::vector<HWND> windows = settingsWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows.front(), window);
}

TEST_F(SettingsWindow26, ShutdownWithTheWindowOpenClosesItAndWaitsForItsThread) {
    for (const bool inClientThread : {true, false}) {
        SCOPED_TRACE(inClientThread ? "in the client's thread" : "on the main thread");
        // The second round starts the same loaded DLL again, so a restart after a shutdown is
        // covered too.
        if (!started) {
            module->setFunctionPointers(client.functions26());
            ASSERT_EQ(module->init(), 0);
            started = true;
        }
        HWND window = nullptr;
        if (inClientThread) {
            window = openInClientThread();
        } else {
            configure(nullptr, nullptr);
            window = settingsWindows().empty() ? nullptr : settingsWindows().front();
        }
        ASSERT_NE(window, nullptr);
        // Typed but not saved; the last check of the test shows that closing by shutdown drops it.
        setText(window, kShortRadioVolume, "10");
        const ULONGLONG start = GetTickCount64();
        module->shutdown();  // no loop served meanwhile: the shutdown alone closes it
        started = false;
        EXPECT_LT(GetTickCount64() - start, 5000u) << "the window's thread left before the wait ran out";
        EXPECT_FALSE(IsWindow(window));
        EXPECT_TRUE(settingsWindows().empty());
        if (inClientThread) {
            // Read before the join, which would wait for the return and hide a shutdown that came
            // back too early.
            EXPECT_TRUE(configureReturned.load()) << "configure returned before shutdown did";
            clientThread.join();
        }
        configure(nullptr, nullptr);  // after shutdown: nothing opens
        EXPECT_TRUE(settingsWindows().empty());
    }
    // With the DLL gone, a timer or message still aimed at its code would crash while the loop
    // below is served.
    module.reset();  // unloaded: nothing of the module is left to run
    message_pump::serveFor(50);
    EXPECT_EQ(written(), kHandWritten) << "what was typed was never taken";
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    // Comes before any window or clipboard use. False means that this process runs no tests itself
    // and only passes on the exit code.
    if (!own_window_station::enter(L"ValdraSettings26", &exitCode)) {
        return exitCode;
    }
    // Unbuffered, so that the lines printed before a crash are not lost.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
