#include "report/session_report.h"

#include "common/number_text.h"

#include <QJsonDocument>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace sim {

namespace {

constexpr double kLagTargetMs = 10.0;
// Beyond this the timed checks (a beep within 300 ms, a voice heard 800 ms after the key) mean
// nothing: the events they look for were late by more than the checks leave.
constexpr double kKeepUpLimitMs = 250.0;
constexpr int kMemoryListLimit = 8;

QString megabytes(int kilobytes) {
    return numberText(kilobytes / 1024.0, 1) + " MB";
}

QString seconds(double ms) {
    return numberText(ms / 1000.0, 1) + " s";
}

}  // namespace

SessionReport::SessionReport(const Scenario& scenario, bool printTimeline, bool json)
    : scenario_(scenario), printTimeline_(printTimeline && !json), json_(json) {}

void SessionReport::print(const QString& text) const {
    if (!json_) {
        std::fputs(text.toLocal8Bit().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

void SessionReport::setPlugin(const QString& name, const QString& version, int api, const Network& network) {
    pluginName_ = name;
    pluginVersion_ = version;
    pluginApi_ = api;
    const NetworkSetup& delays = network.setup();
    const auto range = [](const DelayRange& delay) { return QJsonArray{delay.minMs, delay.maxMs}; };
    network_ = QJsonObject{{"seed", QString::number(network.seed())},
                           {"command", range(delays.command)},
                           {"voice", range(delays.voice)},
                           {"move", range(delays.move)}};
    const QString title = scenario_.name.isEmpty() ? scenario_.file : scenario_.name + " (" + scenario_.file + ")";
    print(QString("valdra-sim: %1, %2, %3 of scenario time")
              .arg(title, counted(static_cast<long long>(scenario_.players.size()), "player"),
                   seconds(scenario_.durationMs)));
    print(name.isEmpty() ? QString("plugin: none loaded")
                         : QString("plugin: %1 %2, plugin interface %3").arg(name, version).arg(api));
    if (!winePlayers_.empty()) {
        print("windows: " + wineText());
    }
    const auto span = [](const DelayRange& delay) {
        return delay.minMs == delay.maxMs
                   ? numberText(delay.minMs) + " ms"
                   : QString("%1 to %2 ms").arg(numberText(delay.minMs), numberText(delay.maxMs));
    };
    print(QString("network: commands %1, voices %2, moves %3; seed %4 (--seed %4 repeats the draw)")
              .arg(span(delays.command), span(delays.voice), span(delays.move))
              .arg(network.seed()));
    if (printTimeline_) {
        print("");
    }
}

void SessionReport::line(double atMs, const QString& who, const QString& kind, const QString& text) {
    timeline_.push_back(QJsonObject{{"t", atMs}, {"player", who}, {"kind", kind}, {"text", text}});
    if (printTimeline_) {
        waiting_.emplace(atMs, QString("%1  %2 %3").arg(secondsText(atMs), 8).arg(who, -10).arg(text));
    }
}

void SessionReport::outcome(double atMs, const QString& who, const CheckOutcome& outcome) {
    outcomes_.append(QJsonObject{{"t", atMs},
                                 {"player", who},
                                 {"passed", outcome.passed},
                                 {"expected", outcome.expected},
                                 {"found", outcome.found}});
    if (outcome.passed) {
        ++passedChecks_;
        if (printTimeline_) {
            waiting_.emplace(atMs,
                             QString("%1  %2 %3").arg(secondsText(atMs), 8).arg("check ok", -10).arg(outcome.expected));
        }
        return;
    }
    ++failedChecks_;
    // A failure is shown even without the timeline.
    waiting_.emplace(atMs, QString("%1  %2 expected: %3\n%4 found:    %5")
                               .arg(secondsText(atMs), 8)
                               .arg("CHECK FAIL", -10)
                               .arg(outcome.expected)
                               .arg(QString(), 20)
                               .arg(outcome.found));
}

void SessionReport::problem(const QString& text, double atMs) {
    problems_ << text;
    if (printTimeline_) {
        waiting_.emplace(atMs < 0 ? std::numeric_limits<double>::infinity() : atMs, "          PROBLEM    " + text);
    }
}

void SessionReport::release(double uptoMs) {
    while (!waiting_.empty() && waiting_.begin()->first <= uptoMs) {
        print(waiting_.begin()->second);
        waiting_.erase(waiting_.begin());
    }
}

void SessionReport::failure(const QString& text) {
    failures_ << text;
    std::fputs(("valdra-sim: " + text + "\n").toLocal8Bit().constData(), stderr);
}

void SessionReport::summary(int player, const QJsonObject& summary) {
    summaries_[player] = summary;
    checkLedger(player, summary["ledger"].toObject());
    checkPanel(player, summary["panel"].toObject());
}

void SessionReport::checkLedger(int player, const QJsonObject& ledger) {
    const QString name = scenario_.players[static_cast<size_t>(player)].name;
    if (ledger["soundsAlive"].toInt() > 0) {
        problem(QString("%1: %2 never released")
                    .arg(name, counted(ledger["soundsAlive"].toInt(), "sound was", "sounds were")));
    }
    if (ledger["effectsAlive"].toInt() > 0) {
        problem(QString("%1: %2 never released")
                    .arg(name, counted(ledger["effectsAlive"].toInt(), "effect was", "effects were")));
    }
    if (ledger["channelsPlaying"].toInt() > 0) {
        problem(
            QString("%1: %2 after the shutdown")
                .arg(name, counted(ledger["channelsPlaying"].toInt(), "channel still plays", "channels still play")));
    }
    if (ledger["hostMemoryBlocks"].toInt() > 0) {
        problem(QString("%1: %2 of the voice client's memory never freed")
                    .arg(name, counted(ledger["hostMemoryBlocks"].toInt(), "block was", "blocks were")));
    }
    for (const QJsonValue& fault : ledger["faults"].toArray()) {
        problem(name + ": " + fault.toString());
    }
}

LagStats SessionReport::mergedLag(const char* kind) const {
    LagStats merged;
    for (const auto& summary : summaries_) {
        merged.merge(LagStats::fromJson(summary.second["lag"].toObject()[kind].toObject()));
    }
    return merged;
}

QJsonObject SessionReport::lagJson(const char* kind) const {
    return mergedLag(kind).summaryJson();
}

QString SessionReport::heardText(const QJsonObject& speaker) const {
    // Moments between two events of one delivery are no listening worth a line.
    const auto worth = [](double ms) { return ms >= 50; };
    QStringList parts;
    if (worth(speaker["ms3d"].toDouble())) {
        parts << "3D " + seconds(speaker["ms3d"].toDouble());
    }
    QStringList radios;
    if (worth(speaker["msShortRadio"].toDouble())) {
        radios << "short-range radio " + seconds(speaker["msShortRadio"].toDouble());
    }
    if (worth(speaker["msLongRadio"].toDouble())) {
        radios << "long-range radio " + seconds(speaker["msLongRadio"].toDouble());
    }
    if (worth(speaker["msOtherRadio"].toDouble())) {
        radios << "a radio " + seconds(speaker["msOtherRadio"].toDouble());
    }
    if (!radios.isEmpty() && speaker.contains("signalMin")) {
        const QString low = numberText(speaker["signalMin"].toDouble(), 2);
        const QString high = numberText(speaker["signalMax"].toDouble(), 2);
        radios.last() += low == high ? QString(" (signal %1)").arg(low) : QString(" (signal %1 to %2)").arg(low, high);
    }
    parts << radios;
    if (worth(speaker["msMuted"].toDouble())) {
        parts << "muted " + seconds(speaker["msMuted"].toDouble());
    }
    const int spurts = speaker["spurts"].toInt();
    return (parts.isEmpty() ? QString("nothing") : parts.join(", ")) +
           QString(" (talked %1 time%2)").arg(spurts).arg(spurts == 1 ? "" : "s");
}

QString SessionReport::pluginText() const {
    return QString("%1 %2, plugin interface %3").arg(pluginName_, pluginVersion_).arg(pluginApi_);
}

QJsonArray SessionReport::wineJson() const {
    QJsonArray players;
    for (const WinePlayer& wine : winePlayers_) {
        players.append(QJsonObject{{"player", wine.player}, {"module", wine.module}});
    }
    return players;
}

QString SessionReport::wineText() const {
    QStringList parts;
    for (const WinePlayer& wine : winePlayers_) {
        parts << (parts.isEmpty() ? wine.player + " ran " + wine.module + " under Wine"
                                  : wine.player + " " + wine.module);
    }
    return parts.join(", ");
}

double SessionReport::largestLagMs() const {
    return std::max(mergedLag("scheduled").maxMs(), mergedLag("relayed").maxMs());
}

bool SessionReport::keptUp() const {
    return largestLagMs() <= kKeepUpLimitMs;
}

// Checks that failed while the session kept up are the plugin's; otherwise the machine's.
bool SessionReport::lagged() const {
    return failedChecks_ > 0 && problems_.isEmpty() && !keptUp();
}

QStringList SessionReport::lagLines() const {
    QStringList lines;
    const LagStats scheduled = mergedLag("scheduled");
    const LagStats relayed = mergedLag("relayed");
    const bool met = scheduled.maxMs() < kLagTargetMs && relayed.maxMs() < kLagTargetMs;
    lines << (QString("Lag the simulator added (%1): scheduled events max %2 ms (p99 %3 ms, %4); "
                      "relayed events beyond the network's delays max %5 ms (p99 %6 ms, %7); below %8 ms: %9")
                  .arg(counted(static_cast<long long>(scenario_.players.size()), "player"))
                  .arg(numberText(scheduled.maxMs(), 2), numberText(scheduled.percentileMs(0.99), 2))
                  .arg(counted(scheduled.count(), "event"))
                  .arg(numberText(relayed.maxMs(), 2), numberText(relayed.percentileMs(0.99), 2))
                  .arg(counted(relayed.count(), "event"))
                  .arg(kLagTargetMs)
                  .arg(met ? "yes" : "NO"));
    lines << (QString("  of which the coordinator's timer: max %1 ms (p99 %2 ms)")
                  .arg(numberText(schedulerLateness_.maxMs(), 2),
                       numberText(schedulerLateness_.percentileMs(0.99), 2)));
    return lines;
}

// One line, or none when too many players have told nothing.
QStringList SessionReport::memoryLines() const {
    QStringList memory;
    int largestGrowthKb = 0;
    QString largestGrowth;
    for (const auto& summary : summaries_) {
        const QJsonObject figures = summary.second["memory"].toObject();
        const QString name = scenario_.players[static_cast<size_t>(summary.first)].name;
        memory << QString("%1 %2 -> %3")
                      .arg(name, megabytes(figures["startKb"].toInt()), megabytes(figures["endKb"].toInt()));
        const int growth = figures["endKb"].toInt() - figures["startKb"].toInt();
        if (largestGrowth.isEmpty() || growth > largestGrowthKb) {
            largestGrowthKb = growth;
            largestGrowth = name;
        }
    }
    if (summaries_.size() <= static_cast<size_t>(kMemoryListLimit)) {
        return {"Peak resident size of each player process, at the start -> at the end: " + memory.join(", ")};
    }
    if (!largestGrowth.isEmpty()) {
        return {QString("Peak resident size of the player processes: largest growth %1 (%2 kB); %3")
                    .arg(largestGrowth)
                    .arg(largestGrowthKb)
                    .arg(memory.join(", "))};
    }
    return {};
}

int SessionReport::trafficSeconds() const {
    const double endMs = std::max(static_cast<double>(scenario_.durationMs), traffic_.lastMs());
    return std::max(1, static_cast<int>(std::ceil(endMs / TrafficMeter::kWindowMs)));
}

QStringList SessionReport::trafficLines() const {
    const auto busiest = [this](TrafficQuantity quantity, int sender, const QString& singular, const QString& plural) {
        const TrafficPeak peak = traffic_.peak(quantity, sender);
        return peak.amount == 0
                   ? QString("none")
                   : QString("%1 from %2 s").arg(counted(peak.amount, singular, plural), secondsText(peak.fromMs));
    };
    QStringList lines;
    for (size_t i = 0; i < scenario_.players.size(); ++i) {
        const int player = static_cast<int>(i);
        const long long commands = traffic_.total(TrafficQuantity::Commands, player);
        const QString figures = commands == 0
                                    ? QString("no commands")
                                    : QString("%1, %2; busiest second %3")
                                          .arg(counted(commands, "command"),
                                               counted(traffic_.total(TrafficQuantity::BytesSent, player), "byte"),
                                               busiest(TrafficQuantity::Commands, player, "command", "commands"));
        lines << QString("%1 %2").arg(scenario_.players[i].name, -10).arg(figures);
    }
    const int all = TrafficMeter::kEveryone;
    lines << QString("%1 in: %2, %3; busiest second %4")
                 .arg("server", -10)
                 .arg(counted(traffic_.total(TrafficQuantity::Commands, all), "command"),
                      counted(traffic_.total(TrafficQuantity::BytesSent, all), "byte"),
                      busiest(TrafficQuantity::Commands, all, "command", "commands"));
    lines << QString(
                 "%1 out: %2 (each command to every client in its sender's channel, the sender too), %3; "
                 "busiest second %4, %5")
                 .arg("server", -10)
                 .arg(counted(traffic_.total(TrafficQuantity::Deliveries, all), "delivery", "deliveries"),
                      counted(traffic_.total(TrafficQuantity::BytesDelivered, all), "byte"),
                      busiest(TrafficQuantity::Deliveries, all, "delivery", "deliveries"),
                      busiest(TrafficQuantity::BytesDelivered, all, "byte", "bytes"));
    return lines;
}

QJsonArray SessionReport::perSecondJson(TrafficQuantity quantity) const {
    QJsonArray seconds;
    for (long long amount : traffic_.perSecond(quantity, TrafficMeter::kEveryone, trafficSeconds())) {
        seconds.append(amount);
    }
    return seconds;
}

QJsonObject SessionReport::trafficJson() const {
    QJsonObject players;
    for (size_t i = 0; i < scenario_.players.size(); ++i) {
        const int player = static_cast<int>(i);
        const TrafficPeak peak = traffic_.peak(TrafficQuantity::Commands, player);
        players[scenario_.players[i].name] =
            QJsonObject{{"commands", traffic_.total(TrafficQuantity::Commands, player)},
                        {"bytes", traffic_.total(TrafficQuantity::BytesSent, player)},
                        {"deliveries", traffic_.total(TrafficQuantity::Deliveries, player)},
                        {"peakCommandsPerSecond", peak.amount},
                        {"peakFromMs", peak.fromMs}};
    }
    const int all = TrafficMeter::kEveryone;
    QJsonObject server{{"commandsIn", traffic_.total(TrafficQuantity::Commands, all)},
                       {"bytesIn", traffic_.total(TrafficQuantity::BytesSent, all)},
                       {"deliveries", traffic_.total(TrafficQuantity::Deliveries, all)},
                       {"bytesOut", traffic_.total(TrafficQuantity::BytesDelivered, all)}};
    const std::pair<const char*, TrafficQuantity> peaks[] = {{"CommandsIn", TrafficQuantity::Commands},
                                                             {"Deliveries", TrafficQuantity::Deliveries},
                                                             {"BytesOut", TrafficQuantity::BytesDelivered}};
    for (const auto& kind : peaks) {
        const TrafficPeak peak = traffic_.peak(kind.second, all);
        server[QString("peak%1PerSecond").arg(kind.first)] = peak.amount;
        server[QString("peak%1FromMs").arg(kind.first)] = peak.fromMs;
    }
    return QJsonObject{{"windowMs", TrafficMeter::kWindowMs},
                       {"players", players},
                       {"server", server},
                       {"commandsPerSecond", perSecondJson(TrafficQuantity::Commands)},
                       {"deliveriesPerSecond", perSecondJson(TrafficQuantity::Deliveries)},
                       {"bytesOutPerSecond", perSecondJson(TrafficQuantity::BytesDelivered)}};
}

void SessionReport::printText(double endedAtMs) const {
    print("");
    print(QString("Session over at %1 s.").arg(secondsText(endedAtMs)));
    print(QString("Expectations: %1 met, %2 failed").arg(passedChecks_).arg(failedChecks_));
    for (const QJsonValue& value : outcomes_) {
        const QJsonObject outcome = value.toObject();
        if (!outcome["passed"].toBool()) {
            const QString at = QString("  at %1 s ").arg(secondsText(outcome["t"].toDouble()));
            print(QString("%1expected: %2\n%3found:    %4")
                      .arg(at, outcome["expected"].toString(), QString(at.size(), ' '), outcome["found"].toString()));
        }
    }
    print("");
    print("What each listener heard:");
    for (const auto& summary : summaries_) {
        print("  " + scenario_.players[static_cast<size_t>(summary.first)].name);
        const QJsonObject heard = summary.second["heard"].toObject();
        int speakers = 0;
        for (auto it = heard.begin(); it != heard.end(); ++it) {
            const QJsonObject speaker = it.value().toObject();
            if (speaker["spurts"].toInt() == 0) {
                continue;
            }
            ++speakers;
            print(QString("    %1 %2").arg(speaker["name"].toString(), -10).arg(heardText(speaker)));
        }
        if (speakers == 0) {
            print("    no voice reached them");
        }
    }
    print("");
    print("Audio ledger after the shutdown (created, still alive):");
    for (const auto& summary : summaries_) {
        const QJsonObject ledger = summary.second["ledger"].toObject();
        const int faults = ledger["faults"].toArray().size();
        print(QString("  %1 sounds %2, %3; effects %4, %5; channels playing %6; client memory blocks %7; %8")
                  .arg(scenario_.players[static_cast<size_t>(summary.first)].name, -10)
                  .arg(ledger["soundsCreated"].toInt())
                  .arg(ledger["soundsAlive"].toInt())
                  .arg(ledger["effectsCreated"].toInt())
                  .arg(ledger["effectsAlive"].toInt())
                  .arg(ledger["channelsPlaying"].toInt())
                  .arg(ledger["hostMemoryBlocks"].toInt())
                  .arg(faults == 0 ? QString("no faults") : counted(faults, "fault")));
    }
    for (const auto& player : scenario_.players) {
        const int index = scenario_.playerIndex(player.name);
        if (summaries_.count(index) == 0) {
            print(QString("  %1 no ledger: the process did not shut down").arg(player.name, -10));
        }
    }
    printPanels();
    print("");
    print("Traffic through the server (the busiest second: the most in any window of 1 s):");
    for (const QString& text : trafficLines()) {
        print("  " + text);
    }
    print("");
    for (const QString& text : lagLines()) {
        print(text);
    }
    const QStringList memory = memoryLines();
    if (memory.size() == 1) {
        print(memory.first());
    }
    if (!problems_.isEmpty()) {
        print("");
        print("Problems:");
        for (const QString& problem : problems_) {
            print("  " + problem);
        }
    }
    print("");
    if (lagged()) {
        print(QString("Result: COULD NOT KEEP UP: the simulator added up to %1 ms of lag, beyond the %2 ms the "
                      "timed checks allow; the machine was too busy for this session, so its failed "
                      "expectations (%3) tell nothing of the plugin")
                  .arg(numberText(largestLagMs(), 0))
                  .arg(kKeepUpLimitMs)
                  .arg(failedChecks_));
        return;
    }
    print(failed() ? "Result: FAILED" : "Result: passed");
}

int SessionReport::finish(double endedAtMs) {
    const int status = !failures_.isEmpty() ? 3 : lagged() ? 4 : failed() ? 1 : 0;
    release(std::numeric_limits<double>::infinity());
    if (!json_) {
        printText(endedAtMs);
        return status;
    }
    QJsonObject heard;
    QJsonObject ledger;
    QJsonObject memory;
    for (const auto& summary : summaries_) {
        const QString name = scenario_.players[static_cast<size_t>(summary.first)].name;
        QJsonObject byName;
        const QJsonObject bySpeaker = summary.second["heard"].toObject();
        for (auto it = bySpeaker.begin(); it != bySpeaker.end(); ++it) {
            QJsonObject speaker = it.value().toObject();
            const QString speakerName = speaker.take("name").toString();
            byName[speakerName] = speaker;
        }
        heard[name] = byName;
        ledger[name] = summary.second["ledger"];
        memory[name] = summary.second["memory"];
    }
    QJsonArray problems;
    for (const QString& problem : problems_) {
        problems.append(problem);
    }
    QJsonArray failures;
    for (const QString& failure : failures_) {
        failures.append(failure);
    }
    std::vector<QJsonObject> ordered = timeline_;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const QJsonObject& a, const QJsonObject& b) { return a["t"].toDouble() < b["t"].toDouble(); });
    QJsonArray timeline;
    for (const QJsonObject& line : ordered) {
        timeline.append(line);
    }
    const QJsonObject document{
        {"scenario", QJsonObject{{"file", scenario_.file},
                                 {"name", scenario_.name},
                                 {"durationMs", scenario_.durationMs},
                                 {"players", static_cast<int>(scenario_.players.size())}}},
        {"plugin",
         QJsonObject{{"name", pluginName_}, {"version", pluginVersion_}, {"api", pluginApi_}, {"wine", wineJson()}}},
        {"network", network_},
        {"timeline", timeline},
        {"expectations", outcomes_},
        {"heard", heard},
        {"ledger", ledger},
        {"lag", QJsonObject{{"scheduled", lagJson("scheduled")},
                            {"relayed", lagJson("relayed")},
                            {"coordinatorTimer", schedulerLateness_.summaryJson()}}},
        {"memory", memory},
        {"infoPanels", panelJson()},
        {"traffic", trafficJson()},
        {"problems", problems},
        {"failures", failures},
        {"passed", status == 0},
        {"keptUp", keptUp()},
    };
    std::fputs(QJsonDocument(document).toJson(QJsonDocument::Indented).constData(), stdout);
    std::fflush(stdout);
    return status;
}

// ---- the info panel of each player's own client

namespace {

// A module of interface 8, or a client without the plugin, gives no panel and no menus.
bool hasPanel(const QJsonObject& panel) {
    return !panel["lines"].toArray().isEmpty() || !panel["menus"].toArray().isEmpty() || panel["handedOut"].toInt() > 0;
}

}  // namespace

// What the plugin handed the client and the client could not give back, or found wrong.
void SessionReport::checkPanel(int player, const QJsonObject& panel) {
    const QString name = scenario_.players[static_cast<size_t>(player)].name;
    const int neverFreed = panel["neverFreed"].toInt();
    if (neverFreed > 0) {
        problem(QString("%1: %2 handed out by the plugin never went back to its freeMemory")
                    .arg(name, counted(neverFreed, "block", "blocks")));
    }
    for (const QJsonValue& fault : panel["faults"].toArray()) {
        problem(QString("%1: the plugin's info panel or menus: %2").arg(name, fault.toString()));
    }
}

void SessionReport::panelAt(int player, double atMs, const QStringList& lines) {
    panelsAt_[player] = {atMs, lines};
}

std::vector<SessionReport::InfoPanel> SessionReport::infoPanels() const {
    std::vector<InfoPanel> panels;
    for (size_t i = 0; i < scenario_.players.size(); ++i) {
        const int index = static_cast<int>(i);
        const QString name = scenario_.players[i].name;
        const auto summary = summaries_.find(index);
        const QJsonObject panel = summary != summaries_.end() ? summary->second["panel"].toObject() : QJsonObject();
        const auto at = panelsAt_.find(index);
        if (at != panelsAt_.end() && (!at->second.second.isEmpty() || hasPanel(panel))) {
            panels.push_back({name, "at " + secondsText(at->second.first) + " s", at->second.second, QString()});
        }
        if (!hasPanel(panel)) {
            continue;
        }
        QStringList lines;
        for (const QJsonValue& line : panel["lines"].toArray()) {
            lines << line.toString();
        }
        QStringList menus;
        for (const QJsonValue& menu : panel["menus"].toArray()) {
            menus << "\"" + menu.toObject()["text"].toString() + "\"";
        }
        const int neverFreed = panel["neverFreed"].toInt();
        const QString footnote =
            QString("Plugins menu: %1; asked to be shown anew %2; %3 handed out, %4")
                .arg(menus.isEmpty() ? QString("none") : menus.join(", "),
                     counted(panel["updatesAsked"].toInt(), "time"), counted(panel["handedOut"].toInt(), "block"),
                     neverFreed == 0 ? QString("all freed") : QString("%1 never freed").arg(neverFreed));
        panels.push_back({name, "at the end", lines, footnote});
    }
    return panels;
}

QJsonObject SessionReport::panelJson() const {
    QJsonObject panels;
    for (const auto& summary : summaries_) {
        const QString name = scenario_.players[static_cast<size_t>(summary.first)].name;
        QJsonObject panel = summary.second["panel"].toObject();
        if (!hasPanel(panel)) {
            continue;
        }
        const auto at = panelsAt_.find(summary.first);
        if (at != panelsAt_.end()) {
            panel["at"] =
                QJsonObject{{"t", at->second.first}, {"lines", QJsonArray::fromStringList(at->second.second)}};
        }
        panels[name] = panel;
    }
    return panels;
}

void SessionReport::printPanels() const {
    const std::vector<InfoPanel> panels = infoPanels();
    if (panels.empty()) {
        return;
    }
    print("");
    print("Info panel of each player's own client, as the plugin shows it:");
    for (const InfoPanel& panel : panels) {
        print(QString("  %1 %2%3").arg(panel.player, panel.when, panel.lines.isEmpty() ? ": nothing shown" : ""));
        for (const QString& line : panel.lines) {
            print("    " + line);
        }
        if (!panel.footnote.isEmpty()) {
            print("    (" + panel.footnote + ")");
        }
    }
}

}  // namespace sim
