/*
 * Records what a session tells in builder_ and queues the words to print in waiting_, keyed by
 * scenario time. The model gets the events whether or not they are printed, so text, JSON and exit
 * status rest on the same record. release() lets the queue out up to a given time; finish() builds
 * the model, empties the queue and writes the ending. Summaries must come before finish(), or the
 * problems they raise miss the model.
 */
#include "report/session_report.h"

#include "common/number_text.h"
#include "report/report_json.h"
#include "report/report_text.h"

#include <QJsonDocument>

#include <cstdio>
#include <limits>

namespace sim {

// JSON output turns the timeline off, so that stdout gets just the document from here. The
// scenario is held by reference and has to outlive the report.
SessionReport::SessionReport(const Scenario& scenario, bool printTimeline, bool json)
    : scenario_(scenario), printTimeline_(printTimeline && !json), json_(json), builder_(scenario) {}

void SessionReport::print(const QString& text) const {
    if (!json_) {
        std::fputs(text.toLocal8Bit().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

void SessionReport::setPlugin(const QString& name, const QString& version, int api, const Network& network) {
    ReportModel::Facts& facts = builder_.facts();
    facts.pluginName = name;
    facts.pluginVersion = version;
    facts.pluginApi = api;
    builder_.setNetwork(network);
    // The head is printed at once from the facts, so a fact set later would be missing from it.
    for (const QString& text : ReportText::head(facts)) {
        print(text);
    }
    if (printTimeline_) {
        print("");
    }
}

void SessionReport::line(double atMs, const QString& who, const QString& kind, const QString& text) {
    builder_.line(atMs, who, kind, text);
    if (printTimeline_) {
        // The time is right-aligned in 8 columns and the name left-aligned in 10, so the text
        // normally starts after 8 + 2 + 10 + 1 = 21 characters.
        waiting_.emplace(atMs, QString("%1  %2 %3").arg(secondsText(atMs), 8).arg(who, -10).arg(text));
    }
}

void SessionReport::outcome(double atMs, const QString& who, const CheckOutcome& outcome) {
    builder_.outcome(atMs, who, outcome);
    if (outcome.passed) {
        if (printTimeline_) {
            waiting_.emplace(atMs,
                             QString("%1  %2 %3").arg(secondsText(atMs), 8).arg("check ok", -10).arg(outcome.expected));
        }
        return;
    }
    // A failure is shown even without the timeline.
    waiting_.emplace(atMs, QString("%1  %2 expected: %3\n%4 found:    %5")
                               .arg(secondsText(atMs), 8)
                               .arg("CHECK FAIL", -10)
                               .arg(outcome.expected)
                               .arg(QString(), 20)
                               .arg(outcome.found));
}

void SessionReport::problem(const QString& text, double atMs) {
    builder_.problem(text);
    if (printTimeline_) {
        // A negative time becomes infinity, which sorts behind the timed lines and goes out with
        // the last release in finish(). The blanks line the text up with that of line().
        waiting_.emplace(atMs < 0 ? std::numeric_limits<double>::infinity() : atMs, "          PROBLEM    " + text);
    }
}

// The bound is inclusive. A line that arrives with a time already released is not lost: it goes
// out on the next call, after later ones.
void SessionReport::release(double uptoMs) {
    while (!waiting_.empty() && waiting_.begin()->first <= uptoMs) {
        print(waiting_.begin()->second);
        waiting_.erase(waiting_.begin());
    }
}

void SessionReport::failure(const QString& text) {
    builder_.failure(text);
    std::fputs(("valdra-sim: " + text + "\n").toLocal8Bit().constData(), stderr);
}

// The player index is not checked and must be valid in the scenario. A summary without a ledger
// goes through the same checks with a default Ledger.
void SessionReport::summary(int player, const QJsonObject& summary) {
    const QString name = scenario_.players[static_cast<size_t>(player)].name;
    const ReportModel::PlayerSummary& told = builder_.summary(player, summary);
    checkLedger(name, told.ledger.value_or(ReportModel::Ledger()));
    checkPanel(name, told.panel);
}

void SessionReport::checkLedger(const QString& name, const ReportModel::Ledger& ledger) {
    if (ledger.soundsAlive > 0) {
        problem(QString("%1: %2 never released").arg(name, counted(ledger.soundsAlive, "sound was", "sounds were")));
    }
    if (ledger.effectsAlive > 0) {
        problem(QString("%1: %2 never released").arg(name, counted(ledger.effectsAlive, "effect was", "effects were")));
    }
    if (ledger.channelsPlaying > 0) {
        problem(QString("%1: %2 after the shutdown")
                    .arg(name, counted(ledger.channelsPlaying, "channel still plays", "channels still play")));
    }
    if (ledger.hostMemoryBlocks > 0) {
        problem(QString("%1: %2 of the voice client's memory never freed")
                    .arg(name, counted(ledger.hostMemoryBlocks, "block was", "blocks were")));
    }
    for (const QString& fault : ledger.faults) {
        problem(name + ": " + fault);
    }
}

// What the plugin handed the client and the client could not give back, or found wrong.
void SessionReport::checkPanel(const QString& name, const ReportModel::Panel& panel) {
    if (panel.neverFreed > 0) {
        problem(QString("%1: %2 handed out by the plugin never went back to its freeMemory")
                    .arg(name, counted(panel.neverFreed, "block", "blocks")));
    }
    for (const QString& fault : panel.faults) {
        problem(QString("%1: the plugin's info panel or menus: %2").arg(name, fault));
    }
}

int SessionReport::finish(double endedAtMs) {
    // Emptying the queue adds nothing to the model, so it can follow the build. In JSON mode
    // print() is silent and the queue is simply dropped.
    model_ = builder_.build(endedAtMs);
    release(std::numeric_limits<double>::infinity());
    if (!json_) {
        for (const QString& text : ReportText::end(model_)) {
            print(text);
        }
        return exitCode(model_.status);
    }
    std::fputs(QJsonDocument(ReportJson::document(model_)).toJson(QJsonDocument::Indented).constData(), stdout);
    std::fflush(stdout);
    return exitCode(model_.status);
}

}  // namespace sim
