#pragma once
// The two character classes the readers need, on UTF-8 text: the decimal digits the patterns
// accept and the white space the number rules skip around a number. Both take a character
// only in its valid, shortest encoding; any other byte sequence belongs to neither class.

#include <cstddef>
#include <string_view>

namespace readers {

inline bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length in bytes of the decimal digit that starts at text[at], which is not ASCII.
size_t nonAsciiDigitLength(std::string_view text, size_t at);

// Length in bytes of the decimal digit that starts at text[at]: a digit of any script of the
// Basic Multilingual Plane (Unicode category Nd, so Arabic-Indic or fullwidth digits too); 0
// when none starts there. Inline for the ASCII digits, which make up nearly every text.
inline size_t decimalDigitLength(std::string_view text, size_t at) {
    if (at >= text.size()) {
        return 0;
    }
    if (static_cast<unsigned char>(text[at]) < 0x80) {
        return isAsciiDigit(text[at]) ? 1 : 0;
    }
    return nonAsciiDigitLength(text, at);
}

// Length in bytes of the white space character that starts the text, or that ends it; 0
// when there is none.
size_t leadingSpaceLength(std::string_view text);
size_t trailingSpaceLength(std::string_view text);

}  // namespace readers
