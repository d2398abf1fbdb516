/*
 * Puts text on the clipboard through GameClipboard and aborts on failure, so no benchmark goes on
 * with older text.
 */
#include "clipboard_writer.h"

#include "player/windows/game_clipboard.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

void dropChangeNotices() {
    MSG message;
    // The null window takes the notices of every window this thread owns.
    while (PeekMessageW(&message, nullptr, WM_CLIPBOARDUPDATE, WM_CLIPBOARDUPDATE, PM_REMOVE)) {
    }
}

}  // namespace

void writeClipboard(const std::string& utf8) {
    if (!GameClipboard::write(utf8)) {
        std::fprintf(stderr, "clipboard writer: the clipboard took no text (error %lu)\n", GetLastError());
        std::abort();
    }
    dropChangeNotices();
}

}  // namespace bench
