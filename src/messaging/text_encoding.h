#pragma once
// Texts that reach the plugin in another encoding than the core's UTF-8.

#include <string>
#include <string_view>

// Every byte is the character of that number.
std::string latin1ToUtf8(std::string_view latin1);
