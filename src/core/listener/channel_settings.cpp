/*
 * Answers where the game channel is and its password, putting the environment before the settings
 * file and the file before the built-in values. The file's values stay as loadChannelSettings
 * found them, while the environment is asked again at each call. The radio settings share the
 * folder, the file's shown path and the last warning kept here.
 */
#include "listener/channel_settings.h"

#include "host/host.h"
#include "platform_services.h"

#include <algorithm>
#include <optional>

namespace {

std::string folder;
std::optional<std::string> filePath;
std::optional<std::string> filePassword;
std::string fileInUse;
std::string lastWarning;

// Only presence counts: an empty text that is present still wins over the sources after it.
std::string setting(const char* variable, const std::optional<std::string>& fileValue, const char* builtIn) {
    if (std::optional<std::string> value = services::environmentVariable(variable)) {
        return *value;
    }
    return fileValue ? *fileValue : std::string(builtIn);
}

}  // namespace

void clearChannelSettings() {
    folder.clear();
    filePath.reset();
    filePassword.reset();
    fileInUse.clear();
    lastWarning.clear();
}

void loadChannelSettings(const std::string& configFolder) {
    // Clearing first leaves nothing of an earlier load on the early returns. It also empties
    // folder, so configFolder must not be the reference settingsFolder() returns.
    clearChannelSettings();
    folder = configFolder;
    if (configFolder.empty()) {
        return;
    }
    const std::optional<services::SettingsFile> file = services::readSettingsFile(configFolder);
    if (!file) {
        return;
    }
    filePath = file->channelPath;
    filePassword = file->channelPassword;
    fileInUse = file->shownPath;
    if (file->othersCanRead) {
        warnOfSettings(file->shownPath + " can be read by other users; it holds the channel password");
    }
}

const std::string& settingsFileInUse() {
    return fileInUse;
}

void noteSettingsFile(const std::string& shownPath) {
    fileInUse = shownPath;
}

const std::string& lastSettingsWarning() {
    return lastWarning;
}

void warnOfSettings(const std::string& text) {
    lastWarning = text;
    logNotice(text, kLogWarning);
}

const std::string& settingsFolder() {
    return folder;
}

std::vector<std::string> channelNames(const std::string& text) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size()) {
        // "A//B" gives "A", skips the empty name, then takes "B" up to the text's end at 4; start
        // becomes 5 and the loop ends.
        const size_t slash = std::min(text.find('/', start), text.size());
        if (slash > start) {
            names.push_back(text.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return names;
}

std::vector<std::string> channelPath() {
    return channelNames(channelPathText());
}

std::string channelPathText() {
    return setting(kChannelPathVariable, filePath, VALDRA_CHANNEL_PATH_DEFAULT);
}

std::string channelPassword() {
    return setting(kChannelPasswordVariable, filePassword, VALDRA_CHANNEL_PASSWORD_DEFAULT);
}
