#include "win32_clipboard_watch.h"

#include "message_window.h"
#include "win32_text.h"

#include <windows.h>

#include <cwchar>

namespace {

// The clipboard's UTF-16 text, which need not end in a NUL within its block.
std::wstring unicodeText(HANDLE data) {
    const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
    if (text == nullptr) {
        return std::wstring();
    }
    const size_t capacity = GlobalSize(data) / sizeof(wchar_t);
    std::wstring copy(text, wcsnlen(text, capacity));
    GlobalUnlock(data);
    return copy;
}

// Programs put CRLF line ends on the clipboard; the core reads LF, as Qt hands it over.
std::wstring withLineFeeds(std::wstring text) {
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')) {
            text[kept++] = text[i];
        }
    }
    text.resize(kept);
    return text;
}

}  // namespace

Win32ClipboardWatch::Win32ClipboardWatch(std::function<void()> changed)
    : id(MessageWindow::instance()->addWatch(std::move(changed))) {}

Win32ClipboardWatch::~Win32ClipboardWatch() {
    if (MessageWindow* window = MessageWindow::instance()) {
        window->removeWatch(id);
    }
}

namespace services {

std::unique_ptr<ClipboardWatch> watchClipboard(std::function<void()> changed) {
    if (MessageWindow::instance() == nullptr) {
        return nullptr;
    }
    return std::make_unique<Win32ClipboardWatch>(std::move(changed));
}

std::string clipboardText() {
    MessageWindow* window = MessageWindow::instance();
    // Opened for the services' window: opened for no window, the clipboard may let in two
    // openers of no window at once (Wine does), and the text would be read half written.
    // The program that wrote it may hold the clipboard open a moment longer.
    if (!OpenClipboard(window != nullptr ? window->handle() : nullptr)) {
        if (window != nullptr) {
            window->retryClipboardSoon();
        }
        return std::string();
    }
    std::wstring text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = unicodeText(data);
    }
    CloseClipboard();
    return win32_text::utf8(withLineFeeds(std::move(text)));
}

}  // namespace services
