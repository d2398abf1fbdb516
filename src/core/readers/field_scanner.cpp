/*
 * Reads the pieces of a text pattern forward from a byte position and finds where a pattern may
 * open. Each FieldScanner read tests its piece at at_ and moves at_ past it on success, so a
 * pattern is a chain of calls in the order of its text. The fields handed out are views into the
 * scanned text, which must outlive them.
 */
#include "readers/field_scanner.h"

#include "readers/unicode_classes.h"

#include <cstring>

namespace readers {

namespace {

// A plain loop: the literals are a few bytes long, shorter than a call to memcmp is worth.
bool literalAt(std::string_view text, size_t at, std::string_view literal) {
    // The subtraction is unsigned, so at must not lie past the end of the text.
    if (text.size() - at < literal.size()) {
        return false;
    }
    for (size_t i = 0; i < literal.size(); ++i) {
        if (text[at + i] != literal[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

size_t findLiteral(std::string_view text, std::string_view literal, size_t from) {
    // memchr for the first byte: string_view::find compares at every byte.
    while (from + literal.size() <= text.size()) {
        // The count covers just the starts where the literal still fits: 10 bytes of text, a
        // 4-byte literal and from 2 give 5, the starts 2 to 6.
        const void* first = std::memchr(text.data() + from, literal.front(), text.size() - literal.size() + 1 - from);
        if (first == nullptr) {
            return std::string_view::npos;
        }
        const size_t at = static_cast<size_t>(static_cast<const char*>(first) - text.data());
        if (literalAt(text, at, literal)) {
            return at;
        }
        from = at + 1;
    }
    return std::string_view::npos;
}

bool FieldScanner::literal(std::string_view expected) {
    if (!literalAt(text_, at_, expected)) {
        return false;
    }
    at_ += expected.size();
    return true;
}

bool FieldScanner::digits(std::string_view* field) {
    const size_t end = endOfDigits(at_);
    if (end == at_) {
        return false;
    }
    *field = text_.substr(at_, end - at_);
    at_ = end;
    return true;
}

bool FieldScanner::digit(std::string_view* field) {
    const size_t length = decimalDigitLength(text_, at_);
    if (length == 0) {
        return false;
    }
    *field = text_.substr(at_, length);
    at_ += length;
    return true;
}

bool FieldScanner::coordinate(std::string_view decimalMarks, std::string_view* field) {
    const size_t start = at_;
    const size_t whole = at_ < text_.size() && text_[at_] == '-' ? at_ + 1 : at_;
    size_t end = endOfDigits(whole);
    if (end == whole) {
        return false;
    }
    // For "-3.25;" with "." as the mark, whole is 1, end is 2 and fractionEnd is 5, so the field
    // is "-3.25".
    if (end < text_.size() && decimalMarks.find(text_[end]) != std::string_view::npos) {
        const size_t fractionEnd = endOfDigits(end + 1);
        // A mark without digits after it is left unread: what follows must then match it.
        if (fractionEnd > end + 1) {
            end = fractionEnd;
        }
    }
    *field = text_.substr(start, end - start);
    at_ = end;
    return true;
}

size_t FieldScanner::endOfDigits(size_t from) const {
    size_t end = from;
    // The length is 0 at the end of the text too, which ends the loop there.
    while (const size_t length = decimalDigitLength(text_, end)) {
        end += length;
    }
    return end;
}

}  // namespace readers
