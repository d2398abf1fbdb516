#include "clipboard_writer.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "clipboard writer: %s (error %lu)\n", what, GetLastError());
    std::abort();
}

HGLOBAL unicodeBlock(const std::string& utf8) {
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (static_cast<size_t>(length) + 1) * sizeof(wchar_t));
    if (block == nullptr) {
        fail("no memory for the clipboard");
    }
    auto* text = static_cast<wchar_t*>(GlobalLock(block));
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text, length);
    text[length] = L'\0';
    GlobalUnlock(block);
    return block;
}

void dropChangeNotices() {
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_CLIPBOARDUPDATE, WM_CLIPBOARDUPDATE, PM_REMOVE)) {
    }
}

}  // namespace

void writeClipboard(const std::string& utf8) {
    const HGLOBAL block = unicodeBlock(utf8);
    // Another program of the prefix may hold it open a moment.
    int attempts = 0;
    while (!OpenClipboard(nullptr)) {
        if (++attempts == 1000) {
            fail("the clipboard stays busy");
        }
        Sleep(1);
    }
    EmptyClipboard();
    if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) {
        GlobalFree(block);
        CloseClipboard();
        fail("the clipboard took no text");
    }
    CloseClipboard();
    dropChangeNotices();
}

}  // namespace bench
