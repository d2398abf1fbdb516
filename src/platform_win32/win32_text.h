#pragma once
// The services' texts are UTF-8; the Windows API's are UTF-16.

#include <string>
#include <string_view>

namespace win32_text {

// Invalid sequences become U+FFFD either way.
std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view wide);

}  // namespace win32_text
