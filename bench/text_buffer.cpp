/*
 * Builds text in a fixed array by copying each piece behind the last one. The number methods
 * format into a local array and hand the result to the sized append, which keeps size_ within
 * kCapacity by cutting off the excess.
 */
#include "text_buffer.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace bench {

void TextBuffer::append(const char* text, size_t size) {
    const size_t room = kCapacity - size_;
    const size_t taken = size < room ? size : room;
    std::memcpy(text_ + size_, text, taken);
    size_ += taken;
}

void TextBuffer::append(const char* text) {
    append(text, std::strlen(text));
}

void TextBuffer::appendInt(int value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    append(digits, static_cast<size_t>(result.ptr - digits));
}

void TextBuffer::appendCoordinate(float value) {
    char digits[64];
    const double v = value;
    auto result = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::general, 6);
    // Six significant digits turn to an exponent below 1e-4 and from 1e6 on. Tiny values become
    // "0", without a sign; 1234567 first gives "1.23457e+06", is read back as 1234570 and written
    // out as "1234570".
    if (std::memchr(digits, 'e', static_cast<size_t>(result.ptr - digits)) != nullptr) {
        if (std::fabs(v) < 1e-4) {
            append("0", 1);
            return;
        }
        double rounded = 0;
        std::from_chars(digits, result.ptr, rounded);
        result = std::to_chars(digits, digits + sizeof digits, rounded, std::chars_format::fixed, 0);
    }
    append(digits, static_cast<size_t>(result.ptr - digits));
}

void TextBuffer::assign(const TextBuffer& other) {
    std::memcpy(text_, other.text_, other.size_);
    size_ = other.size_;
}

bool TextBuffer::operator==(const TextBuffer& other) const {
    return size_ == other.size_ && std::memcmp(text_, other.text_, size_) == 0;
}

const char* TextBuffer::c_str() {
    // The array has one byte beyond kCapacity for this terminator, which the next append
    // overwrites.
    text_[size_] = '\0';
    return text_;
}

}  // namespace bench
