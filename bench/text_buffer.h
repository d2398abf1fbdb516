#pragma once
// Text composed without allocation, for the floors: a fixed buffer that drops what does not fit.

#include <cstddef>

namespace bench {

class TextBuffer {
public:
    static constexpr size_t kCapacity = 512;

    void clear() { size_ = 0; }
    void append(const char* text, size_t size);
    void append(const char* text);
    void appendInt(int value);
    void appendCoordinate(float value);  // as the plugin writes coordinates
    void assign(const TextBuffer& other);
    bool operator==(const TextBuffer& other) const;
    bool operator!=(const TextBuffer& other) const { return !(*this == other); }
    const char* c_str();
    size_t size() const { return size_; }
    const char* data() const { return text_; }

private:
    char text_[kCapacity + 1];
    size_t size_ = 0;
};

}  // namespace bench
