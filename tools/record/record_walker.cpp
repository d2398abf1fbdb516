#include "record_walker.h"

const char* const RecordWalker::kFieldNames[kFieldCount] = {
    "x", "y", "z", "heading", "short frequency", "long frequency", "voice level", "key"};

namespace {

enum class Kind { Literal, Coordinate, Integer };

const char kCoordinateText[] = "an optional \"-\", digits, then optionally \".\" and digits";
const char kIntegerText[] = "digits only";

// Where the text shown for a failed part ends: at the next separator, or after a few characters.
QString excerpt(const QString& text, int from) {
    const int kMost = 24;
    int end = from;
    // Stops at once when from is already on a separator, so an empty field gives an empty excerpt.
    while (end < text.size() && end - from < kMost && !QString(";(){}[").contains(text.at(end))) {
        ++end;
    }
    QString shown = text.mid(from, end - from);
    if (end < text.size() && end - from == kMost) {
        shown += "...";
    }
    return shown;
}

// The pattern's \d is QChar::isDigit, which takes every script's decimal digits.
int skipDigits(const QString& text, int at) {
    while (at < text.size() && text.at(at).isDigit()) {
        ++at;
    }
    return at;
}

}  // namespace

// One part of the grammar: a field followed by its separator, or a separator on its own.
struct RecordWalker::Step {
    Kind kind;
    int field;              // index into kFieldNames, -1 for a separator on its own
    const char* separator;  // what must follow
    const char* part;       // how a separator on its own is named
};

// The order of the rows is the grammar. Field numbers rise from row to row, so entry i of
// Walk::fields is the text of kFieldNames[i]; a row moved or added must keep that.
const RecordWalker::Step RecordWalker::kSteps[] = {
    {Kind::Literal, -1, "(", "the \"(\" after the opening tag"},
    {Kind::Coordinate, 0, ";", nullptr},
    {Kind::Coordinate, 1, ";", nullptr},
    {Kind::Coordinate, 2, ";", nullptr},
    {Kind::Integer, 3, ")", nullptr},
    {Kind::Literal, -1, "{", "the \"{\" after the position"},
    {Kind::Integer, 4, ";", nullptr},
    {Kind::Integer, 5, ";", nullptr},
    {Kind::Integer, 6, ";", nullptr},
    {Kind::Integer, 7, "}", nullptr},
    {Kind::Literal, -1, RecordWalker::kClosingTag, "the closing tag"},
};

// Moves *at only on success. "-12.5;" takes it from 0 to 5, on the ";". "12.;" takes it to 2, on
// the ".", and the caller's separator check then fails.
bool RecordWalker::readField(const Step& step, const QString& text, int* at) {
    int i = *at;
    if (step.kind == Kind::Coordinate && i < text.size() && text.at(i) == QLatin1Char('-')) {
        ++i;
    }
    const int digits = skipDigits(text, i);
    // An empty field, or a "-" with nothing numeric after it, ends here.
    if (digits == i) {
        return false;
    }
    i = digits;
    // A "." counts only with digits after it; otherwise the separator must follow the digits.
    if (step.kind == Kind::Coordinate && i + 1 < text.size() && text.at(i) == QLatin1Char('.') &&
        text.at(i + 1).isDigit()) {
        i = skipDigits(text, i + 1);
    }
    *at = i;
    return true;
}

void RecordWalker::fail(const Step& step, const QString& text, int from, Walk* walk) {
    const QString separator = QString::fromLatin1(step.separator);
    if (step.field < 0) {
        walk->part = QString::fromLatin1(step.part);
        walk->found = text.mid(from, separator.size());
        walk->expected = "\"" + separator + "\"";
        return;
    }
    walk->part = "field " + QString::fromLatin1(kFieldNames[step.field]);
    walk->failedField = step.field;
    walk->found = excerpt(text, from);
    walk->expected = QString::fromLatin1(step.kind == Kind::Coordinate ? kCoordinateText : kIntegerText) + ", then \"" +
                     separator + "\"";
}

RecordWalker::Walk RecordWalker::walkFrom(const QString& text, int from) {
    Walk walk;
    walk.start = text.indexOf(QLatin1String(kOpeningTag), from);
    if (walk.start < 0) {
        return walk;
    }
    // sizeof counts the terminating zero, hence the - 1: the tag's 10 characters are skipped, not
    // 11.
    int at = walk.start + int(sizeof kOpeningTag) - 1;
    for (const Step& step : kSteps) {
        const int fieldStart = at;
        if (step.field >= 0 && !readField(step, text, &at)) {
            fail(step, text, fieldStart, &walk);
            return walk;
        }
        const QString separator = QString::fromLatin1(step.separator);
        // Past the end of the text midRef gives a shorter or empty piece, so a record that is cut
        // off fails here as a mismatch.
        if (text.midRef(at, separator.size()) != separator) {
            // A field is reported from its first character: for "12a;" the digits end at 2, but
            // the excerpt shows "12a" and not just "a".
            fail(step, text, step.field >= 0 ? fieldStart : at, &walk);
            return walk;
        }
        if (step.field >= 0) {
            // Must come before at moves past the separator, or the separator would become part of
            // the field's text.
            walk.fields.append(text.mid(fieldStart, at - fieldStart));
        }
        at += separator.size();
    }
    walk.complete = true;
    walk.end = at;
    return walk;
}

RecordWalker::Walk RecordWalker::firstRecord(const QString& text) {
    Walk walk = walkFrom(text, 0);
    while (walk.start >= 0 && !walk.complete) {
        // Restarts one character after the failed tag, not where the walk stopped, so an opening
        // tag inside the failed candidate is still tried. When no candidate is complete, the
        // result is the last, empty walk with start -1; the reason for a failure has to come from
        // walkFrom.
        walk = walkFrom(text, walk.start + 1);
    }
    return walk;
}

int RecordWalker::misspelledTag(const QString& text) {
    int at = text.indexOf(QLatin1String(kOpeningTag), 0, Qt::CaseInsensitive);
    // The search that ignores case also finds the correct spelling, so exact matches are stepped
    // over until a different one turns up or at is -1.
    while (at >= 0 && text.midRef(at, int(sizeof kOpeningTag) - 1) == QLatin1String(kOpeningTag)) {
        at = text.indexOf(QLatin1String(kOpeningTag), at + 1, Qt::CaseInsensitive);
    }
    return at;
}
