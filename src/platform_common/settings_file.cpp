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

namespace {

const char kSettingsFile[] = "valdra_radio/settings.ini";

// Whether the text reads as it should: each key set as set, every other as before.
bool readsAsSet(const std::string& before, const std::string& after, const services::SettingsFile& values) {
    for (const SettingsKey& key : kSettingsKeys) {
        const std::optional<std::string>& set = values.*key.field;
        const std::optional<std::string> expected = set ? set : settings_text::valueOf(before, key.name);
        if (settings_text::valueOf(after, key.name) != expected) {
            return false;
        }
    }
    return true;
}

}  // namespace

namespace services {

bool writeSettingsFile(const std::string& configFolder, const SettingsFile& values) {
    if (configFolder.empty()) {
        return false;
    }
    const std::string path = childPath(configFolder, kSettingsFile);
    std::string before;
    if (platform_calls::isFile(path)) {
        const std::optional<std::string> text = readFile(path);
        if (!text) {
            return false;  // what cannot be read cannot be kept
        }
        before = *text;
    } else if (!makeFolders(childPath(configFolder, "valdra_radio"))) {
        return false;
    }
    std::string after = before;
    for (const SettingsKey& key : kSettingsKeys) {
        if (const std::optional<std::string>& value = values.*key.field) {
            after = settings_text::withValue(after, key.name, *value);
        }
    }
    if (!readsAsSet(before, after, values)) {
        return false;
    }
    return after == before || platform_calls::writePrivateFileAtomically(path, after);
}

}  // namespace services
