/*
 * Carries the settings between the running plugin and a form of text fields. It fills the form
 * from the values in force, checks what was typed, and writes and applies a form that passes. A
 * field whose environment variable is set is locked: the check does not judge it and the save
 * leaves it out. Saving repeats the check itself, so a caller need not have run it, and applies
 * nothing unless the file was written first.
 */
#include "plugin/settings_editor.h"

#include "host/host.h"
#include "listener/channel_settings.h"
#include "listener/radio_settings.h"
#include "listener/self.h"
#include "platform_services.h"
#include "plugin/plugin.h"
#include "plugin/plugin_instance.h"

#include <optional>

namespace {

// The variable's name in lockedBy is what marks the field as locked; an empty lockedBy is what
// editable() takes as free.
services::SettingsField field(std::string value, const char* variable) {
    services::SettingsField found;
    found.value = std::move(value);
    if (services::environmentVariable(variable)) {
        found.lockedBy = variable;
    }
    return found;
}

bool editable(const services::SettingsField& field) {
    return field.lockedBy.empty();
}

// A volume's text that is a whole number, with or without "%" ("80 %" too), but beyond 200.
bool isNumberAboveTheLimit(std::string text) {
    // At most one "%" and one space before it are dropped: "250 %" becomes "250", while two spaces
    // leave one behind and fail the digits test below.
    if (!text.empty() && text.back() == '%') {
        text.pop_back();
        if (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
    }
    // A sign or a decimal point fails here too, so "-5" and "250.5" do not count as numbers above
    // the limit. What passes is digits only, which std::stoi can read without throwing.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    // The length is tested first, so std::stoi sees three digits at most and cannot overflow.
    // "9999" is above by its length, "201" by its value, and "200" is not above.
    return text.size() > 3 || std::stoi(text) > RadioOutput::kMaxVolumePercent;
}

// A locked ear is passed over, since its text will not be written. Each message ends in a line
// break, which settingsFormProblems relies on when it trims the last one.
void checkEar(const services::SettingsField& ear, const char* setName, std::string& problems) {
    if (editable(ear) && !earFromText(ear.value)) {
        problems += std::string("The ") + setName + "'s ear must be left, right or both.\n";
    }
}

// Once volumeFromText has refused the text, the player is told which of two mistakes it was: "250"
// is a number beyond the limit, "loud" is no number at all.
void checkVolume(const services::SettingsField& volume, const char* setName, std::string& problems) {
    if (!editable(volume) || volumeFromText(volume.value)) {
        return;
    }
    if (isNumberAboveTheLimit(volume.value)) {
        const std::string limit = std::to_string(RadioOutput::kMaxVolumePercent);
        problems += std::string("The ") + setName + "'s volume " + volume.value + " is above " + limit +
                    " %: it goes from 0 to " + limit + " %.\n";
    } else {
        problems += std::string("The ") + setName + "'s volume must be a whole number from 0 to 200, not \"" +
                    volume.value + "\".\n";
    }
}

// The editable fields, as the file takes them: ears and volumes as the reader writes them.
services::SettingsFile editableValues(const services::SettingsForm& form) {
    // Locked fields are left as a new SettingsFile has them, so a value that came from the
    // environment is not passed on as one the player chose.
    services::SettingsFile values;
    if (editable(form.channelPath)) {
        values.channelPath = form.channelPath.value;
    }
    if (editable(form.channelPassword)) {
        values.channelPassword = form.channelPassword.value;
    }
    // The fallbacks here and in the volume lambda, Both and 100, only fill in for text that does
    // not parse. saveSettingsForm has the form checked before it comes here, so an editable field
    // parses by then.
    const auto ear = [](const services::SettingsField& f, std::optional<std::string>& out) {
        if (editable(f)) {
            out = earName(earFromText(f.value).value_or(RadioEar::Both));
        }
    };
    const auto volume = [](const services::SettingsField& f, std::optional<std::string>& out) {
        if (editable(f)) {
            out = std::to_string(volumeFromText(f.value).value_or(100));
        }
    };
    ear(form.shortRadioEar, values.shortRadioEar);
    volume(form.shortRadioVolume, values.shortRadioVolume);
    ear(form.longRadioEar, values.longRadioEar);
    volume(form.longRadioVolume, values.longRadioVolume);
    return values;
}

}  // namespace

services::SettingsForm settingsInForce() {
    RadioSettings radios;
    const Plugin* plugin = activePlugin();
    // One null test covers both cases, no active plugin and a plugin without a local player; the
    // radio values are then read from the settings instead of from live sets.
    if (const Self* self = plugin != nullptr ? plugin->localPlayer() : nullptr) {
        radios.shortRange = self->shortRange().output();
        radios.longRange = self->longRange().output();
    } else {
        radios = readRadioSettings(false);
    }
    services::SettingsForm form;
    form.channelPath = field(channelPathText(), kChannelPathVariable);
    form.channelPassword = field(channelPassword(), kChannelPasswordVariable);
    form.shortRadioEar = field(earName(radios.shortRange.ear), kShortRadioEarVariable);
    form.shortRadioVolume = field(std::to_string(radios.shortRange.volumePercent), kShortRadioVolumeVariable);
    form.longRadioEar = field(earName(radios.longRange.ear), kLongRadioEarVariable);
    form.longRadioVolume = field(std::to_string(radios.longRange.volumePercent), kLongRadioVolumeVariable);
    return form;
}

std::string settingsFormProblems(const services::SettingsForm& form) {
    std::string problems;
    if (editable(form.channelPath) && channelNames(form.channelPath.value).empty()) {
        problems += "The channel's path must name a channel: its names from the top down, separated by /.\n";
    }
    checkEar(form.shortRadioEar, "short-range set", problems);
    checkVolume(form.shortRadioVolume, "short-range set", problems);
    checkEar(form.longRadioEar, "long-range set", problems);
    checkVolume(form.longRadioVolume, "long-range set", problems);
    // Drops the last message's line break, so that the text has one line per problem and no empty
    // line at its end. The test is needed because pop_back on an empty string is undefined.
    if (!problems.empty()) {
        problems.pop_back();
    }
    return problems;
}

// Each failure returns its own text before anything is applied, so the radios and the channel keep
// their values unless the file was written.
std::string saveSettingsForm(const services::SettingsForm& form) {
    const std::string problems = settingsFormProblems(form);
    if (!problems.empty()) {
        return problems;
    }
    const std::string folder = settingsFolder();
    if (folder.empty()) {
        return "The client names no configuration folder: there is nowhere to save the settings.";
    }
    const std::string shown = services::clientPath(services::childPath(folder, "valdra_radio/settings.ini"));
    if (!services::writeSettingsFile(folder, editableValues(form))) {
        logNotice("the settings window could not write " + shown, kLogWarning);
        return "The settings could not be written to " + shown + ".";
    }
    logNotice("the settings window saved " + shown, kLogInfo);
    // The channel holds from the next move into it; the radios at once.
    loadChannelSettings(folder);
    // Without an active plugin there are no sets to change; the save still counts as done.
    if (Plugin* plugin = activePlugin()) {
        plugin->applyRadioSettings();
    }
    return std::string();
}

services::SettingsActions settingsActions() {
    services::SettingsActions actions;
    actions.inForce = [] {
        services::SettingsForm form;
        // If settingsInForce throws, the form is returned as it was constructed, with nothing
        // filled in.
        guarded([&] { form = settingsInForce(); });
        return form;
    };
    actions.check = settingsFormProblems;
    actions.save = [](const services::SettingsForm& form) {
        // The answer starts as the failure text and is replaced only when saveSettingsForm
        // returns. Starting it empty would report an exception as a successful save.
        std::string answer = "The settings were not saved: the plugin met an error.";
        guarded([&] { answer = saveSettingsForm(form); });
        return answer;
    };
    return actions;
}
