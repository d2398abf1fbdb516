#pragma once
// Where the game's players meet: the dedicated channel's path and password. Each comes from
// the environment (VALDRA_CHANNEL_PATH, "/"-separated names, and VALDRA_CHANNEL_PASSWORD),
// else from the settings file, else from the values built in.

#include <string>
#include <vector>

// Reads "valdra_radio/settings.ini" under the user's configuration folder (keys channelPath
// and channelPassword); a file others may read is logged, since it holds the password.
void loadChannelSettings(const std::string& configFolder);
// Forgets what the file said, and the folder.
void clearChannelSettings();
// The configuration folder the settings file was looked for in; "" before loading.
const std::string& settingsFolder();

// The environment variables that set them, winning over the file.
inline constexpr char kChannelPathVariable[] = "VALDRA_CHANNEL_PATH";
inline constexpr char kChannelPasswordVariable[] = "VALDRA_CHANNEL_PASSWORD";
// The settings file last read, as the log shows its path ("" while none was found), and the
// last warning the settings gave ("" for none); warnOfSettings logs one and keeps it.
const std::string& settingsFileInUse();
void noteSettingsFile(const std::string& shownPath);
const std::string& lastSettingsWarning();
void warnOfSettings(const std::string& text);

std::vector<std::string> channelPath();  // the names from the top down, none empty
std::string channelPathText();           // the path as it is written, "/" between the names
std::string channelPassword();
// The names a path's text gives, from the top down, none empty.
std::vector<std::string> channelNames(const std::string& pathText);
