// The settings file, read alike on every platform: its values as Qt's ini format gives them
// (settings_text.h), the file itself through the platform's calls.

#include "platform_calls.h"
#include "platform_services.h"
#include "settings_keys.h"
#include "settings_text.h"

namespace services {

std::optional<SettingsFile> readSettingsFile(const std::string& configFolder) {
    if (configFolder.empty()) {
        return std::nullopt;
    }
    const std::string path = childPath(configFolder, "valdra_radio/settings.ini");
    if (!platform_calls::isFile(path)) {
        return std::nullopt;
    }
    // A file that cannot be read holds no key, as QSettings reads it.
    const std::string text = readFile(path).value_or(std::string());
    SettingsFile found;
    for (const SettingsKey& key : kSettingsKeys) {
        found.*key.field = settings_text::valueOf(text, key.name);
    }
    found.othersCanRead = platform_calls::othersCanRead(path);
    found.shownPath = clientPath(path);
    return found;
}

}  // namespace services
