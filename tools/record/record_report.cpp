/*
 * Builds a readable report on a clipboard text, either the record it holds and what each value
 * means, or where the first candidate fails. The constructor takes its verdict from the plugin's
 * own reader and hands the text to one of two describing methods, which append to the shared
 * report string in output order. RecordWalker goes over the same text separately and supplies only
 * what the reader's result lacks: positions, raw field texts and the reason for a failure. Where
 * the two disagree, the reader's verdict decides.
 */
#include "record_report.h"

#include "messages/peer_messages.h"
#include "readers/number_reader.h"
#include "readers/record_reader.h"
#include "record_walker.h"
#include "shown_text.h"

#include <charconv>

namespace {

// The listener mutes a voice whose distance over its level's scale exceeds this.
const double kEarshotScaled = 80.0;
const float kScalePerLevel = 1.7f;
const float kScaleBase = 0.35f;

// The shortest text that reads back as the same single-precision value.
QString floatText(float value) {
    // Without a format argument to_chars picks the shortest round-trip form, which for a float
    // always fits in 64 characters. It writes no terminating zero, so the length comes from the
    // returned end pointer.
    char text[64];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, int(written.ptr - text));
}

// Tells a field that really says zero, such as "0.00", from one with other digits that still reads
// as 0. QChar::isDigit also accepts digits outside ASCII, which the note in readsAsZero relies on.
bool hasNonZeroDigit(const QString& text) {
    for (const QChar c : text) {
        if (c.isDigit() && c != QLatin1Char('0')) {
            return true;
        }
    }
    return false;
}

// The record the plugin reads in the clipboard's text.
std::optional<readers::GameRecord> pluginReads(const QString& text) {
    return readers::findGameRecord(text.toUtf8().toStdString());
}

// Why a field that holds a number reads as 0, if it does.
QString readsAsZero(const QString& text, bool coordinate) {
    const std::string utf8 = text.toUtf8().toStdString();
    const bool zero = coordinate ? readers::readCoordinate(utf8) == 0.0f : readers::readInt(utf8) == 0;
    if (!zero || !hasNonZeroDigit(text)) {
        return QString();
    }
    // The note starts with a space and is empty when there is nothing to say, so callers append it
    // straight to a value.
    const QString shown = shown_text::shown(text);
    return coordinate ? " (\"" + shown + "\" is beyond single precision or not plain ASCII digits: reads as 0)"
                      : " (\"" + shown + "\" does not fit a 32-bit integer or is not plain ASCII digits: reads as 0)";
}

QString keyMeaning(int key, int shortFrequency, int longFrequency) {
    switch (key) {
        case 0:
            return "0: no radio keyed";
        case 1:
            return QString("1: the short-range radio is keyed on frequency %1; the microphone is open")
                .arg(shortFrequency);
        case 2:
            return QString("2: the long-range radio is keyed on frequency %1; the microphone is open")
                .arg(longFrequency);
        default:
            return QString("%1: no radio keyed (only 1 and 2 key one)").arg(key);
    }
}

}  // namespace

// The scale grows linearly with the level, and adding 0.5 before the cast rounds to the nearest
// unit. A sendable level of 1 gives 1 * 1.7 + 0.35 = 2.05, and 80 * 2.05 = 164 units; 9 gives
// 15.65 and 1252 units.
int RecordReport::earshot(int voiceLevel) {
    const float scale = static_cast<float>(messages::sendableVoiceLevel(voiceLevel)) * kScalePerLevel + kScaleBase;
    return static_cast<int>(kEarshotScaled * scale + 0.5);
}

RecordReport::RecordReport(const QString& text) {
    found = pluginReads(text).has_value();
    if (found) {
        describeRecord(text);
    } else {
        describeMiss(text);
    }
}

// Pads the label to ten columns so that the values line up; a longer label would not be cut, only
// push its value right.
void RecordReport::line(const QString& label, const QString& value) {
    report += label.leftJustified(10) + value + "\n";
}

