#pragma once
// The settings file's values as Qt 5's QSettings (IniFormat) gives them, without Qt: every
// platform reads valdra_radio/settings.ini through this (settings_file.cpp), and writes a key
// into it; tests/unit/test_settings_text.cpp holds both to QSettings' answers.

#include <optional>
#include <string>
#include <string_view>

namespace settings_text {

// The value of a key of the General section (the keys before any section header and those
// under [General]) as QSettings::value(key) would give it, in UTF-8, a string list (an
// unquoted value with commas) joined again with ','; nothing when the file has no such key.
// The key is a plain one: not empty, no '/' (a '/' names a key of another section).
std::optional<std::string> valueOf(std::string_view iniText, std::string_view key);

// The text with the key set to the value (UTF-8), as valueOf then reads it back: the key's
// last line in the General section gets the new value in place of the old one, the spaces
// and comment around it kept; a key the file lacks gets a line of its own before the first
// section header, or at the end. Every other byte stays as it was. The value is escaped as
// QSettings escapes it, so that it reads back whole in a file with or without a byte order
// mark. A file whose text swallows the new line (a value left open at its end) is for the
// caller to catch by reading the result back.
std::string withValue(std::string_view iniText, std::string_view key, std::string_view value);

}  // namespace settings_text
