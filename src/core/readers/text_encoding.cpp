/*
 * Turns Latin-1 text into UTF-8, copying only when a byte above 0x7F makes it necessary. The
 * result views either the input or the storage, so both must stay alive and unchanged while it is
 * used.
 */
#include "readers/text_encoding.h"

#include <cstdint>
#include <cstring>

namespace {

// Eight bytes at a time: a command may be a MiB long.
bool isAscii(std::string_view text) {
    const uint64_t highBits = 0x8080808080808080ULL;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        // memcpy reads the word from an address that need not be aligned for uint64_t.
        std::memcpy(&word, text.data() + i, sizeof word);
        if ((word & highBits) != 0) {
            return false;
        }
    }
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string_view latin1AsUtf8(std::string_view latin1, std::string* storage) {
    if (isAscii(latin1)) {
        return latin1;
    }
    storage->clear();
    storage->reserve(latin1.size() * 2);
    for (const char c : latin1) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // 0xE9 becomes 0xC3 0xA9: its top two bits go into the lead byte, its low six into the
        // second.
        if (byte < 0x80) {
            *storage += c;
        } else {
            *storage += static_cast<char>(0xC0 | (byte >> 6));
            *storage += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return *storage;
}
