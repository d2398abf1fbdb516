/*
 * Collects what a session produces piece by piece and turns it into one ReportModel. The recording
 * methods mostly just store: timeline lines as JSON objects, check outcomes with running counts,
 * summaries and panel moments in maps keyed by the player's index in the scenario. build then
 * derives the rest, sorting the timeline, merging the lag over the players and judging the status,
 * and leaves the builder unchanged. The scenario is held by reference and must outlive the
 * builder.
 */
#include "report/report_model_builder.h"

#include "common/number_text.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// A missing value or one that is not an array gives an empty list. An element that is not a string
// becomes an empty string instead of being dropped, so the positions stay as sent.
QStringList strings(const QJsonValue& array) {
    QStringList texts;
    for (const QJsonValue& text : array.toArray()) {
        texts << text.toString();
    }
    return texts;
}

std::vector<ReportModel::SpeakerHeard> readHeard(const QJsonObject& bySpeaker) {
    std::vector<ReportModel::SpeakerHeard> heard;
    for (auto it = bySpeaker.begin(); it != bySpeaker.end(); ++it) {
        const QJsonObject speaker = it.value().toObject();
        ReportModel::SpeakerHeard entry;
        entry.name = speaker["name"].toString();
        entry.ms3d = speaker["ms3d"].toDouble();
        entry.msShortRadio = speaker["msShortRadio"].toDouble();
        entry.msLongRadio = speaker["msLongRadio"].toDouble();
        entry.msOtherRadio = speaker["msOtherRadio"].toDouble();
        entry.msMuted = speaker["msMuted"].toDouble();
        entry.spurts = speaker["spurts"].toInt();
        // The presence of signalMin alone decides whether there is a signal, which keeps "no
        // signal told" apart from a signal of 0.
        if (speaker.contains("signalMin")) {
            entry.signal = std::make_pair(speaker["signalMin"].toDouble(), speaker["signalMax"].toDouble());
        }
        heard.push_back(entry);
    }
    return heard;
}

// A count absent from the object reads as 0. Whether there is a ledger at all is decided in
// readSummary.
ReportModel::Ledger readLedger(const QJsonObject& ledger) {
    ReportModel::Ledger entry;
    entry.soundsCreated = ledger["soundsCreated"].toInt();
    entry.effectsCreated = ledger["effectsCreated"].toInt();
    entry.soundsAlive = ledger["soundsAlive"].toInt();
    entry.effectsAlive = ledger["effectsAlive"].toInt();
    entry.channelsPlaying = ledger["channelsPlaying"].toInt();
    entry.hostMemoryBlocks = ledger["hostMemoryBlocks"].toInt();
    entry.faults = strings(ledger["faults"]);
    return entry;
}

ReportModel::Memory readMemory(const QJsonObject& memory) {
    return {memory["startKb"].toInt(), memory["endKb"].toInt(), memory["rssEndKb"].toInt()};
}

// An empty object gives a panel whose shown() is false; panelViews relies on this for players
// without a summary.
ReportModel::Panel readPanel(const QJsonObject& panel) {
    ReportModel::Panel entry;
    entry.lines = strings(panel["lines"]);
    for (const QJsonValue& value : panel["menus"].toArray()) {
        const QJsonObject menu = value.toObject();
        entry.menus.push_back({menu["type"].toInt(), menu["id"].toInt(), menu["text"].toString()});
    }
    entry.menuIcon = panel["menuIcon"].toString();
    entry.updatesAsked = panel["updatesAsked"].toInt();
    entry.handedOut = panel["handedOut"].toInt();
    entry.neverFreed = panel["neverFreed"].toInt();
    entry.faults = strings(panel["faults"]);
    return entry;
}

}  // namespace

ReportModelBuilder::ReportModelBuilder(const Scenario& scenario) : scenario_(scenario) {
    facts_.scenarioFile = scenario.file;
    facts_.scenarioName = scenario.name;
    facts_.durationMs = scenario.durationMs;
    facts_.players = static_cast<int>(scenario.players.size());
}

// networkKnown starts out false, so a session that ends before this call can be told from one
// whose delays are all 0.
void ReportModelBuilder::setNetwork(const Network& network) {
    facts_.networkKnown = true;
    facts_.seed = QString::number(network.seed());
    facts_.delays = network.setup();
}

// The keys written here are the ones orderedTimeline reads back, so a change to one must be made
// in both. Lines are appended as they arrive; sorting waits until build.
void ReportModelBuilder::line(double atMs, const QString& who, const QString& kind, const QString& text) {
    timeline_.push_back(QJsonObject{{"t", atMs}, {"player", who}, {"kind", kind}, {"text", text}});
}

