/*
 * Judges the checks of a scenario against a snapshot of a listener's state, and words both sides.
 * judgeEntry cuts the beeps and log lines to each check's own time window and passes the result to
 * judge, which picks the method for the check's kind. An outcome holds whether the check passed,
 * the sentence from expected, and what was found instead or as well. Missing snapshot fields read
 * as empty strings, zeros or empty objects, and the methods take these as their sign that
 * something is not there. An optional part that a check leaves unset does not make it fail.
 */
#include "scenario/expectation_checker.h"

#include "common/number_text.h"
#include "scenario/beep_names.h"
#include "scenario/radio_hiss.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

namespace sim {

namespace {

// Allowances for a check that names none of its own. kMeasuredHissShare is a share of the level,
// not a fixed gap, and kCentreTolerance also decides whether two signals count as equal.
constexpr double kPositionTolerance = 0.05;
constexpr double kVolumeTolerance = 0.02;
constexpr double kHissTolerance = 0.005;
constexpr double kMeasuredHissShare = 0.05;
constexpr double kCentreTolerance = 1e-6;
constexpr double kLevelTolerance = 0.05;

QString microphoneName(const QString& state) {
    return state == "voice" ? "voice-activated" : state;
}

bool near(double a, double b, double tolerance) {
    return std::abs(a - b) <= tolerance;
}

// Each axis is compared alone, so with a tolerance of 0.05 a point 0.04 off on all three axes
// passes. A position without exactly three entries never matches.
bool nearPoint(const QJsonArray& found, const Point& wanted, double tolerance) {
    return found.size() == 3 && near(found[0].toDouble(), wanted.x, tolerance) &&
           near(found[1].toDouble(), wanted.y, tolerance) && near(found[2].toDouble(), wanted.z, tolerance);
}

QString foundPoint(const QJsonArray& position) {
    return pointText(position[0].toDouble(), position[1].toDouble(), position[2].toDouble());
}

// The text of a log line as the plugin of that interface writes it: interface 26 numbers the
// errors "wrong channel password" (769 in interface 8) and "not connected" (1792) anew.
QString inInterface(const QString& text, int api) {
    if (api != 26) {
        return text;
    }
    static const std::pair<const char*, const char*> kCodes[] = {{"769", "781"}, {"1792", "1794"}};
    QString translated = text;
    for (const auto& code : kCodes) {
        // The word boundaries leave a code inside a longer number as it is: "error 769" becomes
        // "error 781", while 17690 stays. Neither new code is itself looked for, so nothing is
        // replaced twice.
        translated.replace(QRegularExpression(QString("\\b%1\\b").arg(code.first)), code.second);
    }
    return translated;
}

// " in the left ear", " in both ears".
QString inEar(const QString& ear) {
    return ear == "both" ? QString(" in both ears") : " in the " + ear + " ear";
}

QString percentText(double level) {
    return numberText(level * 100, 1) + " %";
}

// Where a radio voice is and how loud, as found: its set's place, the channels that carry it,
// its level.
QString placementFound(const QJsonObject& voice) {
    static const std::map<QString, QString> kChannels{{"left", "the left channel"},
                                                      {"right", "the right channel"},
                                                      {"both", "both channels"},
                                                      {"between", "both channels, unevenly"},
                                                      {"none", "no channel: it is silent"}};
    const QString ear = voice["ear"].toString();
    // An empty ear means the voice lies at no set's place, so its raw position is told instead.
    const QString place = ear == "both"   ? QString("both ears")
                          : ear.isEmpty() ? "no set's place, at " + foundPoint(voice["position"].toArray())
                                          : "the " + ear + " ear";
    // A value outside the table, or none at all, reads as no channel yet.
    const auto channels = kChannels.find(voice["channels"].toString());
    return QString("; placed in %1, carried by %2, at %3")
        .arg(place, channels == kChannels.end() ? QString("no channel yet") : channels->second,
             voice["level"].isDouble() ? percentText(voice["level"].toDouble()) : QString("no level yet"));
}

// A silent voice (its set at 0 %) is where it is placed: no channel tells otherwise.
bool earMatches(const QJsonObject& voice, const QString& ear) {
    const QString channels = voice["channels"].toString();
    // The place and the channels must both agree: a voice placed in both ears but carried
    // "between", unevenly, fails a check for "both".
    return voice["ear"].toString() == ear && (channels == ear || channels == "none");
}

bool centred(const QJsonObject& voice, double tolerance) {
    // A voice that was never placed counts as centred, and its position is not looked at.
    return !voice["placed"].toBool() || nearPoint(voice["position"].toArray(), Point(), tolerance);
}

}  // namespace

ExpectationChecker::ExpectationChecker(const Scenario& scenario) : scenario_(scenario) {}

QString ExpectationChecker::nameOf(int player) const {
    // An index outside the players, also a negative one, gives "nobody", so the wording needs no
    // valid player.
    return player >= 0 && player < static_cast<int>(scenario_.players.size())
               ? scenario_.players[static_cast<size_t>(player)].name
               : QString("nobody");
}

QJsonObject ExpectationChecker::voiceOf(const QJsonObject& voices, int player) const {
    // Voices are keyed by client id written as text, not by player index. A missing one gives an
    // empty object, which callers read as not on the server. The index must be a real player's, so
    // kEveryOther has to be resolved before the call.
    return voices[QString::number(scenario_.players[static_cast<size_t>(player)].id)].toObject();
}

double ExpectationChecker::tolerance(const Check& check, double fallback) const {
    return check.tolerance.value_or(fallback);
}

// The sentence depends only on the check and the players' names, so it is the same whether the
// check passes or fails. Each optional part is added only when the check sets it.
QString ExpectationChecker::expected(const Check& check) const {
    const QString listener = nameOf(check.player);
    const QString other = check.other == Check::kEveryOther ? "every other voice" : nameOf(check.other);
    switch (check.kind) {
        case CheckKind::Hears3d:
            return QString("%1 hears %2 in 3D").arg(listener, other) +
                   (check.position ? " at about " + pointText(check.position->x, check.position->y, check.position->z)
                                   : QString());
        case CheckKind::HearsRadio: {
            QString text = QString("%1 hears %2 over %3").arg(listener, other, radioName(check.text));
            if (check.ear) {
                text += inEar(*check.ear);
            }
            if (check.level) {
                text += " at about " + percentText(*check.level);
            }
            if (check.value) {
                text += " with volume about " + numberText(*check.value, 3);
            }
            if (check.distorted) {
                text += *check.distorted ? ", distorted" : ", not distorted";
            }
            return text;
        }
        case CheckKind::DoesNotHear:
            return QString("%1 does not hear %2").arg(listener, other);
        case CheckKind::Gone:
            return QString("%1's plugin no longer knows %2").arg(listener, other);
        case CheckKind::Microphone:
            return QString("%1's microphone is %2").arg(listener, microphoneName(check.text));
        case CheckKind::Beep:
            return QString("%1 heard %2%3%4 in the last %5 ms")
                .arg(listener, describeBeep(check.text), check.ear ? inEar(*check.ear) : QString(),
                     check.level ? " at about " + percentText(*check.level) : QString())
                .arg(check.withinMs);
        case CheckKind::Log:
            // "none" has a meaning of its own here: it asks that nothing be logged, not that the
            // word be logged.
            return check.text == "none"
                       ? QString("%1's plugin logged nothing in the last %2 ms").arg(listener).arg(check.withinMs)
                       : QString("%1's plugin logged \"%2\" in the last %3 ms")
                             .arg(listener, check.text)
                             .arg(check.withinMs);
        case CheckKind::Hiss: {
            const QString where = (check.text == "any" ? QString() : " on " + radioName(check.text)) +
                                  (check.ear ? inEar(*check.ear) : QString());
            // A hiss check must carry a value. Exactly 0 is worded as no hiss, though the judging
            // still allows for a tolerance.
            return *check.value == 0
                       ? QString("%1 hears no hiss%2").arg(listener, where)
                       : QString("%1 hears a hiss of about %2%3").arg(listener, numberText(*check.value, 3), where);
        }
        case CheckKind::Voice: {
            QStringList parts;
            if (check.muted) {
                parts << (*check.muted ? "muted" : "unmuted");
            }
            if (check.centred) {
                parts << (*check.centred ? "centred" : "not centred");
            }
            if (check.position) {
                parts << "at " + pointText(check.position->x, check.position->y, check.position->z);
            }
            return QString("%1 has %2 %3").arg(listener, other, parts.join(" and "));
        }
        case CheckKind::Channel:
            return QString("%1 sits in %2").arg(listener, check.text);
        case CheckKind::InfoPanel:
            return QString("%1's info panel shows \"%2\"").arg(listener, check.text);
    }
    return QString();
}

std::vector<CheckOutcome> ExpectationChecker::judgeEntry(const TimelineEntry& entry, const QJsonObject& snapshot,
                                                         const QString& channelPath) const {
    std::vector<CheckOutcome> outcomes;
    for (const Check& check : entry.checks) {
        // Each check starts again from the full snapshot, as its window may be wider than that of
        // the check before.
        QJsonObject view = snapshot;
        for (const char* list : {"beeps", "log"}) {
            QJsonArray inWindow;
            for (const QJsonValue& item : snapshot[list].toArray()) {
                // The edge of the window counts: for an entry at 12000 ms and a window of 500 ms,
                // a beep at 11500 stays and one at 11499 is left out.
                if (item.toObject()["t"].toDouble() >= entry.atMs - check.withinMs) {
                    inWindow.append(item);
                }
            }
            view[list] = inWindow;
        }
        outcomes.push_back(judge(check, view, channelPath));
    }
    return outcomes;
}

CheckOutcome ExpectationChecker::absent(const Check& check, const QString& why) const {
    return CheckOutcome{false, expected(check), why};
}

CheckOutcome ExpectationChecker::judge(const Check& check, const QJsonObject& snapshot,
                                       const QString& channelPath) const {
    const QString listener = nameOf(check.player);
    switch (check.kind) {
        case CheckKind::Hears3d:
        case CheckKind::HearsRadio:
        case CheckKind::DoesNotHear:
            return judgeHearing(check, snapshot);
        case CheckKind::Gone:
            return judgeGone(check, snapshot);
        case CheckKind::Microphone: {
            const QString state = snapshot["microphone"].toString();
            // The raw state is compared and microphoneName only changes the wording, so a check
            // must say "voice", not "voice-activated".
            return CheckOutcome{state == check.text, expected(check),
                                QString("%1's microphone is %2").arg(listener, microphoneName(state))};
        }
        case CheckKind::Beep:
            return judgeBeep(check, snapshot);
        case CheckKind::Log:
            return judgeLog(check, snapshot);
        case CheckKind::Hiss:
            return judgeHiss(check, snapshot);
        case CheckKind::Voice:
            return judgeVoices(check, snapshot["voices"].toObject());
        case CheckKind::Channel:
            // The channel comes from the caller, not from the snapshot. The whole path must be
            // equal, and an empty one is worded as not being on the server.
            return CheckOutcome{channelPath == check.text, expected(check),
                                channelPath.isEmpty() ? listener + " is not on the server"
                                                      : QString("%1 sits in %2").arg(listener, channelPath)};
        case CheckKind::InfoPanel:
            if (snapshot["pluginApi"].toInt() == 8) {
                // The early clients have no info panel for plugins: the line is not asked of them.
                return CheckOutcome{true, expected(check), "not judged: plugin interface 8 has no info panel"};
            }
            return judgeInfoPanel(check, snapshot["infoPanel"].toArray());
    }
    return CheckOutcome{};
}

// A whole line of the panel, as the player reads it.
CheckOutcome ExpectationChecker::judgeInfoPanel(const Check& check, const QJsonArray& lines) const {
    const QString listener = nameOf(check.player);
    QStringList shown;
    for (const QJsonValue& line : lines) {
        shown << line.toString();
    }
    if (shown.isEmpty()) {
        return CheckOutcome{false, expected(check), listener + "'s plugin shows nothing in the info panel"};
    }
    // contains compares whole entries, so a part of a line is not enough, unlike in judgeLog.
    const bool found = shown.contains(check.text);
    return CheckOutcome{
        found, expected(check),
        found ? expected(check) : QString("%1's info panel shows \"%2\"").arg(listener, shown.join("\" | \""))};
}

QString ExpectationChecker::voiceFound(int listener, int speaker, const QJsonObject& voice,
                                       const QJsonObject& snapshot) const {
    const QString heard = nameOf(listener);
    const QString name = nameOf(speaker);
    const QString kind = voice["kind"].toString();
    // This test must come before those of the kind: an empty voice has no kind and would fall
    // through to the radio wording below.
    if (voice.isEmpty()) {
        return QString("%1 is not on %2's server").arg(name, heard);
    }
    if (kind == "nothing") {
        return QString("no voice of %1 reaches %2").arg(name, heard);
    }
    if (kind == "muted") {
        return QString("%1 has %2 muted while %2 talks").arg(heard, name);
    }
    if (kind == "3d") {
        return QString("%1 hears %2 in 3D at %3").arg(heard, name, foundPoint(voice["position"].toArray()));
    }
    // A kind not handled above is worded as a radio voice.
    QString text = QString("%1 hears %2 over %3").arg(heard, name, radioName(voice["radio"].toString()));
    if (voice["ownSignal"].isDouble()) {
        text += ", volume " + numberText(voice["ownSignal"].toDouble(), 3);
    } else {
        text += ", no announced signal";
    }
    // The strongest signal announced on this voice's radio; it is no number when nothing was
    // announced there.
    const QJsonValue strongest = snapshot["announced"].toObject()[voice["radio"].toString()];
    if (voice["signal"].isDouble()) {
        const bool own = voice["ownSignal"].isDouble() && strongest.isDouble() &&
                         near(voice["ownSignal"].toDouble(), strongest.toDouble(), kCentreTolerance);
        // The remark is left out only when this speaker is the strongest and the hiss gives back
        // its very signal. With an own signal of 0.4, a strongest of 0.7 and 0.7 from the hiss,
        // the remark is added.
        if (!own || !near(voice["signal"].toDouble(), voice["ownSignal"].toDouble(), kCentreTolerance)) {
            text += " (the hiss tells a strongest signal of " + numberText(voice["signal"].toDouble(), 3) + ")";
        }
    } else {
        text += " (no hiss)";
    }
    return text + (voice["distorted"].toBool() ? ", distorted" : ", not distorted");
}

// The speaker's own signal is what it announced against the distance; the hiss, which
// follows the strongest signal on the radio, must agree: equal when this speaker is the
// strongest, at least as strong otherwise.
bool ExpectationChecker::radioVolumeMatches(const Check& check, const QJsonObject& voice,
                                            const QJsonObject& snapshot) const {
    if (!check.value) {
        return true;
    }
    const double allowed = tolerance(check, kVolumeTolerance);
    // A volume is judged from both the announced signal and the hiss, so the lack of either fails
    // the check.
    if (!voice["ownSignal"].isDouble() || !voice["signal"].isDouble()) {
        return false;
    }
    const double own = voice["ownSignal"].toDouble();
    const double fromHiss = voice["signal"].toDouble();
    const QJsonValue strongest = snapshot["announced"].toObject()[voice["radio"].toString()];
    // Two speakers with equal signals both count as the strongest.
    const bool isStrongest = strongest.isDouble() && near(own, strongest.toDouble(), kCentreTolerance);
    // Interface 26's hiss is measured in the audio, within 5 % of its level. Near a full signal
    // the hiss hardly changes with it, so such a measurement reads as a signal far off: there
    // the level must agree, not the signal read back from it.
    const double measured = snapshot["api"].toInt() == 26 ? kMeasuredHissShare * hissOfSignal(own) : 0.0;
    // Positive where the hiss level is above the one this speaker's signal would give. If its
    // signal gives a level of 0.2, interface 26 allows a gap of 0.2 * 0.05 = 0.01, while for other
    // interfaces the allowance is 0.
    const double hissGap = hissOfSignal(fromHiss) - hissOfSignal(own);
    // For the strongest speaker the hiss must agree from both sides; for another it may tell any
    // stronger signal. With an own signal of 0.4 and 0.02 allowed, 0.7 from the hiss passes for a
    // weaker speaker, while for the strongest it must lie from 0.38 to 0.42, unless the levels
    // themselves are close enough.
    const bool hissAgrees = isStrongest ? near(fromHiss, own, allowed) || std::abs(hissGap) <= measured
                                        : fromHiss >= own - allowed || hissGap <= measured;
    // Both halves are needed: the announced signal must fit the check's value, and the hiss must
    // fit the announced signal.
    return near(own, *check.value, allowed) && hissAgrees;
}

CheckOutcome ExpectationChecker::judgeHearing(const Check& check, const QJsonObject& snapshot) const {
    const QJsonObject voice = voiceOf(snapshot["voices"].toObject(), check.other);
    const QString kind = voice["kind"].toString();
    CheckOutcome outcome{false, expected(check), voiceFound(check.player, check.other, voice, snapshot)};
    if (check.kind == CheckKind::DoesNotHear) {
        // A speaker who is not on the server, whose voice does not arrive or who is muted counts
        // as not heard; so this check also passes for a player who has left.
        outcome.passed = voice.isEmpty() || kind == "nothing" || kind == "muted";
        return outcome;
    }
    if (check.kind == CheckKind::Hears3d) {
        outcome.passed = kind == "3d" && (!check.position || nearPoint(voice["position"].toArray(), *check.position,
                                                                       tolerance(check, kPositionTolerance)));
        return outcome;
    }
    const bool radioMatches = check.text == "any" || voice["radio"].toString() == check.text;
    const bool distortionMatches = !check.distorted || voice["distorted"].toBool() == *check.distorted;
    const bool placeMatches = !check.ear || earMatches(voice, *check.ear);
    const bool levelMatches =
        !check.level ||
        (voice["level"].isDouble() && near(voice["level"].toDouble(), *check.level, tolerance(check, kLevelTolerance)));
    // Place and level are told only for a check that asks for one of them.
    if (kind == "radio" && (check.ear || check.level)) {
        outcome.found += placementFound(voice);
    }
    // The kind is tested here too, since "any" radio and unset parts would otherwise let a voice
    // in 3D pass.
    outcome.passed = kind == "radio" && radioMatches && radioVolumeMatches(check, voice, snapshot) &&
                     distortionMatches && placeMatches && levelMatches;
    return outcome;
}

// Gone: the client has left the listener's server, and since then the plugin has named it in
// no mute, unmute or placement, and no radio hisses for a transmission nobody in view makes.
CheckOutcome ExpectationChecker::judgeGone(const Check& check, const QJsonObject& snapshot) const {
    const QString listener = nameOf(check.player);
    const QString name = nameOf(check.other);
    const QString id = QString::number(scenario_.players[static_cast<size_t>(check.other)].id);
    CheckOutcome outcome{false, expected(check), QString()};
    // The first trace of the player that turns up fails the check and becomes the finding; the
    // tests after it are then not reached.
    if (snapshot["voices"].toObject().contains(id)) {
        outcome.found = QString("%1 is still on %2's server").arg(name, listener);
        return outcome;
    }
    // A player with no entry under "gone" reads as an empty text here and so counts as not named.
    const QString named = snapshot["gone"].toObject()[id].toObject()["named"].toString();
    if (!named.isEmpty()) {
        outcome.found = QString("%1's plugin still names %2 after %2 left: %3").arg(listener, name, named);
        return outcome;
    }
    const QJsonObject hiss = snapshot["hiss"].toObject();
    const QJsonObject announced = snapshot["announced"].toObject();
    // This level is not matched with any announced radio, so anything above 0 fails, with no
    // tolerance.
    if (hiss["unknown"].toDouble() > 0) {
        outcome.found = QString("%1 hears a hiss of %2 with nobody in view transmitting")
                            .arg(listener, numberText(hiss["unknown"].toDouble(), 4));
        return outcome;
    }
    for (const char* radio : {"short", "long"}) {
        // A hiss is accepted while something is announced on that radio: 0.1 on "short" passes if
        // announced holds "short" and fails if it does not.
        if (hiss[radio].toDouble() > 0 && !announced.contains(radio)) {
            // mid(4) cuts off the leading "the " so that the radio's name can follow the player's.
            outcome.found = QString("%1's %2 hisses at %3 with nobody in view transmitting on it")
                                .arg(listener, radioName(radio).mid(4), numberText(hiss[radio].toDouble(), 4));
            return outcome;
        }
    }
    outcome.passed = true;
    outcome.found = QString("%1 is gone from %2's view and plugin").arg(name, listener);
    return outcome;
}

CheckOutcome ExpectationChecker::judgeBeep(const Check& check, const QJsonObject& snapshot) const {
    QStringList heard;
    // heard takes in every played beep, names only those that fit the check's ear and level: a
    // beep in the right ear is told in the finding but does not count in a check for the left.
    QStringList names;
    for (const QJsonValue& value : snapshot["beeps"].toArray()) {
        const QJsonObject beep = value.toObject();
        // A beep that was not played is neither told nor counted.
        if (!beep["played"].toBool()) {
            continue;
        }
        const QString ear = beep["ear"].toString();
        const double level = beep["level"].toDouble();
        QString where;
        if (check.ear || check.level) {
            where = (ear.isEmpty() ? QString(", silent,") : inEar(ear)) + " at " + percentText(level);
        }
        heard << QString("%1%2 at %3 s")
                     .arg(describeBeep(beep["beep"].toString()), where, secondsText(beep["t"].toDouble()));
        // Only a beep in that ear and at that level counts.
        if ((!check.ear || ear == *check.ear) &&
            (!check.level || near(level, *check.level, tolerance(check, kLevelTolerance)))) {
            names << beep["beep"].toString();
        }
    }
    const QString listener = nameOf(check.player);
    CheckOutcome outcome{
        false, expected(check),
        heard.isEmpty() ? listener + " heard no beep in that time" : listener + " heard " + heard.join(", ")};
    // With an ear or a level set, "none" passes although other beeps were played, as long as none
    // of them fits.
    outcome.passed = check.text == "none"  ? names.isEmpty()
                     : check.text == "any" ? !names.isEmpty()
                                           : names.contains(check.text);
    return outcome;
}

CheckOutcome ExpectationChecker::judgeLog(const Check& check, const QJsonObject& snapshot) const {
    QStringList lines;
    bool found = false;
    // The check's text is translated, not the log: on interface 26 a check for 769 looks for 781,
    // while the expected sentence still says 769.
    const QString wanted = inInterface(check.text, snapshot["api"].toInt());
    for (const QJsonValue& value : snapshot["log"].toArray()) {
        const QString text = value.toObject()["text"].toString();
        lines << "\"" + text + "\"";
        found = found || text.contains(wanted);
    }
    const QString listener = nameOf(check.player);
    // For "none" the result of the search is ignored and an empty list of lines decides; otherwise
    // one line that contains the text is enough.
    CheckOutcome outcome{check.text == "none" ? lines.isEmpty() : found, expected(check),
                         lines.isEmpty() ? listener + "'s plugin logged nothing in that time"
                                         : listener + "'s plugin logged " + lines.join(", ")};
    return outcome;
}

CheckOutcome ExpectationChecker::judgeHiss(const Check& check, const QJsonObject& snapshot) const {
    // A check with an ear is judged from another part of the snapshot, "hissByEar", which holds
    // the levels of each ear apart.
    if (check.ear) {
        return judgeHissInEar(check, snapshot);
    }
    const QJsonObject hiss = snapshot["hiss"].toObject();
    const double shortLevel = hiss["short"].toDouble();
    const double longLevel = hiss["long"].toDouble();
    // "any" takes the higher of the two levels, so a value of 0 asks both radios to be silent,
    // within the tolerance.
    const double level = check.text == "short"  ? shortLevel
                         : check.text == "long" ? longLevel
                                                : std::max(shortLevel, longLevel);
    const QString found = QString("%1's hiss: %2 on the short-range radio, %3 on the long-range radio")
                              .arg(nameOf(check.player), numberText(shortLevel, 4), numberText(longLevel, 4));
    // Interface 26's hiss is measured in the audio: within 5 % of the level.
    const double fallback =
        snapshot["api"].toInt() == 26 ? std::max(kHissTolerance, kMeasuredHissShare * *check.value) : kHissTolerance;
    // On interface 26 the fallback grows with the wanted level but does not go below 0.005: 0.3
    // allows 0.015, while for 0.05 the share is 0.0025 and 0.005 is used. A tolerance in the check
    // replaces it.
    return CheckOutcome{near(level, *check.value, tolerance(check, fallback)), expected(check), found};
}

// In one ear, or in each of both: the hiss of that radio there.
CheckOutcome ExpectationChecker::judgeHissInEar(const Check& check, const QJsonObject& snapshot) const {
    const QJsonObject byEar = snapshot["hissByEar"].toObject();
    // "both" judges each ear alone, so the right level in one ear does not make up for the other.
    const QStringList ears = *check.ear == "both" ? QStringList{"left", "right"} : QStringList{*check.ear};
    const double fallback =
        snapshot["api"].toInt() == 26 ? std::max(kHissTolerance, kMeasuredHissShare * *check.value) : kHissTolerance;
    bool passed = true;
    QStringList found;
    for (const QString& ear : ears) {
        const QJsonObject hiss = byEar[ear].toObject();
        const double shortLevel = hiss["short"].toDouble();
        const double longLevel = hiss["long"].toDouble();
        // Any hiss in that ear: noise that should come from no radio there counts too.
        const double unknown = hiss["unknown"].toDouble();
        // For a named radio the unknown level has no effect on the result, but it is still told in
        // the finding.
        const double level = check.text == "short"  ? shortLevel
                             : check.text == "long" ? longLevel
                                                    : std::max({shortLevel, longLevel, unknown});
        // Once false it stays false, and the loop goes on so that the finding tells of both ears.
        passed = passed && near(level, *check.value, tolerance(check, fallback));
        found << QString("in the %1 ear %2 on the short-range radio, %3 on the long-range radio")
                         .arg(ear, numberText(shortLevel, 4), numberText(longLevel, 4)) +
                     (unknown > 0 ? QString(", %1 from no radio that should hiss there").arg(numberText(unknown, 4))
                                  : QString());
    }
    return CheckOutcome{passed, expected(check), nameOf(check.player) + "'s hiss: " + found.join("; ")};
}

// The finding is written whether the voice matches or not; the caller decides if it is shown.
bool ExpectationChecker::voiceMatches(const Check& check, const QJsonObject& voice, QString* found) const {
    const bool muted = voice["muted"].toBool();
    // A tolerance given in the check holds for the centre and the position alike; without one they
    // differ, 1e-6 against 0.05.
    const bool isCentred = centred(voice, tolerance(check, kCentreTolerance));
    *found = (muted ? "muted" : "unmuted") + QString(", ") +
             (voice["placed"].toBool() ? "at " + foundPoint(voice["position"].toArray()) : QString("never placed"));
    return (!check.muted || muted == *check.muted) && (!check.centred || isCentred == *check.centred) &&
           (!check.position ||
            nearPoint(voice["position"].toArray(), *check.position, tolerance(check, kPositionTolerance)));
}

CheckOutcome ExpectationChecker::judgeVoices(const Check& check, const QJsonObject& voices) const {
    CheckOutcome outcome{true, expected(check), QString()};
    QStringList found;
    for (size_t i = 0; i < scenario_.players.size(); ++i) {
        const int player = static_cast<int>(i);
        // kEveryOther takes in all players but the listener; otherwise just the named player is
        // judged.
        const bool wanted = check.other == Check::kEveryOther ? player != check.player : player == check.other;
        if (!wanted) {
            continue;
        }
        const QJsonObject voice = voiceOf(voices, player);
        // A player who is not on the server fails a check that names it, but is passed over among
        // every other voice; with nobody else there, such a check passes.
        if (voice.isEmpty()) {
            if (check.other != Check::kEveryOther) {
                outcome.passed = false;
                found << nameOf(player) + " is not on " + nameOf(check.player) + "'s server";
            }
            continue;
        }
        QString text;
        const bool matches = voiceMatches(check, voice, &text);
        outcome.passed = outcome.passed && matches;
        // Among every other voice only those that do not match are told, so an empty list means
        // that all were as expected; a voice named by the check is told either way.
        if (!matches || check.other != Check::kEveryOther) {
            found << nameOf(player) + " " + text;
        }
    }
    outcome.found =
        nameOf(check.player) + " has " + (found.isEmpty() ? QString("every voice as expected") : found.join("; "));
    return outcome;
}

}  // namespace sim
