#pragma once
// The floor of reading the Windows clipboard: the calls the plugin makes (the format check,
// OpenClipboard, GetClipboardData(CF_UNICODETEXT), the lock, WideCharToMultiByte,
// CloseClipboard) and its CRLF folding, into buffers kept from one event to the next.

#include <cstddef>
#include <vector>

namespace bench {

class FloorClipboard {
public:
    // The clipboard's text in UTF-8, valid until the next read; empty when there is none.
    const char* read(size_t* size);

private:
    size_t convert(const wchar_t* text, size_t length);

    std::vector<char> utf8;
};

}  // namespace bench
