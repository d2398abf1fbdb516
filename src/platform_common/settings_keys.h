#pragma once
// The keys of the settings file, each with the field of services::SettingsFile it fills: a
// key more is a line more here (and its field). The reader (settings_file.cpp) reads each of
// them, tests/unit/test_settings_text.cpp holds each to QSettings.

#include "platform_services.h"

#include <optional>
#include <string>

struct SettingsKey {
    const char* name;  // as the file writes it, in its General section
    std::optional<std::string> services::SettingsFile::*field;
};

inline constexpr SettingsKey kSettingsKeys[] = {
    {"channelPath", &services::SettingsFile::channelPath},
    {"channelPassword", &services::SettingsFile::channelPassword},
    {"shortRadioEar", &services::SettingsFile::shortRadioEar},
    {"shortRadioVolume", &services::SettingsFile::shortRadioVolume},
    {"longRadioEar", &services::SettingsFile::longRadioEar},
    {"longRadioVolume", &services::SettingsFile::longRadioVolume},
};
