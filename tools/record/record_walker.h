#pragma once
// Walks a text through the game record's grammar one part at a time, as the plugin's pattern
// reads it, to say where a line that is not a record goes wrong and what each field's text is.

#include <QString>
#include <QStringList>

class RecordWalker {
public:
    static constexpr int kFieldCount = 8;
    static const char* const kFieldNames[kFieldCount];  // "x", ..., "key"
    static constexpr char kOpeningTag[] = "[brix_ts3]";
    static constexpr char kClosingTag[] = "[/brix_ts3]";

    // The walk of one candidate: the text from one opening tag on.
    struct Walk {
        int start = -1;  // index of the candidate's opening tag; -1: there is none
        int end = -1;    // one past its closing tag, when complete
        bool complete = false;
        QStringList fields;  // the fields read, in the record's order
        // Where a walk that is not complete fails: the part ("field y", "the closing tag", ...) and
        // its field's index (-1 for a separator), the text found there, what was expected.
        QString part;
        int failedField = -1;
        QString found;
        QString expected;
    };

    // The candidate at the first opening tag at or after from.
    static Walk walkFrom(const QString& text, int from);
    // The first complete candidate: the record the plugin's reader takes, the leftmost one.
    static Walk firstRecord(const QString& text);
    // A different spelling of the opening tag (the tag is case-sensitive); -1 when there is none.
    static int misspelledTag(const QString& text);

private:
    struct Step;
    static const Step kSteps[];
    static bool readField(const Step& step, const QString& text, int* at);
    static void fail(const Step& step, const QString& text, int from, Walk* walk);
};
