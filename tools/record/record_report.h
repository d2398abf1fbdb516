#pragma once
// What `valdra-record check` prints for a text: the record the plugin reads from it and what
// each value means, or where and why the first candidate is not a record.

#include <QString>

class RecordReport {
public:
    // Short-range and long-range radio reach, and the earshot a voice level gives, in world units.
    static constexpr int kShortReach = 2000;
    static constexpr int kLongReach = 10000;
    static int earshot(int voiceLevel);

    explicit RecordReport(const QString& text);

    // The plugin's own reader decides; the walk only explains.
    bool hasRecord() const { return found; }
    QString text() const { return report; }

private:
    void describeRecord(const QString& text);
    void describeMiss(const QString& text);
    void line(const QString& label, const QString& value);

    bool found = false;
    QString report;
};
