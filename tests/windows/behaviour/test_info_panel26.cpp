// The info panel, the Plugins menu and the blocks handed to the client, on the Windows module
// of interface 26 under Wine: the DLL loaded with LoadLibraryW, records on the real clipboard
// of a window station of this run's own, the module's real timers served by a real message
// loop. The cases are those of the Linux module (tests/support/info_panel_cases.h).

#include "info_panel_cases.h"
#include "player/windows/game_clipboard.h"
#include "player/windows/message_pump.h"
#include "player/windows/own_window_station.h"
#include "win32_text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A Unix path of the build, as Wine shows it: /x/y is Z:\x\y.
std::string windowsPath(std::string path) {
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

class WindowsDriver : public info_panel_cases::Driver {
public:
    std::string modulePath() override { return windowsPath(VALDRA_MODULE_PATH); }

    // Under this run's own folder in the temporary folder, with the trailing backslash the
    // client gives.
    std::string freshConfigFolder() override {
        static int counter = 0;
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        const std::wstring folder = std::wstring(temp) + L"valdra-panel26-" + std::to_wstring(GetCurrentProcessId()) +
                                    L"-" + std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++counter);
        CreateDirectoryW(folder.c_str(), nullptr);
        return win32_text::utf8(folder) + "\\";
    }

    bool writeFile(const std::string& folder, const std::string& relative, const std::string& bytes) override {
        std::string path = folder;
        for (const char c : relative) {
            if (c == '/') {
                CreateDirectoryW(win32_text::wide(path).c_str(), nullptr);
                path += '\\';
            } else {
                path += c;
            }
        }
        const HANDLE file = CreateFileW(win32_text::wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        DWORD written = 0;
        const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                        written == bytes.size();
        CloseHandle(file);
        return ok;
    }

    bool writeRecord(const std::string& text) override { return GameClipboard::write(text); }

    bool serveUntil(const std::function<bool()>& condition, int timeoutMs) override {
        return message_pump::until(condition, static_cast<DWORD>(timeoutMs));
    }
};

TEST(InfoPanel26, OwnAndPeerLines) {
    WindowsDriver driver;
    info_panel_cases::ownAndPeerLines(driver);
}

TEST(InfoPanel26, ChannelRefusalsAndSettings) {
    WindowsDriver driver;
    info_panel_cases::channelRefusalsAndSettings(driver);
}

TEST(InfoPanel26, PluginsMenu) {
    WindowsDriver driver;
    info_panel_cases::pluginsMenu(driver);
}

TEST(InfoPanel26, BlocksCountedOnBothSides) {
    WindowsDriver driver;
    info_panel_cases::blocksCountedOnBothSides(driver);
}

TEST(InfoPanel26, RefreshWithinItsBoundThenIdle) {
    WindowsDriver driver;
    info_panel_cases::refreshWithinItsBoundThenIdle(driver);
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    if (!own_window_station::enter(L"ValdraInfoPanel26", &exitCode)) {
        return exitCode;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
