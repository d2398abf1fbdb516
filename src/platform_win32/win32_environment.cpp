// The environment through the Windows API, in UTF-16.

#include "platform_services.h"
#include "win32_text.h"

#include <windows.h>

namespace services {

std::optional<std::string> environmentVariable(const char* name) {
    const std::wstring wideName = win32_text::wide(name);
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return std::nullopt;
        }
        return std::string();
    }
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    // The second call leaves the terminator out of its count, so "left" gives size 5 and length 4.
    // If the value grew between the calls, length is not below size and the result is empty.
    value.resize(length < size ? length : 0);
    return win32_text::utf8(value);
}

}  // namespace services
