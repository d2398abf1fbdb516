/*
 * Reads little-endian words and length-prefixed texts from one position that only moves forward
 * and stops at the input's end.
 */
#include "fuzz_input.h"

#include <algorithm>

uint8_t FuzzInput::byte() {
    return empty() ? 0 : data_[position_++];
}

uint16_t FuzzInput::word() {
    // A statement of its own, because the operands of | may be evaluated in either order.
    const uint16_t low = byte();
    return static_cast<uint16_t>(low | (byte() << 8));
}

std::string FuzzInput::text() {
    const size_t wanted = word();
    const size_t length = std::min(wanted, size_ - std::min(position_, size_));
    std::string bytes(reinterpret_cast<const char*>(data_ + position_), length);
    position_ += length;
    return bytes;
}
