#pragma once
// Texts that reach the plugin in another encoding than the core's UTF-8.

#include <string>
#include <string_view>

// Latin-1 as UTF-8: every byte is the character of that number. ASCII text, nearly every
// command, is its own UTF-8 and is handed back as it is; other text is converted into the
// storage, which the result then views.
std::string_view latin1AsUtf8(std::string_view latin1, std::string* storage);
