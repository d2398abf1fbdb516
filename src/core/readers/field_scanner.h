#pragma once
// The pieces the record and command patterns are made of, read forward from a position in
// UTF-8 text: literal text, runs of decimal digits and coordinates. Every separator that
// follows a piece is neither a digit nor a decimal mark, so each piece has one reading only
// (the longest) and a pattern either matches at a position or does not: no backtracking.

#include <cstddef>
#include <string_view>

namespace readers {

class FieldScanner {
public:
    FieldScanner(std::string_view text, size_t at) : text_(text), at_(at) {}

    // Each reads its piece at the current position and moves past it; false, and the
    // position unspecified, when the piece is not there.
    bool literal(std::string_view expected);
    bool digits(std::string_view* field);  // one or more decimal digits
    bool digit(std::string_view* field);   // exactly one decimal digit
    // An optional "-", digits, and optionally one of the decimal marks followed by digits.
    bool coordinate(std::string_view decimalMarks, std::string_view* field);

private:
    size_t endOfDigits(size_t from) const;

    std::string_view text_;
    size_t at_;
};

// The first occurrence of `literal` (not empty) from `from` on, or npos.
size_t findLiteral(std::string_view text, std::string_view literal, size_t from);

// The leftmost match of a pattern that opens with the literal `opening`: `readAt(position)`
// is tried at each occurrence of it, from the left, and the first reading it gives is the
// result. Linear in the text: a reading that fails stops at the latest where the digits and
// separators after the opening end, and none of them can start another opening.
template <typename Reading, typename ReadAt>
Reading findLeftmost(std::string_view text, std::string_view opening, ReadAt readAt) {
    for (size_t at = findLiteral(text, opening, 0); at != std::string_view::npos;
         at = findLiteral(text, opening, at + 1)) {
        if (Reading found = readAt(at)) {
            return found;
        }
    }
    return Reading();
}

}  // namespace readers
