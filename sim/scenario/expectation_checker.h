#pragma once
// Judges a scenario's expectations against what a player's process found: says what was
// expected and what was found, in words a scenario writer reads.

#include "scenario/scenario.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace sim {

struct CheckOutcome {
    bool passed = false;
    QString expected;
    QString found;
};

class ExpectationChecker {
public:
    explicit ExpectationChecker(const Scenario& scenario);

    // snapshot: the player's answer to a query; channelPath: where the server has the player
    // ("" when it is not on the server).
    CheckOutcome judge(const Check& check, const QJsonObject& snapshot, const QString& channelPath) const;
    // Every check of an expectation, each beep or log check against the snapshot's beeps and
    // log lines of its own window only.
    std::vector<CheckOutcome> judgeEntry(const TimelineEntry& entry, const QJsonObject& snapshot,
                                         const QString& channelPath) const;
    // For a player that is no longer there to answer.
    CheckOutcome absent(const Check& check, const QString& why) const;
    QString expected(const Check& check) const;

private:
    CheckOutcome judgeHearing(const Check& check, const QJsonObject& snapshot) const;
    bool radioVolumeMatches(const Check& check, const QJsonObject& voice, const QJsonObject& snapshot) const;
    CheckOutcome judgeGone(const Check& check, const QJsonObject& snapshot) const;
    CheckOutcome judgeBeep(const Check& check, const QJsonObject& snapshot) const;
    CheckOutcome judgeLog(const Check& check, const QJsonObject& snapshot) const;
    CheckOutcome judgeHiss(const Check& check, const QJsonObject& snapshot) const;
    CheckOutcome judgeHissInEar(const Check& check, const QJsonObject& snapshot) const;
    CheckOutcome judgeVoices(const Check& check, const QJsonObject& voices) const;
    bool voiceMatches(const Check& check, const QJsonObject& voice, QString* found) const;
    CheckOutcome judgeInfoPanel(const Check& check, const QJsonArray& lines) const;

    QString voiceFound(int listener, int speaker, const QJsonObject& voice, const QJsonObject& snapshot) const;
    QString nameOf(int player) const;
    QJsonObject voiceOf(const QJsonObject& voices, int player) const;
    double tolerance(const Check& check, double fallback) const;

    const Scenario& scenario_;
};

}  // namespace sim
