/*
 * Puts one UTF-8 text on the clipboard as CF_UNICODETEXT. The text is widened, the clipboard is
 * opened in the name of a hidden window made on first use, and a global block holding the text is
 * passed to the system.
 */
#include "player/windows/game_clipboard.h"

#include "win32_text.h"

#include <windows.h>

#include <cstring>

namespace {

const wchar_t kClassName[] = L"ValdraBridgeGame";
const int kOpenAttempts = 50;

HWND ownerWindow() {
    static HWND window = [] {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        RegisterClassW(&windowClass);
        return CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance,
                               nullptr);
    }();
    return window;
}

// Only one window can hold the clipboard open at a time, so a refusal is retried, up to 50 times
// with a 1 ms sleep after each.
bool openClipboard(HWND owner) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (OpenClipboard(owner)) {
            return true;
        }
        Sleep(1);
    }
    return false;
}

}  // namespace

bool GameClipboard::write(const std::string& utf8) {
    const std::wstring text = win32_text::wide(utf8);
    const HWND owner = ownerWindow();
    if (owner == nullptr || !openClipboard(owner)) {
        return false;
    }
    // The terminator counts too: "abc" takes (3 + 1) * 2 = 8 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool written = false;
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), text.c_str(), bytes);
        GlobalUnlock(block);
        EmptyClipboard();
        written = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        // After a successful SetClipboardData the system owns the block; it is still ours to free
        // only when the call failed.
        if (!written) {
            GlobalFree(block);
        }
    }
    CloseClipboard();
    return written;
}