void RecordReport::describeRecord(const QString& text) {
    const readers::GameRecord record = pluginReads(text).value_or(readers::GameRecord());
    const RecordWalker::Walk walk = RecordWalker::firstRecord(text);
    // The notes index the raw fields by position, so they are used only after a complete walk with
    // the full number of fields. Otherwise the values are still printed, without notes.
    const bool walked = walk.complete && walk.fields.size() == RecordWalker::kFieldCount;
    const QStringList fields = walked ? walk.fields : QStringList();
    auto note = [&](int field, bool coordinate) {
        return walked ? readsAsZero(fields.at(field), coordinate) : QString();
    };
    if (walked) {
        report += QString("record at character %1: %2\n")
                      .arg(walk.start)
                      .arg(shown_text::shown(text.mid(walk.start, walk.end - walk.start)));
        // A walk from the start stops at the first candidate; a different start means that an
        // earlier one failed before the record was reached.
        const RecordWalker::Walk first = RecordWalker::walkFrom(text, 0);
        if (first.start != walk.start) {
            // Text taken from the clipboard goes into the last arg() call, together with its
            // neighbours: a "%4" inside it would otherwise be taken for a placeholder by a later
            // call.
            report += QString(
                          "  (the candidate at character %1 is not a record and is passed over: at %2 found "
                          "\"%3\", expected %4)\n")
                          .arg(first.start)
                          .arg(first.part, first.found, first.expected);
        }
    } else {
        report += "record found by the plugin's reader\n";
    }
    const Vector3& p = record.position;
    line("position",
         QString("x %1, y %2, z %3 (world units, z is the height)")
             .arg(floatText(p.x) + note(0, true), floatText(p.y) + note(1, true), floatText(p.z) + note(2, true)));
    // A heading of 450, for example, adds "the same as 90".
    const QString turn = record.heading >= 360 ? QString(", the same as %1").arg(record.heading % 360) : QString();
    line("heading", QString("%1 degrees (0 faces +y, 90 faces +x%2)%3").arg(record.heading).arg(turn, note(3, false)));
    line("short", QString("frequency %1 on the short-range radio (reach %2 units)%3")
                      .arg(record.shortFrequency)
                      .arg(kShortReach)
                      .arg(note(4, false)));
    line("long", QString("frequency %1 on the long-range radio (reach %2 units)%3")
                     .arg(record.longFrequency)
                     .arg(kLongReach)
                     .arg(note(5, false)));
    QString voice = QString("level %1: the others hear this player up to %2 units away")
                        .arg(record.voiceLevel)
                        .arg(earshot(record.voiceLevel));
    if (record.voiceLevel > 9) {
        voice += " (levels above 9 are sent as 9)";
    }
    line("voice", voice + note(6, false));
    line("key", keyMeaning(static_cast<int>(record.transmitState), record.shortFrequency, record.longFrequency) +
                    note(7, false));
}

void RecordReport::describeMiss(const QString& text) {
    const RecordWalker::Walk walk = RecordWalker::walkFrom(text, 0);
    if (walk.start < 0) {
        report += "no record: the text has no opening tag \"[brix_ts3]\"";
        const int misspelled = RecordWalker::misspelledTag(text);
        if (misspelled >= 0) {
            // sizeof counts the tag's terminating zero, hence the minus one.
            report += QString(" (at character %1 it is written \"%2\"; the tag is case-sensitive)")
                          .arg(misspelled)
                          .arg(text.mid(misspelled, int(sizeof RecordWalker::kOpeningTag) - 1));
        }
        report += "\n";
        return;
    }
    if (walk.complete) {
        // The walk and the plugin's pattern disagree: the plugin's verdict stands.
        report += QString("no record: the plugin's reader takes none, though the text at character %1 looks like one\n")
                      .arg(walk.start);
        return;
    }
    // Nothing found stays unquoted, to set it apart from quoted text.
    const QString found = walk.found.isEmpty() ? QString("nothing") : "\"" + walk.found + "\"";
    report += QString("no record: the first candidate, at character %1, fails at %2: found %3, expected %4\n")
                  .arg(walk.start)
                  .arg(walk.part, found, walk.expected);
    if (!walk.fields.isEmpty()) {
        QStringList read;
        for (int i = 0; i < walk.fields.size(); ++i) {
            read.append(QString("%1 %2").arg(RecordWalker::kFieldNames[i], shown_text::shown(walk.fields.at(i))));
        }
        report += "  read before it: " + read.join(", ") + "\n";
    }
}
