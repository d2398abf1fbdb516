// The Windows settings window's picture for the README, rendered under Wine by
// tools/render_settings_window.sh:
//   valdra_settings_picture.exe OUT.bmp
// The module is loaded as the client loads it, with a settings file of a squad leader on two
// nets; its window, opened on the main thread as the Plugins menu opens it, is copied from the
// screen (Wine's X11 driver, on a virtual X display) and written as a 32-bit BMP.

#include "api26/plugin_exports.h"
#include "player/client/plugin_library26.h"
#include "player/client/sim_client.h"
#include "player/windows/message_pump.h"
#include "win32_settings_controls.h"
#include "win32_text.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kSettings[] =
    "channelPath=PvP_VYN/RT\r\n"
    "channelPassword=the-password-of-your-server\r\n"
    "longRadioEar=left\r\n"
    "longRadioVolume=100\r\n"
    "shortRadioEar=right\r\n"
    "shortRadioVolume=80\r\n";

std::wstring windowsPath(std::string path) {
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return win32_text::wide(path);
}

bool writeFile(const std::wstring& path, const void* bytes, DWORD size) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool ok = file != INVALID_HANDLE_VALUE && WriteFile(file, bytes, size, &written, nullptr) && written == size;
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    return ok;
}

// The window's client area (a display without a window manager draws no frame), as a
// top-down 32-bit BMP.
bool paint(HWND window, const std::wstring& out) {
    RECT frame = {};
    GetClientRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    const HGDIOBJ before = SelectObject(memory, bitmap);
    const HDC shown = GetDC(window);
    const bool painted = BitBlt(memory, 0, 0, width, height, shown, 0, 0, SRCCOPY) != FALSE;
    ReleaseDC(window, shown);
    GdiFlush();
    BITMAPFILEHEADER head = {};
    const DWORD pixelBytes = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    head.bfType = 0x4D42;
    head.bfOffBits = sizeof head + sizeof info.bmiHeader;
    head.bfSize = head.bfOffBits + pixelBytes;
    std::vector<char> file(head.bfSize);
    std::memcpy(file.data(), &head, sizeof head);
    std::memcpy(file.data() + sizeof head, &info.bmiHeader, sizeof info.bmiHeader);
    std::memcpy(file.data() + head.bfOffBits, pixels, pixelBytes);
    SelectObject(memory, before);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return painted && writeFile(out, file.data(), static_cast<DWORD>(file.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.bmp\n", argv[0]);
        return 2;
    }
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring folder = std::wstring(temp) + L"valdra-settings-picture\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"valdra_radio").c_str(), nullptr);
    writeFile(folder + L"valdra_radio\\settings.ini", kSettings, sizeof kSettings - 1);
    sim::SimClient client;
    client.configPath = win32_text::utf8(folder);
    client.setStatus(1, 4);
    client.addClient(1, client.addChannel({"Lobby"}));
    const std::wstring modulePath = windowsPath(VALDRA_MODULE_PATH);
    sim::PluginLibrary26 module(win32_text::utf8(modulePath));
    const HMODULE dll = GetModuleHandleW(modulePath.c_str());
    const auto configure = dll != nullptr ? reinterpret_cast<valdra26::ConfigureFn>(
                                                reinterpret_cast<void*>(GetProcAddress(dll, "ts3plugin_configure")))
                                          : nullptr;
    if (!module.loaded() || configure == nullptr) {
        std::fprintf(stderr, "cannot load the module: %s\n", module.error().c_str());
        return 1;
    }
    module.setFunctionPointers(client.functions26());
    module.init();
    configure(nullptr, nullptr);
    message_pump::serveFor(300);
    const HWND window = FindWindowW(nullptr, win32_settings::kTitle);
    const bool saved = window != nullptr && paint(window, win32_text::wide(argv[1]));
    module.shutdown();
    if (!saved) {
        std::fprintf(stderr, "no picture of the window\n");
    }
    return saved ? 0 : 1;
}
