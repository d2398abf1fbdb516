#pragma once
// What the simulator tells about a session: a compact timeline while it runs, then the
// expectations, what every listener heard of every speaker, the audio ledger, the traffic
// through the server, the lag the simulator added and the players' memory. As text, or as
// one JSON document (--json).

#include "common/lag_stats.h"
#include "common/network.h"
#include "common/traffic_meter.h"
#include "scenario/expectation_checker.h"
#include "scenario/scenario.h"

#include <QJsonArray>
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
    struct WinePlayer {
        QString player;
        QString module;  // "valdra_radio_win64.dll"
    };
    void setWinePlayers(std::vector<WinePlayer> players) { winePlayers_ = std::move(players); }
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
    void setSchedulerLateness(const LagStats& lateness) { schedulerLateness_ = lateness; }
    void setTraffic(const TrafficMeter& traffic) { traffic_ = traffic; }

    const std::vector<QJsonObject>& timeline() const { return timeline_; }  // every line, in arrival order
    bool failed() const { return failedChecks_ > 0 || !problems_.isEmpty(); }
    // Whether the players got their events about when the scenario meant them to: a machine
    // too busy for the session delays them far beyond what the timed checks allow, and then a
    // failed check tells of the machine, not of the plugin.
    bool keptUp() const;
    const QJsonArray& outcomes() const { return outcomes_; }  // t, player, passed, expected, found
    QStringList lagLines() const;
    QStringList memoryLines() const;
    // What every player sent through the server and what the server sent out, with the busiest second of each.
    QStringList trafficLines() const;
    const TrafficMeter& traffic() const { return traffic_; }
    // The whole seconds the traffic is told for: the scenario's, and its plugins' shutdown.
    int trafficSeconds() const;
    QString pluginText() const;  // "Valdra radio 1.4.0, plugin interface 26"
    // "alpha ran valdra_radio_win64.dll under Wine, bravo valdra_radio_win32.dll"; empty: nobody.
    QString wineText() const;
    // The interface of the module the players ran; 0: none loaded.
    int pluginApi() const { return pluginApi_; }
    // Prints the end of the report; answers the exit status.
    int finish(double endedAtMs);

    // ---- the info panel of each player's own client (interface 26)
    struct InfoPanel {
        QString player;
        QString when;       // "at the end", "at 2.0 s"
        QStringList lines;  // as the panel shows them, without BBCode; empty: it showed nothing
        QString footnote;   // the menus, the requests to show it anew, the blocks handed out
    };
    // What a player's panel said at --at.
    void panelAt(int player, double atMs, const QStringList& lines);
    std::vector<InfoPanel> infoPanels() const;

private:
    void checkPanel(int player, const QJsonObject& panel);
    QJsonObject panelJson() const;
    void printPanels() const;

    void print(const QString& text) const;
    void printText(double endedAtMs) const;
    void checkLedger(int player, const QJsonObject& ledger);
    QString heardText(const QJsonObject& speaker) const;
    QJsonObject lagJson(const char* kind) const;
    QJsonObject trafficJson() const;
    QJsonArray wineJson() const;  // [{"player", "module"}]
    QJsonArray perSecondJson(TrafficQuantity quantity) const;
    LagStats mergedLag(const char* kind) const;
    double largestLagMs() const;  // of any event, scheduled or relayed
    bool lagged() const;

    const Scenario& scenario_;
    bool printTimeline_;
    bool json_;
    QString pluginName_;
    QString pluginVersion_;
    int pluginApi_ = 0;
    std::vector<WinePlayer> winePlayers_;
    QJsonObject network_;
    std::multimap<double, QString> waiting_;  // equal times keep the order they came in
    std::vector<QJsonObject> timeline_;       // a QJsonArray copies itself on every append
    QJsonArray outcomes_;
    QStringList problems_;
    QStringList failures_;
    std::map<int, QJsonObject> summaries_;
    LagStats schedulerLateness_;
    TrafficMeter traffic_;
    std::map<int, std::pair<double, QStringList>> panelsAt_;
    int passedChecks_ = 0;
    int failedChecks_ = 0;
};

}  // namespace sim
