/*
 * Converts text between UTF-8 and UTF-16, calling Windows twice each way: once to measure, once to
 * fill a string of that length.
 */
#include "win32_text.h"

#include <windows.h>

#include <climits>

namespace win32_text {

std::wstring wide(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) {
        return std::wstring();
    }
    const int size = static_cast<int>(utf8.size());
    // With the size passed, the input needs no terminator and the length counts none.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), length);
    }
    return text;
}

std::string utf8(std::wstring_view wide) {
    // One UTF-16 unit takes at most three UTF-8 bytes, so this bound keeps the measured length
    // within an int.
    if (wide.empty() || wide.size() > INT_MAX / 3) {
        return std::string();
    }
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    }
    return text;
}

}  // namespace win32_text
