#include "readers/number_reader.h"

#include "readers/unicode_classes.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace readers {

namespace {

const std::string_view kMinusSign = "\xE2\x88\x92";  // U+2212

std::string_view withoutSurroundingSpaces(std::string_view text) {
    while (const size_t length = leadingSpaceLength(text)) {
        text.remove_prefix(length);
    }
    while (const size_t length = trailingSpaceLength(text)) {
        text.remove_suffix(length);
    }
    return text;
}

// The number in the characters from_chars reads: ASCII digits, signs, "." (for "," too) and
// "e"; false when the text holds any other character. The grammar is checked afterwards.
bool toPlainCharacters(std::string_view text, std::string* plain) {
    text = withoutSurroundingSpaces(text);
    plain->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isAsciiDigit(c) || c == '+' || c == '-' || c == '.') {
            *plain += c;
        } else if (c == ',') {
            *plain += '.';
        } else if (c == 'e' || c == 'E') {
            *plain += 'e';
        } else if (text.compare(i, kMinusSign.size(), kMinusSign) == 0) {
            *plain += '-';
            i += kMinusSign.size() - 1;
        } else {
            return false;
        }
    }
    return true;
}

// The form the grammar captures, in ASCII: what toPlainCharacters would copy unchanged.
bool isPlainAlready(std::string_view text) {
    for (const char c : text) {
        if (!isAsciiDigit(c) && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// The characters from_chars reads, in plain or in the storage.
bool plainNumber(std::string_view text, std::string* storage, std::string_view* plain) {
    if (isPlainAlready(text)) {
        *plain = text;  // nearly every number: read where it stands
        return true;
    }
    if (!toPlainCharacters(text, storage)) {
        return false;
    }
    *plain = *storage;
    return true;
}

// from_chars takes no "+": drop one that stands before an unsigned number.
bool dropPlusSign(std::string_view* number) {
    if (number->empty() || number->front() != '+') {
        return true;
    }
    number->remove_prefix(1);
    return number->empty() || (number->front() != '+' && number->front() != '-');
}

template <typename Integer>
Integer readWholeInteger(std::string_view text) {
    std::string storage;
    std::string_view number;
    if (!plainNumber(text, &storage, &number) || number.find_first_of(".e") != std::string_view::npos) {
        return 0;
    }
    Integer value = 0;
    if (!dropPlusSign(&number)) {
        return 0;
    }
    const std::from_chars_result read = std::from_chars(number.data(), number.data() + number.size(), value, 10);
    const bool whole = read.ec == std::errc() && read.ptr == number.data() + number.size();
    return whole ? value : 0;
}

}  // namespace

float readCoordinate(std::string_view text) {
    std::string storage;
    std::string_view number;
    if (!plainNumber(text, &storage, &number) || !dropPlusSign(&number)) {
        return 0.0f;
    }
    // Beyond the double range, and below its smallest step, from_chars reports the range:
    // both read as 0, as a coordinate beyond the single-precision range does.
    double value = 0.0;
    const std::from_chars_result read =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (read.ec != std::errc() || read.ptr != number.data() + number.size()) {
        return 0.0f;
    }
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
        return 0.0f;
    }
    return static_cast<float>(value);
}

int readInt(std::string_view text) {
    return readWholeInteger<int>(text);
}

ClientId readClientId(std::string_view text) {
    return readWholeInteger<ClientId>(text);
}

}  // namespace readers
