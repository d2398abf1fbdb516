#pragma once
// What the simulator tells about a session: a compact timeline while it runs, then the
// expectations, what every listener heard of every speaker, the audio ledger, the traffic
// through the server, the lag the simulator added and the players' memory. As text, or as
// one JSON document (--json); both, and the page, render the report's model.

#include "report/report_model.h"
#include "report/report_model_builder.h"
#include "scenario/expectation_checker.h"
#include "scenario/scenario.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

namespace sim {

class SessionReport {
public:
    SessionReport(const Scenario& scenario, bool printTimeline, bool json);

    // The players who run a Windows module under Wine, each with its module's file name; told
    // in the head, set before it.
    using WinePlayer = ReportModel::WinePlayer;
    void setWinePlayers(std::vector<WinePlayer> players) { builder_.facts().wine = std::move(players); }
    // The head of the report: the scenario, the plugin and the network it runs on.
    void setPlugin(const QString& name, const QString& version, int api, const Network& network);
    // Lines may come in later than their time: they wait until release() lets them out.
    void line(double atMs, const QString& who, const QString& kind, const QString& text);
    void outcome(double atMs, const QString& who, const CheckOutcome& outcome);
    // A fault of the plugin or a player that died; atMs < 0: told with the end of the timeline.
    void problem(const QString& text, double atMs = -1);
    // Prints the waiting lines up to that scenario time, in time order.
    void release(double uptoMs);
    void failure(const QString& text);  // the session could not run
    void summary(int player, const QJsonObject& summary);
    void setSchedulerLateness(const LagStats& lateness) { builder_.setSchedulerLateness(lateness); }
    void setTraffic(const TrafficMeter& traffic) { builder_.setTraffic(traffic); }
    // What a player's panel said at --at.
    void panelAt(int player, double atMs, const QStringList& lines) { builder_.panelAt(player, atMs, lines); }

    const std::vector<QJsonObject>& timeline() const { return builder_.timeline(); }  // every line, in arrival order
    bool failed() const { return builder_.failed(); }
    // Whether the players got their events about when the scenario meant them to: a machine
    // too busy for the session delays them far beyond what the timed checks allow, and then a
    // failed check tells of the machine, not of the plugin.
    bool keptUp() const { return builder_.keptUp(); }
    // Prints the end of the report; answers the exit status.
    int finish(double endedAtMs);
    // The whole report, once finish() has built it.
    const ReportModel& model() const { return model_; }

private:
    void print(const QString& text) const;
    void checkLedger(const QString& name, const ReportModel::Ledger& ledger);
    void checkPanel(const QString& name, const ReportModel::Panel& panel);

    const Scenario& scenario_;
    bool printTimeline_;
    bool json_;
    ReportModelBuilder builder_;
    ReportModel model_;
    std::multimap<double, QString> waiting_;  // equal times keep the order they came in
};

}  // namespace sim
