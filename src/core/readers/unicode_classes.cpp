#include "readers/unicode_classes.h"

#include <algorithm>
#include <iterator>

namespace readers {

namespace {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

// The decimal digits (category Nd) of the Basic Multilingual Plane, in order. Digits beyond
// it (mathematical, Osmanya, ...) are not digits here: the patterns have always read a text
// one UTF-16 unit at a time, and half of a surrogate pair is no digit.
constexpr CodePointRange kDecimalDigits[] = {
    {0x0030, 0x0039}, {0x0660, 0x0669}, {0x06F0, 0x06F9}, {0x07C0, 0x07C9}, {0x0966, 0x096F}, {0x09E6, 0x09EF},
    {0x0A66, 0x0A6F}, {0x0AE6, 0x0AEF}, {0x0B66, 0x0B6F}, {0x0BE6, 0x0BEF}, {0x0C66, 0x0C6F}, {0x0CE6, 0x0CEF},
    {0x0D66, 0x0D6F}, {0x0DE6, 0x0DEF}, {0x0E50, 0x0E59}, {0x0ED0, 0x0ED9}, {0x0F20, 0x0F29}, {0x1040, 0x1049},
    {0x1090, 0x1099}, {0x17E0, 0x17E9}, {0x1810, 0x1819}, {0x1946, 0x194F}, {0x19D0, 0x19D9}, {0x1A80, 0x1A89},
    {0x1A90, 0x1A99}, {0x1B50, 0x1B59}, {0x1BB0, 0x1BB9}, {0x1C40, 0x1C49}, {0x1C50, 0x1C59}, {0xA620, 0xA629},
    {0xA8D0, 0xA8D9}, {0xA900, 0xA909}, {0xA9D0, 0xA9D9}, {0xA9F0, 0xA9F9}, {0xAA50, 0xAA59}, {0xABF0, 0xABF9},
    {0xFF10, 0xFF19},
};

// White space (categories Zs, Zl, Zp, the ASCII controls tab to carriage return, and NEL).
constexpr CodePointRange kSpaces[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

template <size_t N>
bool inRanges(const CodePointRange (&ranges)[N], char32_t c) {
    const CodePointRange* after =
        std::upper_bound(std::begin(ranges), std::end(ranges), c,
                         [](char32_t value, const CodePointRange& r) { return value < r.first; });
    return after != std::begin(ranges) && c <= std::prev(after)->last;
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

struct Decoded {
    char32_t codePoint = 0;
    size_t length = 0;  // 0: no valid character of the Basic Multilingual Plane starts here
};

// Both classes lie in the Basic Multilingual Plane, so four-byte sequences need no decoding.
// An overlong form is no character (decoders turn it into U+FFFD).
Decoded decodeBmp(std::string_view text, size_t at) {
    const size_t left = text.size() - at;
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && isContinuation(text[at + 1])) {
        return {static_cast<char32_t>((lead & 0x1F) << 6 | (text[at + 1] & 0x3F)), 2};
    }
    if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && isContinuation(text[at + 1]) && isContinuation(text[at + 2])) {
        const char32_t c =
            static_cast<char32_t>((lead & 0x0F) << 12 | (text[at + 1] & 0x3F) << 6 | (text[at + 2] & 0x3F));
        // An encoded surrogate passes, but belongs to neither class.
        if (c >= 0x800) {
            return {c, 3};
        }
    }
    return {};
}

size_t spaceLengthAt(std::string_view text, size_t at) {
    const Decoded d = decodeBmp(text, at);
    return d.length > 0 && inRanges(kSpaces, d.codePoint) ? d.length : 0;
}

}  // namespace

size_t nonAsciiDigitLength(std::string_view text, size_t at) {
    const Decoded d = decodeBmp(text, at);
    return d.length > 0 && inRanges(kDecimalDigits, d.codePoint) ? d.length : 0;
}

size_t leadingSpaceLength(std::string_view text) {
    return text.empty() ? 0 : spaceLengthAt(text, 0);
}

size_t trailingSpaceLength(std::string_view text) {
    // A valid sequence decodes the same whatever precedes it (a broken one before it ends at
    // its lead byte), so the last one to three bytes can be tried on their own.
    for (size_t length = 1; length <= 3 && length <= text.size(); ++length) {
        if (spaceLengthAt(text, text.size() - length) == length) {
            return length;
        }
    }
    return 0;
}

}  // namespace readers
