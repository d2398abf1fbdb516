#pragma once
// Reads a fuzzer's bytes from the front as a script of steps. Every read succeeds: once
// the bytes run out it answers zeros and empty texts, so any input is a valid script.

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return position_ >= size_; }
    uint8_t byte();
    uint16_t word();  // little-endian
    // A length word, then that many bytes (fewer when the input ends first).
    std::string text();

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};
