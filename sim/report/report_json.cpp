/*
 * Builds the JSON form of a finished report as Qt values and returns it; nothing is written to
 * disk here. document is the root: it calls the section functions, walks the players once to fill
 * four objects keyed by player name, and joins it all into one object. The section functions only
 * read the model and depend on no earlier call. Some figures are optional in the model, and those
 * are left out rather than written as zero, so a reader must expect missing keys.
 */
#include "report/report_json.h"

#include <utility>

namespace sim {

namespace {

// An empty list gives an empty array, so keys such as "faults" and "problems" are present even
// when there is nothing to tell.
QJsonArray array(const QStringList& texts) {
    QJsonArray values;
    for (const QString& text : texts) {
        values.append(text);
    }
    return values;
}

// A reader that takes JSON numbers as doubles gets these amounts exactly up to 2^53.
QJsonArray array(const std::vector<long long>& amounts) {
    QJsonArray values;
    for (long long amount : amounts) {
        values.append(amount);
    }
    return values;
}

// Two elements, the least first: a delay between 20 and 80 ms becomes [20, 80].
QJsonArray range(const DelayRange& delay) {
    return QJsonArray{delay.minMs, delay.maxMs};
}

}  // namespace

QJsonObject ReportJson::scenario(const ReportModel::Facts& facts) {
    return QJsonObject{{"file", facts.scenarioFile},
                       {"name", facts.scenarioName},
                       {"durationMs", facts.durationMs},
                       {"players", facts.players}};
}

QJsonObject ReportJson::plugin(const ReportModel::Facts& facts) {
    // Stays an empty array, with its key still present, when the facts list no such player.
    QJsonArray wine;
    for (const ReportModel::WinePlayer& player : facts.wine) {
        wine.append(QJsonObject{{"player", player.player}, {"module", player.module}});
    }
    return QJsonObject{
        {"name", facts.pluginName}, {"version", facts.pluginVersion}, {"api", facts.pluginApi}, {"wine", wine}};
}

QJsonObject ReportJson::network(const ReportModel::Facts& facts) {
    // An empty object tells a reader that the network's settings are unknown; writing the fields
    // anyway would pass off the seed and delays as real ones.
    if (!facts.networkKnown) {
        return QJsonObject();
    }
    return QJsonObject{{"seed", facts.seed},
                       {"command", range(facts.delays.command)},
                       {"voice", range(facts.delays.voice)},
                       {"move", range(facts.delays.move)}};
}

QJsonArray ReportJson::timeline(const ReportModel& model) {
    QJsonArray lines;
    for (const ReportModel::TimelineLine& line : model.timeline) {
        lines.append(QJsonObject{{"t", line.atMs}, {"player", line.player}, {"kind", line.kind}, {"text", line.text}});
    }
    return lines;
}

// Keeps the model's order, which is the order the answers arrived in. The page sorts its own copy
// by time; a reader of the JSON who wants that must sort by "t".
QJsonArray ReportJson::expectations(const ReportModel& model) {
    QJsonArray outcomes;
    for (const ReportModel::Expectation& outcome : model.expectations) {
        outcomes.append(QJsonObject{{"t", outcome.atMs},
                                    {"player", outcome.player},
                                    {"passed", outcome.passed},
                                    {"expected", outcome.expected},
                                    {"found", outcome.found}});
    }
    return outcomes;
}

// By the speaker's name.
QJsonObject ReportJson::heard(const ReportModel::Player& player) {
    // A name can stand only once as a key, so of two speakers with the same name the later one
    // would replace the earlier.
    QJsonObject byName;
    for (const ReportModel::SpeakerHeard& speaker : player.summary.heard) {
        QJsonObject figures{{"ms3d", speaker.ms3d},
                            {"msShortRadio", speaker.msShortRadio},
                            {"msLongRadio", speaker.msLongRadio},
                            {"msOtherRadio", speaker.msOtherRadio},
                            {"msMuted", speaker.msMuted},
                            {"spurts", speaker.spurts}};
        // The least and the greatest signal come as one optional pair, so both keys are there or
        // neither is.
        if (speaker.signal) {
            figures["signalMin"] = speaker.signal->first;
            figures["signalMax"] = speaker.signal->second;
        }
        byName[speaker.name] = figures;
    }
    return byName;
}

QJsonObject ReportJson::ledger(const ReportModel::Ledger& ledger) {
    return QJsonObject{{"soundsCreated", ledger.soundsCreated},
                       {"effectsCreated", ledger.effectsCreated},
                       {"soundsAlive", ledger.soundsAlive},
                       {"effectsAlive", ledger.effectsAlive},
                       {"channelsPlaying", ledger.channelsPlaying},
                       {"hostMemoryBlocks", ledger.hostMemoryBlocks},
                       {"faults", array(ledger.faults)}};
}

QJsonObject ReportJson::memory(const ReportModel::Memory& memory) {
    return QJsonObject{{"startKb", memory.startKb}, {"endKb", memory.endKb}, {"rssEndKb", memory.rssEndKb}};
}

// Takes the whole player rather than just its panel, because the lines caught at a chosen moment
// are kept beside the summary, not in it.
QJsonObject ReportJson::panel(const ReportModel::Player& player) {
    const ReportModel::Panel& panel = player.summary.panel;
    QJsonArray menus;
    for (const ReportModel::Menu& menu : panel.menus) {
        menus.append(QJsonObject{{"type", menu.type}, {"id", menu.id}, {"text", menu.text}});
    }
    QJsonObject json{{"lines", array(panel.lines)},  {"menus", menus},
                     {"menuIcon", panel.menuIcon},   {"updatesAsked", panel.updatesAsked},
                     {"handedOut", panel.handedOut}, {"neverFreed", panel.neverFreed},
                     {"faults", array(panel.faults)}};
    // "at" appears only if such lines were caught. It carries its own time and its own "lines",
    // apart from the "lines" at the top level, which come from the summary.
    if (player.panelAt) {
        json["at"] = QJsonObject{{"t", player.panelAt->atMs}, {"lines", array(player.panelAt->lines)}};
    }
    return json;
}

QJsonObject ReportJson::traffic(const ReportModel::Traffic& traffic) {
    QJsonObject players;
    for (const ReportModel::PlayerTraffic& player : traffic.players) {
        players[player.name] = QJsonObject{{"commands", player.commands},
                                           {"bytes", player.bytes},
                                           {"deliveries", player.deliveries},
                                           {"peakCommandsPerSecond", player.peakCommands.amount},
                                           {"peakFromMs", player.peakCommands.fromMs}};
    }
    // The totals go in first; the loop below then adds two keys for each of the three peaks.
    QJsonObject server{{"commandsIn", traffic.commandsIn},
                       {"bytesIn", traffic.bytesIn},
                       {"deliveries", traffic.deliveries},
                       {"bytesOut", traffic.bytesOut}};
    // Each name is the middle of two keys: "CommandsIn" gives "peakCommandsInPerSecond" and
    // "peakCommandsInFromMs". Changing one renames both for every reader. The pairs refer to the
    // peaks inside traffic and copy nothing.
    const std::pair<const char*, const TrafficPeak&> peaks[] = {{"CommandsIn", traffic.peakCommandsIn},
                                                                {"Deliveries", traffic.peakDeliveries},
                                                                {"BytesOut", traffic.peakBytesOut}};
    for (const auto& kind : peaks) {
        server[QString("peak%1PerSecond").arg(kind.first)] = kind.second.amount;
        server[QString("peak%1FromMs").arg(kind.first)] = kind.second.fromMs;
    }
    return QJsonObject{{"windowMs", traffic.windowMs},
                       {"players", players},
                       {"server", server},
                       {"commandsPerSecond", array(traffic.commandsPerSecond)},
                       {"deliveriesPerSecond", array(traffic.deliveriesPerSecond)},
                       {"bytesOutPerSecond", array(traffic.bytesOutPerSecond)}};
}

QJsonObject ReportJson::document(const ReportModel& model) {
    QJsonObject heardByPlayer;
    QJsonObject ledgers;
    QJsonObject memories;
    QJsonObject panels;
    for (const ReportModel::Player& player : model.players) {
        // Set for every player, even one that heard nobody, whose object is then empty. The three
        // sections below get a key only for players that have something to show.
        heardByPlayer[player.name] = heard(player);
        // The ledger is optional and so is the memory below; each is dereferenced only after its
        // check.
        if (player.summary.ledger) {
            ledgers[player.name] = ledger(*player.summary.ledger);
        }
        if (player.summary.memory) {
            memories[player.name] = memory(*player.summary.memory);
        }
        if (player.summary.panel.shown()) {
            panels[player.name] = panel(player);
        }
    }
    // QJsonObject keeps its keys sorted, so the order written here does not show in the output.
    // "passed" is true for the one status Passed and false for every other; "keptUp" is a separate
    // answer copied from the model, and a reader should look at both.
    return QJsonObject{
        {"scenario", scenario(model.facts)},
        {"plugin", plugin(model.facts)},
        {"network", network(model.facts)},
        {"timeline", timeline(model)},
        {"expectations", expectations(model)},
        {"heard", heardByPlayer},
        {"ledger", ledgers},
        {"lag", QJsonObject{{"scheduled", model.lag.scheduled.summaryJson()},
                            {"relayed", model.lag.relayed.summaryJson()},
                            {"coordinatorTimer", model.lag.coordinatorTimer.summaryJson()}}},
        {"memory", memories},
        {"infoPanels", panels},
        {"traffic", traffic(model.traffic)},
        {"problems", array(model.problems)},
        {"failures", array(model.failures)},
        {"passed", model.status == ExitStatus::Passed},
        {"keptUp", model.keptUp},
    };
}

}  // namespace sim