void ReportModelBuilder::outcome(double atMs, const QString& who, const CheckOutcome& outcome) {
    outcomes_.push_back({atMs, who, outcome.passed, outcome.expected, outcome.found});
    // The conditional picks which counter to raise. The failed count later feeds failed(),
    // lagged() and through them the status.
    ++(outcome.passed ? passedChecks_ : failedChecks_);
}

ReportModel::PlayerSummary ReportModelBuilder::readSummary(const QJsonObject& summary) {
    ReportModel::PlayerSummary entry;
    entry.heard = readHeard(summary["heard"].toObject());
    // Ledger and memory are optional in the model, so their absence is kept apart from figures of
    // 0. The panel and the lag are read either way, a missing one as an empty object.
    if (summary.contains("ledger")) {
        entry.ledger = readLedger(summary["ledger"].toObject());
    }
    if (summary.contains("memory")) {
        entry.memory = readMemory(summary["memory"].toObject());
    }
    entry.panel = readPanel(summary["panel"].toObject());
    const QJsonObject lag = summary["lag"].toObject();
    entry.scheduledLag = LagStats::fromJson(lag["scheduled"].toObject());
    entry.relayedLag = LagStats::fromJson(lag["relayed"].toObject());
    return entry;
}

// A second summary for the same player replaces the first. The reference returned points into a
// std::map, whose entries do not move when others are added, so it stays valid as long as the
// builder does.
const ReportModel::PlayerSummary& ReportModelBuilder::summary(int player, const QJsonObject& summary) {
    return summaries_[player] = readSummary(summary);
}

void ReportModelBuilder::panelAt(int player, double atMs, const QStringList& lines) {
    panelsAt_[player] = {atMs, lines};
}

// The pointer to member chooses which of a summary's lag statistics to merge, so one loop serves
// both the scheduled and the relayed kind.
LagStats ReportModelBuilder::mergedLag(LagStats ReportModel::PlayerSummary::*kind) const {
    LagStats merged;
    for (const auto& summary : summaries_) {
        merged.merge(summary.second.*kind);
    }
    return merged;
}

double ReportModelBuilder::largestLagMs() const {
    return std::max(mergedLag(&ReportModel::PlayerSummary::scheduledLag).maxMs(),
                    mergedLag(&ReportModel::PlayerSummary::relayedLag).maxMs());
}

// The limit itself still counts as kept up: 250 ms passes, 251 ms does not. The lateness of the
// coordinator's timer plays no part in it.
bool ReportModelBuilder::keptUp() const {
    return largestLagMs() <= kKeepUpLimitMs;
}

// Checks that failed while the session kept up are the plugin's; otherwise the machine's.
bool ReportModelBuilder::lagged() const {
    // One recorded problem is enough to rule out lag as the excuse, and the session then counts as
    // failed.
    return failedChecks_ > 0 && problems_.isEmpty() && !keptUp();
}

// The order of the tests matters. A session that is lagged has failed checks, so failed() is true
// for it as well, and testing that first would hide FellBehind. With 2 failed checks, no problems
// and 300 ms of lag the result is FellBehind; one problem more makes it Failed, and any failure
// makes it CouldNotRun.
ExitStatus ReportModelBuilder::status() const {
    if (!failures_.isEmpty()) {
        return ExitStatus::CouldNotRun;
    }
    if (lagged()) {
        return ExitStatus::FellBehind;
    }
    return failed() ? ExitStatus::Failed : ExitStatus::Passed;
}

std::vector<ReportModel::TimelineLine> ReportModelBuilder::orderedTimeline() const {
    std::vector<ReportModel::TimelineLine> lines;
    for (const QJsonObject& line : timeline_) {
        lines.push_back(
            {line["t"].toDouble(), line["player"].toString(), line["kind"].toString(), line["text"].toString()});
    }
    // The sort must be stable to keep lines of equal time in arrival order: arrivals at 500, 200
    // and 500 ms come out as 200, the first 500, then the second 500.
    std::stable_sort(
        lines.begin(), lines.end(),
        [](const ReportModel::TimelineLine& a, const ReportModel::TimelineLine& b) { return a.atMs < b.atMs; });
    return lines;
}

