#pragma once
// Gathers the session's results as they come in (the head, the timeline, the checks judged,
// each player's summary and panel, the problems, the traffic) and builds the report's model
// from them once the session is over.

#include "report/report_model.h"
#include "scenario/expectation_checker.h"
#include "scenario/scenario.h"

#include <QJsonObject>

#include <map>
#include <vector>

namespace sim {

class ReportModelBuilder {
public:
    // Beyond this the timed checks (a beep within 300 ms, a voice heard 800 ms after the key) mean
    // nothing: the events they look for were late by more than the checks leave.
    static constexpr double kKeepUpLimitMs = 250.0;

    explicit ReportModelBuilder(const Scenario& scenario);

    ReportModel::Facts& facts() { return facts_; }
    const ReportModel::Facts& facts() const { return facts_; }
    void setNetwork(const Network& network);

    void line(double atMs, const QString& who, const QString& kind, const QString& text);
    void outcome(double atMs, const QString& who, const CheckOutcome& outcome);
    void problem(const QString& text) { problems_ << text; }
    void failure(const QString& text) { failures_ << text; }
    // What the player sent at its shutdown, as it sent it.
    const ReportModel::PlayerSummary& summary(int player, const QJsonObject& summary);
    void panelAt(int player, double atMs, const QStringList& lines);
    void setSchedulerLateness(const LagStats& lateness) { schedulerLateness_ = lateness; }
    void setTraffic(const TrafficMeter& traffic) { traffic_ = traffic; }

    const std::vector<QJsonObject>& timeline() const { return timeline_; }  // every line, in arrival order
    bool failed() const { return failedChecks_ > 0 || !problems_.isEmpty(); }
    // Whether the players got their events about when the scenario meant them to: a machine
    // too busy for the session delays them far beyond what the timed checks allow, and then a
    // failed check tells of the machine, not of the plugin.
    bool keptUp() const;

    ReportModel build(double endedAtMs) const;

private:
    static ReportModel::PlayerSummary readSummary(const QJsonObject& summary);
    LagStats mergedLag(LagStats ReportModel::PlayerSummary::*kind) const;
    double largestLagMs() const;
    bool lagged() const;
    ExitStatus status() const;
    std::vector<ReportModel::TimelineLine> orderedTimeline() const;
    std::vector<ReportModel::PanelView> panelViews() const;
    ReportModel::Traffic traffic() const;
    int trafficSeconds() const;

    const Scenario& scenario_;
    ReportModel::Facts facts_;
    std::vector<QJsonObject> timeline_;  // a QJsonArray copies itself on every append
    std::vector<ReportModel::Expectation> outcomes_;
    QStringList problems_;
    QStringList failures_;
    std::map<int, ReportModel::PlayerSummary> summaries_;
    std::map<int, ReportModel::PanelMoment> panelsAt_;
    LagStats schedulerLateness_;
    TrafficMeter traffic_;
    int passedChecks_ = 0;
    int failedChecks_ = 0;
};

}  // namespace sim
