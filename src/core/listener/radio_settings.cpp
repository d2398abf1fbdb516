/*
 * Turns the texts set for each radio's ear and volume into a RadioOutput. readRadioSettings reads
 * the settings file afresh and passes its values to readOutput, once per set; that looks up each
 * key, parses it and keeps the default where parsing fails. Both sets note in one Sources where
 * their keys came from, which decides whether the closing information line is written and what it
 * names. The folder comes from the channel settings, so loadChannelSettings has to run before the
 * file can be found.
 */
#include "listener/radio_settings.h"

#include "host/host.h"
#include "listener/channel_settings.h"
#include "platform_services.h"

#include <cctype>
#include <string>

namespace {

// One set's two keys, in the environment and in the file.
struct OutputKeys {
    const char* earVariable;
    const char* volumeVariable;
    const char* earKey;
    const char* volumeKey;
    const char* setName;  // as the log names the set
};

constexpr OutputKeys kShortKeys{kShortRadioEarVariable, kShortRadioVolumeVariable, "shortRadioEar", "shortRadioVolume",
                                "short-range set"};
constexpr OutputKeys kLongKeys{kLongRadioEarVariable, kLongRadioVolumeVariable, "longRadioEar", "longRadioVolume",
                               "long-range set"};

// A key's value and the name to give it in a warning: the variable's or the file's key.
struct FoundValue {
    std::string text;
    std::string name;
};

// Where the keys that were set came from, for the information line.
struct Sources {
    bool file = false;
    bool environment = false;
};

// Marks a source as soon as it supplies a text, before anyone knows whether that text parses. A
// file value hidden by a variable does not mark the file.
std::optional<FoundValue> lookUp(const char* variable, const char* key, const std::optional<std::string>& fileValue,
                                 Sources& sources) {
    if (std::optional<std::string> value = services::environmentVariable(variable)) {
        sources.environment = true;
        return FoundValue{*value, variable};
    }
    if (fileValue) {
        sources.file = true;
        return FoundValue{*fileValue, key};
    }
    return std::nullopt;
}

void warnOfValue(const FoundValue& found, const char* expected) {
    // Goes through warnOfSettings, so of several bad values in one read all are logged but only
    // the last is kept.
    warnOfSettings(found.name + "=\"" + found.text + "\" is not " + expected + "; it keeps its default");
}

std::string describe(const char* setName, const RadioOutput& output) {
    return std::string(setName) + " in " + earText(output.ear) + " at " + std::to_string(output.volumePercent) + " %";
}

// Reads one set's keys, noting in sources where those that were set came from.
RadioOutput readOutput(const OutputKeys& keys, const std::optional<std::string>& fileEar,
                       const std::optional<std::string>& fileVolume, Sources& sources, bool reported) {
    // Starts from the defaults, and each key replaces only its own field: a bad ear still lets a
    // good volume through.
    RadioOutput output;
    if (const std::optional<FoundValue> ear = lookUp(keys.earVariable, keys.earKey, fileEar, sources)) {
        if (const std::optional<RadioEar> value = earFromText(ear->text)) {
            output.ear = *value;
        } else if (reported) {
            warnOfValue(*ear, "left, right or both");
        }
    }
    if (const std::optional<FoundValue> volume = lookUp(keys.volumeVariable, keys.volumeKey, fileVolume, sources)) {
        if (const std::optional<int> value = volumeFromText(volume->text)) {
            output.volumePercent = *value;
        } else if (reported) {
            warnOfValue(*volume, "a volume from 0 to 200 %");
        }
    }
    return output;
}

// Only text is lowered, so word must be given in lower case. The equal sizes keep word[i] within
// bounds, and the cast is needed because std::tolower is undefined for negative char values.
bool sameLetters(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<RadioEar> earFromText(std::string_view text) {
    if (sameLetters(text, "both")) {
        return RadioEar::Both;
    }
    if (sameLetters(text, "left")) {
        return RadioEar::Left;
    }
    if (sameLetters(text, "right")) {
        return RadioEar::Right;
    }
    return std::nullopt;
}

std::optional<int> volumeFromText(std::string_view text) {
    // "80 %" as the plugin's own log line writes it, or "80%".
    if (!text.empty() && text.back() == '%') {
        // Takes off a single "%" and the blanks before it: "80 %" becomes "80", while "80%%"
        // leaves "80%" and fails at the digit check. A lone "%" ends up empty and is refused
        // below.
        text.remove_suffix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
            text.remove_suffix(1);
        }
    }
    // Three digits at most keep value at 999 or less, so the sum below cannot overflow. Leading
    // zeros count too: "080" is 80, but "0080" is refused.
    if (text.empty() || text.size() > 3) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value > RadioOutput::kMaxVolumePercent) {
        return std::nullopt;
    }
    return value;
}

const char* earText(RadioEar ear) {
    switch (ear) {
        case RadioEar::Left:
            return "the left ear";
        case RadioEar::Right:
            return "the right ear";
        case RadioEar::Both:
            break;
    }
    // Both leaves the switch to end here, as would a value outside the enum.
    return "both ears";
}

// These words are ones earFromText accepts, so a written name reads back as the same ear;
// earText's phrases do not.
const char* earName(RadioEar ear) {
    switch (ear) {
        case RadioEar::Left:
            return "left";
        case RadioEar::Right:
            return "right";
        case RadioEar::Both:
            break;
    }
    return "both";
}

RadioSettings readRadioSettings(bool reported) {
    // Only the radio keys are taken from this new read; the channel path and password stay as last
    // loaded.
    const std::optional<services::SettingsFile> file = services::readSettingsFile(settingsFolder());
    // With no file, a default SettingsFile stands in, so the environment's keys still apply.
    const services::SettingsFile values = file.value_or(services::SettingsFile{});
    if (file) {
        noteSettingsFile(file->shownPath);
    }
    Sources sources;
    RadioSettings settings;
    settings.shortRange = readOutput(kShortKeys, values.shortRadioEar, values.shortRadioVolume, sources, reported);
    settings.longRange = readOutput(kLongKeys, values.longRadioEar, values.longRadioVolume, sources, reported);
    if (reported && (sources.file || sources.environment)) {
        const std::string from = file ? file->shownPath + (sources.environment ? " and the environment" : "")
                                      : std::string("the environment");
        logNotice("radios as set in " + from + ": " + describe(kShortKeys.setName, settings.shortRange) + ", " +
                      describe(kLongKeys.setName, settings.longRange),
                  kLogInfo);
    }
    return settings;
}
