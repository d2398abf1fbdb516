#include "floor_clipboard.h"

#include <windows.h>

#include <climits>
#include <cwchar>

namespace bench {

namespace {

// The clipboard is opened for a window, as the plugin opens it for its services' window.
HWND floorWindow() {
    static const HWND window = [] {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ValdraBenchFloor";
        RegisterClassW(&windowClass);
        return CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               windowClass.hInstance, nullptr);
    }();
    return window;
}

}  // namespace

const char* FloorClipboard::read(size_t* size) {
    *size = 0;
    if (!OpenClipboard(floorWindow())) {
        return "";
    }
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            *size = convert(text, wcsnlen(text, GlobalSize(data) / sizeof(wchar_t)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return utf8.data();
}

// One conversion into a buffer that holds the longest result (3 bytes a UTF-16 unit), grown
// only when a longer text comes; then CR LF folded to LF in place.
size_t FloorClipboard::convert(const wchar_t* text, size_t length) {
    if (length == 0 || length > INT_MAX / 3) {
        return 0;
    }
    if (utf8.size() < 3 * length + 1) {
        utf8.resize(3 * length + 1);
    }
    char* out = utf8.data();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out,
                                          static_cast<int>(utf8.size()), nullptr, nullptr);
    size_t kept = 0;
    for (int i = 0; i < bytes; ++i) {
        if (!(out[i] == '\r' && i + 1 < bytes && out[i + 1] == '\n')) {
            out[kept++] = out[i];
        }
    }
    return kept;
}

}  // namespace bench
