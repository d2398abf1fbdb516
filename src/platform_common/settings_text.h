#pragma once
// The settings file's values as Qt 5's QSettings (IniFormat) gives them, without Qt: every
// platform reads valdra_radio/settings.ini through this (settings_file.cpp), and
// tests/unit/test_settings_text.cpp holds it to QSettings' answers.

#include <optional>
#include <string>
#include <string_view>

namespace settings_text {

// The value of a key of the General section (the keys before any section header and those
// under [General]) as QSettings::value(key) would give it, in UTF-8, a string list (an
// unquoted value with commas) joined again with ','; nothing when the file has no such key.
// The key is a plain one: not empty, no '/' (a '/' names a key of another section).
std::optional<std::string> valueOf(std::string_view iniText, std::string_view key);

}  // namespace settings_text
