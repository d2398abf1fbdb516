#pragma once
// Number texts of the record and the peer commands, read by the C locale's rules, whatever
// the process's locale. What does not fit its type, or is no number, reads as 0.
//
// A number may stand between white space and carry a "+", a "-" or a U+2212 minus sign; a
// coordinate may also have a fraction on one side of its point only and an exponent. The
// patterns never capture such texts; they are read so that a number means the same here as
// it always has. Digits are ASCII digits: those of other scripts read as 0.

#include "host/voice_types.h"

#include <string_view>

namespace readers {

float readCoordinate(std::string_view text);  // "," is read as a decimal point
int readInt(std::string_view text);
ClientId readClientId(std::string_view text);

}  // namespace readers