// Gives each player up to two views, in scenario order: the moment taken at --at, then the end.
std::vector<ReportModel::PanelView> ReportModelBuilder::panelViews() const {
    std::vector<ReportModel::PanelView> panels;
    for (size_t i = 0; i < scenario_.players.size(); ++i) {
        const int index = static_cast<int>(i);
        const QString name = scenario_.players[i].name;
        const auto summary = summaries_.find(index);
        const ReportModel::Panel panel = summary != summaries_.end() ? summary->second.panel : readPanel(QJsonObject());
        const auto at = panelsAt_.find(index);
        // A moment without lines is still listed when the final panel has something to show, so
        // that the reader sees it was empty at that time.
        if (at != panelsAt_.end() && (!at->second.lines.isEmpty() || panel.shown())) {
            panels.push_back({name, "at " + secondsText(at->second.atMs) + " s", at->second.lines, QString()});
        }
        if (!panel.shown()) {
            continue;
        }
        QStringList menus;
        for (const ReportModel::Menu& menu : panel.menus) {
            menus << "\"" + menu.text + "\"";
        }
        // Handing all four texts to one arg call replaces the markers in a single pass, so a menu
        // text that itself holds "%2" is left as it is.
        const QString footnote =
            QString("Plugins menu: %1; asked to be shown anew %2; %3 handed out, %4")
                .arg(menus.isEmpty() ? QString("none") : menus.join(", "), counted(panel.updatesAsked, "time"),
                     counted(panel.handedOut, "block"),
                     panel.neverFreed == 0 ? QString("all freed") : QString("%1 never freed").arg(panel.neverFreed));
        panels.push_back({name, "at the end", panel.lines, footnote});
    }
    return panels;
}

// The whole seconds the traffic is told for: the scenario's, and its plugins' shutdown.
int ReportModelBuilder::trafficSeconds() const {
    // Traffic can run on past the scenario's end, during the shutdown, so the later of the two
    // times counts.
    const double endMs = std::max(static_cast<double>(scenario_.durationMs), traffic_.lastMs());
    // Rounding up keeps the last, partly filled window: with a window of 1000 ms, an end at 12300
    // ms gives 13. The minimum of 1 leaves one slot even for a session that ended at 0.
    return std::max(1, static_cast<int>(std::ceil(endMs / TrafficMeter::kWindowMs)));
}

ReportModel::Traffic ReportModelBuilder::traffic() const {
    ReportModel::Traffic traffic;
    traffic.windowMs = TrafficMeter::kWindowMs;
    for (size_t i = 0; i < scenario_.players.size(); ++i) {
        const int player = static_cast<int>(i);
        traffic.players.push_back({scenario_.players[i].name, traffic_.total(TrafficQuantity::Commands, player),
                                   traffic_.total(TrafficQuantity::BytesSent, player),
                                   traffic_.total(TrafficQuantity::Deliveries, player),
                                   traffic_.peak(TrafficQuantity::Commands, player)});
    }
    const int all = TrafficMeter::kEveryone;
    traffic.commandsIn = traffic_.total(TrafficQuantity::Commands, all);
    traffic.bytesIn = traffic_.total(TrafficQuantity::BytesSent, all);
    traffic.deliveries = traffic_.total(TrafficQuantity::Deliveries, all);
    traffic.bytesOut = traffic_.total(TrafficQuantity::BytesDelivered, all);
    traffic.peakCommandsIn = traffic_.peak(TrafficQuantity::Commands, all);
    traffic.peakDeliveries = traffic_.peak(TrafficQuantity::Deliveries, all);
    traffic.peakBytesOut = traffic_.peak(TrafficQuantity::BytesDelivered, all);
    // The three series are asked for the same number of seconds, so that their entries line up by
    // index.
    const int seconds = trafficSeconds();
    traffic.commandsPerSecond = traffic_.perSecond(TrafficQuantity::Commands, all, seconds);
    traffic.deliveriesPerSecond = traffic_.perSecond(TrafficQuantity::Deliveries, all, seconds);
    traffic.bytesOutPerSecond = traffic_.perSecond(TrafficQuantity::BytesDelivered, all, seconds);
    return traffic;
}

ReportModel ReportModelBuilder::build(double endedAtMs) const {
    ReportModel model;
    model.facts = facts_;
    model.endedAtMs = endedAtMs;
    model.timeline = orderedTimeline();
    model.expectations = outcomes_;
    model.met = passedChecks_;
    model.failed = failedChecks_;
    // The map is walked by rising player index, which puts the players in scenario order. The
    // index goes into the player list unchecked, so summary must only be given valid ones.
    for (const auto& summary : summaries_) {
        const auto at = panelsAt_.find(summary.first);
        model.players.push_back(
            {scenario_.players[static_cast<size_t>(summary.first)].name, summary.second,
             at != panelsAt_.end() ? std::optional<ReportModel::PanelMoment>(at->second) : std::nullopt});
    }
    for (const auto& player : scenario_.players) {
        if (summaries_.count(scenario_.playerIndex(player.name)) == 0) {
            model.playersWithoutLedger << player.name;
        }
    }
    model.panelViews = panelViews();
    model.traffic = traffic();
    model.lag = {mergedLag(&ReportModel::PlayerSummary::scheduledLag),
                 mergedLag(&ReportModel::PlayerSummary::relayedLag), schedulerLateness_};
    model.problems = problems_;
    model.failures = failures_;
    model.largestLagMs = largestLagMs();
    model.keptUp = keptUp();
    model.lagged = lagged();
    model.status = status();
    return model;
}

}  // namespace sim
