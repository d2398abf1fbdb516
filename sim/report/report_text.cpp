/*
 * Renders a built ReportModel as lines of plain text. head needs only the Facts, so it does not
 * depend on the session's results, while end strings the remaining sections together in a fixed
 * order and closes with the result. An empty string in the list stands for a blank line between
 * sections. The methods read only their arguments and the constants below, and small local helpers
 * turn kilobytes, milliseconds, delays and peaks into text with units.
 */
#include "report/report_text.h"

#include "common/number_text.h"
#include "report/report_model_builder.h"

namespace sim {

namespace {

// Decides only the yes or NO in lagLines. The verdict on whether the session kept up uses the
// builder's much wider kKeepUpLimitMs.
constexpr double kLagTargetMs = 10.0;
// Up to this many players the memory line is a plain list; beyond it the line leads with the
// player that grew most, who would be hard to spot.
constexpr int kMemoryListLimit = 8;

// Dividing by 1024.0 and not 1024 keeps the fraction: 1536 kB becomes 1.5 MB, where whole-number
// division would give 1.
QString megabytes(int kilobytes) {
    return numberText(kilobytes / 1024.0, 1) + " MB";
}

QString seconds(double ms) {
    return numberText(ms / 1000.0, 1) + " s";
}

// A fixed delay, with both ends equal, is told as one figure; a range from 20 to 60 becomes "20 to
// 60 ms".
QString span(const DelayRange& delay) {
    return delay.minMs == delay.maxMs ? numberText(delay.minMs) + " ms"
                                      : QString("%1 to %2 ms").arg(numberText(delay.minMs), numberText(delay.maxMs));
}

// A peak of 0 has no busiest second to name, so its start time is left out.
QString busiest(const TrafficPeak& peak, const QString& singular, const QString& plural) {
    return peak.amount == 0
               ? QString("none")
               : QString("%1 from %2 s").arg(counted(peak.amount, singular, plural), secondsText(peak.fromMs));
}

}  // namespace

QStringList ReportText::head(const ReportModel::Facts& facts) {
    QStringList lines;
    const QString title =
        facts.scenarioName.isEmpty() ? facts.scenarioFile : facts.scenarioName + " (" + facts.scenarioFile + ")";
    lines << QString("valdra-sim: %1, %2, %3 of scenario time")
                 .arg(title, counted(facts.players, "player"), seconds(facts.durationMs));
    lines << (facts.pluginName.isEmpty() ? QString("plugin: none loaded") : "plugin: " + pluginText(facts));
    if (!facts.wine.empty()) {
        lines << "windows: " + wineText(facts);
    }
    const NetworkSetup& delays = facts.delays;
    // The first arg call fills %1 to %3 and the second fills both places of %4, so the seed shown
    // and the one in the --seed hint are the same.
    lines << QString("network: commands %1, voices %2, moves %3; seed %4 (--seed %4 repeats the draw)")
                 .arg(span(delays.command), span(delays.voice), span(delays.move))
                 .arg(facts.seed);
    return lines;
}

QString ReportText::pluginText(const ReportModel::Facts& facts) {
    return QString("%1 %2, plugin interface %3").arg(facts.pluginName, facts.pluginVersion).arg(facts.pluginApi);
}

QString ReportText::wineText(const ReportModel::Facts& facts) {
    QStringList parts;
    for (const ReportModel::WinePlayer& wine : facts.wine) {
        parts << (parts.isEmpty() ? wine.player + " ran " + wine.module + " under Wine"
                                  : wine.player + " " + wine.module);
    }
    return parts.join(", ");
}

// Lists the ways a speaker was heard, each only if it lasted long enough. With 2300 ms in 3D, 1200
// ms of short-range radio, a signal of 0.75 throughout and one spurt, it gives "3D 2.3 s,
// short-range radio 1.2 s (signal 0.75) (talked 1 time)". A speaker who talked but stayed under
// the threshold in every way gets "nothing" and the number of times.
QString ReportText::heardText(const ReportModel::SpeakerHeard& speaker) {
    // Moments between two events of one delivery are no listening worth a line.
    const auto worth = [](double ms) { return ms >= 50; };
    QStringList parts;
    if (worth(speaker.ms3d)) {
        parts << "3D " + seconds(speaker.ms3d);
    }
    QStringList radios;
    if (worth(speaker.msShortRadio)) {
        radios << "short-range radio " + seconds(speaker.msShortRadio);
    }
    if (worth(speaker.msLongRadio)) {
        radios << "long-range radio " + seconds(speaker.msLongRadio);
    }
    if (worth(speaker.msOtherRadio)) {
        radios << "a radio " + seconds(speaker.msOtherRadio);
    }
    // There is one signal range for all sets together, so it is added once, after the last radio
    // named. Without a radio worth naming it is dropped; the test for an empty list also guards
    // the call to last().
    if (!radios.isEmpty() && speaker.signal) {
        const QString low = numberText(speaker.signal->first, 2);
        const QString high = numberText(speaker.signal->second, 2);
        // The rounded texts are compared, not the numbers: 0.751 and 0.752 both read 0.75 and give
        // one figure instead of a range from 0.75 to 0.75.
        radios.last() += low == high ? QString(" (signal %1)").arg(low) : QString(" (signal %1 to %2)").arg(low, high);
    }
    parts << radios;
    if (worth(speaker.msMuted)) {
        parts << "muted " + seconds(speaker.msMuted);
    }
    return (parts.isEmpty() ? QString("nothing") : parts.join(", ")) +
           QString(" (talked %1 time%2)").arg(speaker.spurts).arg(speaker.spurts == 1 ? "" : "s");
}

// One line for each player, then two for the server. The width of -10 aligns names to the left and
// pads them to ten characters; a longer name is not cut, it only shifts its own line.
QStringList ReportText::trafficLines(const ReportModel::Traffic& traffic) {
    QStringList lines;
    for (const ReportModel::PlayerTraffic& player : traffic.players) {
        const QString figures = player.commands == 0
                                    ? QString("no commands")
                                    : QString("%1, %2; busiest second %3")
                                          .arg(counted(player.commands, "command"), counted(player.bytes, "byte"),
                                               busiest(player.peakCommands, "command", "commands"));
        lines << QString("%1 %2").arg(player.name, -10).arg(figures);
    }
    lines << QString("%1 in: %2, %3; busiest second %4")
                 .arg("server", -10)
                 .arg(counted(traffic.commandsIn, "command"), counted(traffic.bytesIn, "byte"),
                      busiest(traffic.peakCommandsIn, "command", "commands"));
    lines << QString(
                 "%1 out: %2 (each command to every client in its sender's channel, the sender too), %3; "
                 "busiest second %4, %5")
                 .arg("server", -10)
                 .arg(counted(traffic.deliveries, "delivery", "deliveries"), counted(traffic.bytesOut, "byte"),
                      busiest(traffic.peakDeliveries, "delivery", "deliveries"),
                      busiest(traffic.peakBytesOut, "byte", "bytes"));
    return lines;
}

QStringList ReportText::lagLines(const ReportModel& model) {
    QStringList lines;
    const LagStats& scheduled = model.lag.scheduled;
    const LagStats& relayed = model.lag.relayed;
    const LagStats& timer = model.lag.coordinatorTimer;
    // The maxima decide, not the percentiles, and both must lie strictly below the target: 9.99 ms
    // meets it, 10 ms does not.
    const bool met = scheduled.maxMs() < kLagTargetMs && relayed.maxMs() < kLagTargetMs;
    // Each arg call fills the lowest markers still open, so the order of the calls must follow the
    // numbering in the text.
    lines << (QString("Lag the simulator added (%1): scheduled events max %2 ms (p99 %3 ms, %4); "
                      "relayed events beyond the network's delays max %5 ms (p99 %6 ms, %7); below %8 ms: %9")
                  .arg(counted(model.facts.players, "player"))
                  .arg(numberText(scheduled.maxMs(), 2), numberText(scheduled.percentileMs(0.99), 2))
                  .arg(counted(scheduled.count(), "event"))
                  .arg(numberText(relayed.maxMs(), 2), numberText(relayed.percentileMs(0.99), 2))
                  .arg(counted(relayed.count(), "event"))
                  .arg(kLagTargetMs)
                  .arg(met ? "yes" : "NO"));
    lines << (QString("  of which the coordinator's timer: max %1 ms (p99 %2 ms)")
                  .arg(numberText(timer.maxMs(), 2), numberText(timer.percentileMs(0.99), 2)));
    return lines;
}

// Returns at most one line, which end relies on when it takes the first entry. Growth is the end
// figure less the start figure, both in kB.
QStringList ReportText::memoryLines(const ReportModel& model) {
    QStringList memory;
    int largestGrowthKb = 0;
    QString largestGrowth;
    for (const ReportModel::Player& player : model.players) {
        const ReportModel::Memory figures = player.summary.memory.value_or(ReportModel::Memory());
        memory << QString("%1 %2 -> %3").arg(player.name, megabytes(figures.startKb), megabytes(figures.endKb));
        const int growth = figures.endKb - figures.startKb;
        // The empty name marks that no player has been taken yet, so the first one counts even
        // with no growth or a negative one. With growths of -200 and then -50, the second is
        // reported as the largest.
        if (largestGrowth.isEmpty() || growth > largestGrowthKb) {
            largestGrowthKb = growth;
            largestGrowth = player.name;
        }
    }
    if (model.players.size() <= static_cast<size_t>(kMemoryListLimit)) {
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

// Met expectations appear only in the count; failed ones are spelled out in the order they were
// judged.
QStringList ReportText::expectationLines(const ReportModel& model) {
    QStringList lines{QString("Expectations: %1 met, %2 failed").arg(model.met).arg(model.failed)};
    for (const ReportModel::Expectation& outcome : model.expectations) {
        if (!outcome.passed) {
            const QString at = QString("  at %1 s ").arg(secondsText(outcome.atMs));
            // The entry holds a line break and so prints as two lines. The second is indented by
            // the length of the time prefix, which puts "found:" right under "expected:" however
            // long the time is.
            lines << QString("%1expected: %2\n%3found:    %4")
                         .arg(at, outcome.expected, QString(at.size(), ' '), outcome.found);
        }
    }
    return lines;
}

QStringList ReportText::heardLines(const ReportModel& model) {
    QStringList lines{"What each listener heard:"};
    for (const ReportModel::Player& player : model.players) {
        lines << "  " + player.name;
        int speakers = 0;
        for (const ReportModel::SpeakerHeard& speaker : player.summary.heard) {
            // A speaker without a spurt is left out and not counted, so a listener who has only
            // such entries gets the line below saying no voice reached them.
            if (speaker.spurts == 0) {
                continue;
            }
            ++speakers;
            lines << QString("    %1 %2").arg(speaker.name, -10).arg(heardText(speaker));
        }
        if (speakers == 0) {
            lines << "    no voice reached them";
        }
    }
    return lines;
}

QStringList ReportText::ledgerLines(const ReportModel& model) {
    QStringList lines{"Audio ledger after the shutdown (created, still alive):"};
    for (const ReportModel::Player& player : model.players) {
        const ReportModel::Ledger ledger = player.summary.ledger.value_or(ReportModel::Ledger());
        const int faults = static_cast<int>(ledger.faults.size());
        lines << QString("  %1 sounds %2, %3; effects %4, %5; channels playing %6; client memory blocks %7; %8")
                     .arg(player.name, -10)
                     .arg(ledger.soundsCreated)
                     .arg(ledger.soundsAlive)
                     .arg(ledger.effectsCreated)
                     .arg(ledger.effectsAlive)
                     .arg(ledger.channelsPlaying)
                     .arg(ledger.hostMemoryBlocks)
                     .arg(faults == 0 ? QString("no faults") : counted(faults, "fault"));
    }
    // These players told no summary, so they are missing from the loop above and would otherwise
    // vanish from the ledger without a word.
    for (const QString& name : model.playersWithoutLedger) {
        lines << QString("  %1 no ledger: the process did not shut down").arg(name, -10);
    }
    return lines;
}

// Brings its own blank line and heading, so that with no views the whole section disappears and
// leaves no gap. end therefore adds no separator before it.
QStringList ReportText::panelLines(const ReportModel& model) {
    if (model.panelViews.empty()) {
        return {};
    }
    QStringList lines{"", "Info panel of each player's own client, as the plugin shows it:"};
    for (const ReportModel::PanelView& panel : model.panelViews) {
        lines << QString("  %1 %2%3").arg(panel.player, panel.when, panel.lines.isEmpty() ? ": nothing shown" : "");
        for (const QString& line : panel.lines) {
            lines << "    " + line;
        }
        // Views taken at --at carry no footnote, so only those at the end print one.
        if (!panel.footnote.isEmpty()) {
            lines << "    (" + panel.footnote + ")";
        }
    }
    return lines;
}

QStringList ReportText::resultLines(const ReportModel& model) {
    // Must come before the test of allMet: a lagged session has failed checks and would otherwise
    // be reported as a failure of the plugin.
    if (model.lagged) {
        return {QString("Result: COULD NOT KEEP UP: the simulator added up to %1 ms of lag, beyond the %2 ms the "
                        "timed checks allow; the machine was too busy for this session, so its failed "
                        "expectations (%3) tell nothing of the plugin")
                    .arg(numberText(model.largestLagMs, 0))
                    .arg(ReportModelBuilder::kKeepUpLimitMs)
                    .arg(model.failed)};
    }
    return {model.allMet() ? "Result: passed" : "Result: FAILED"};
}

// Appending a list to a list adds its entries one by one, so the sections join into one flat list.
// Traffic and problem lines are indented here, as trafficLines returns them without indent and
// problems are stored as bare text. The result comes last, where it is easiest to find.
QStringList ReportText::end(const ReportModel& model) {
    QStringList lines{"", QString("Session over at %1 s.").arg(secondsText(model.endedAtMs))};
    lines << expectationLines(model) << "" << heardLines(model) << "" << ledgerLines(model) << panelLines(model);
    lines << ""
          << "Traffic through the server (the busiest second: the most in any window of 1 s):";
    for (const QString& text : trafficLines(model.traffic)) {
        lines << "  " + text;
    }
    lines << "" << lagLines(model);
    const QStringList memory = memoryLines(model);
    if (memory.size() == 1) {
        lines << memory.first();
    }
    if (!model.problems.isEmpty()) {
        lines << ""
              << "Problems:";
        for (const QString& problem : model.problems) {
            lines << "  " + problem;
        }
    }
    return lines << "" << resultLines(model);
}

}  // namespace sim
