/*
 * Turns setting texts into an ear and a gain for each of two radio sets, and carries the result
 * through JSON. Settings and environment both end in fromSettings, so the same parsing and
 * defaults apply to either; fromJson takes stored values as they are, without checking their
 * range.
 */
#include "scenario/radio_outputs.h"

#include <QRegularExpression>

namespace sim {

namespace {

constexpr int kMostPercent = 200;

QString valueOf(const std::map<QString, QString>& settings, const char* key) {
    const auto found = settings.find(key);
    return found == settings.end() ? QString() : found->second;
}

}  // namespace

// Text is not trimmed, so " left" with its leading space counts as "both", as does an absent key.
QString RadioOutputs::earOf(const QString& text) {
    const QString ear = text.toLower();
    return ear == "left" || ear == "right" ? ear : QString("both");
}

double RadioOutputs::gainOf(const QString& text) {
    // "80", "80%" or "80 %", as the plugin's log line writes it.
    static const QRegularExpression kPercent("^([0-9]{1,3})(?:[ \\t]*%)?$");
    const QRegularExpressionMatch match = kPercent.match(text);
    // At most three digits match, so toInt cannot overflow; -1 marks text that did not match. "80
    // %" gives 0.8 and "0" gives silence, while "250" matches but is out of range and gives 1.0.
    const int percent = match.hasMatch() ? match.captured(1).toInt() : -1;
    return percent >= 0 && percent <= kMostPercent ? percent / 100.0 : 1.0;
}

RadioOutputs RadioOutputs::fromSettings(const std::map<QString, QString>& settings) {
    RadioOutputs outputs;
    outputs.short_ = {earOf(valueOf(settings, "shortRadioEar")), gainOf(valueOf(settings, "shortRadioVolume"))};
    outputs.long_ = {earOf(valueOf(settings, "longRadioEar")), gainOf(valueOf(settings, "longRadioVolume"))};
    return outputs;
}

RadioOutputs RadioOutputs::fromSetup(const std::map<QString, QString>& settings,
                                     const std::map<QString, QString>& environment) {
    static const std::pair<const char*, const char*> kVariables[] = {
        {"VALDRA_SHORT_RADIO_EAR", "shortRadioEar"},
        {"VALDRA_SHORT_RADIO_VOLUME", "shortRadioVolume"},
        {"VALDRA_LONG_RADIO_EAR", "longRadioEar"},
        {"VALDRA_LONG_RADIO_VOLUME", "longRadioVolume"},
    };
    std::map<QString, QString> keys = settings;
    for (const auto& variable : kVariables) {
        const auto set = environment.find(variable.first);
        if (set != environment.end()) {
            // A variable that is present replaces the file's value even when it cannot be parsed:
            // with 50 in the file and "loud" in the variable, the gain is 1.0, not 0.5.
            keys[variable.second] = set->second;
        }
    }
    return fromSettings(keys);
}

RadioOutputs RadioOutputs::fromJson(const QJsonObject& json) {
    RadioOutputs outputs;
    const auto read = [&json](const char* radio) {
        const QJsonObject set = json[radio].toObject();
        // A missing set or field falls back to both ears at gain 1.
        return Set{set["ear"].toString("both"), set["gain"].toDouble(1.0)};
    };
    outputs.short_ = read("short");
    outputs.long_ = read("long");
    return outputs;
}

QJsonObject RadioOutputs::toJson() const {
    const auto write = [](const Set& set) { return QJsonObject{{"ear", set.ear}, {"gain", set.gain}}; };
    return QJsonObject{{"short", write(short_)}, {"long", write(long_)}};
}

// The reference points into this object and must not outlive it.
const RadioOutputs::Set& RadioOutputs::of(const QString& radio) const {
    return radio == "short" ? short_ : radio == "long" ? long_ : default_;
}

}  // namespace sim
