// The settings file, read as Qt's ini format reads it, and the environment.

#include "platform_services.h"
#include "settings_text.h"
#include "win32_text.h"

#include <windows.h>

namespace services {

std::optional<SettingsFile> readSettingsFile(const std::string& configFolder) {
    const std::string path = childPath(configFolder, "valdra_radio/settings.ini");
    const DWORD attributes = GetFileAttributesW(win32_text::wide(path).c_str());
    if (configFolder.empty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    const std::string text = readFile(path).value_or(std::string());
    SettingsFile found;
    found.channelPath = settings_text::valueOf(text, "channelPath");
    found.channelPassword = settings_text::valueOf(text, "channelPassword");
    // A file in the user's own profile is the user's alone unless its owner shares it, as
    // Windows sets its access.
    found.othersCanRead = false;
    found.shownPath = clientPath(path);
    return found;
}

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
    value.resize(length < size ? length : 0);
    return win32_text::utf8(value);
}

}  // namespace services
