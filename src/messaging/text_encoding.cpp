/*
 * Turns Latin-1 bytes into UTF-8: pure ASCII comes back as the input view itself, anything else as
 * a view into the caller's storage, valid while that string lives unchanged.
 */
#include "messaging/text_encoding.h"

#include <algorithm>

std::string_view latin1AsUtf8(std::string_view latin1, std::string* storage) {
    const auto beyondAscii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    if (std::none_of(latin1.begin(), latin1.end(), beyondAscii)) {
        return latin1;
    }
    storage->clear();
    // A byte becomes two at most: 0xE9 gives 0xC3 0xA9.
    storage->reserve(latin1.size() * 2);
    for (const char c : latin1) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            *storage += c;
        } else {
            *storage += static_cast<char>(0xC0 | (byte >> 6));
            *storage += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return *storage;
}
