#pragma once
// What the report tells of a finished session, as plain typed facts: the session's head, the
// timeline, the expectations met and failed, what every listener heard, each player's audio
// ledger, memory and info panel, the traffic through the server, the lag the simulator added
// and the verdict. Built once from the session's results; the text, the JSON document and the
// page each render it.

#include "common/exit_status.h"
#include "common/lag_stats.h"
#include "common/network.h"
#include "common/traffic_meter.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace sim {

struct ReportModel {
    // A player who runs a Windows module under Wine, with its module's file name.
    struct WinePlayer {
        QString player;
        QString module;  // "valdra_radio_win64.dll"
    };

    // The head: the scenario, the plugin and the network it runs on.
    struct Facts {
        QString scenarioFile;
        QString scenarioName;
        double durationMs = 0;
        int players = 0;
        QString pluginName;  // empty: none loaded
        QString pluginVersion;
        int pluginApi = 0;  // the interface of the module the players ran; 0: none loaded
        std::vector<WinePlayer> wine;
        bool networkKnown = false;  // false: the session never got as far as its network
        QString seed;
        NetworkSetup delays;
    };

    struct TimelineLine {
        double atMs = 0;
        QString player;
        QString kind;
        QString text;
    };

    struct Expectation {
        double atMs = 0;
        QString player;
        bool passed = false;
        QString expected;
        QString found;
    };

    // How long a listener heard one speaker in each way, in ms.
    struct SpeakerHeard {
        QString name;
        double ms3d = 0;
        double msShortRadio = 0;
        double msLongRadio = 0;
        double msOtherRadio = 0;
        double msMuted = 0;
        int spurts = 0;
        std::optional<std::pair<double, double>> signal;  // the lowest and highest, when heard over a set
    };

    // What the plugin left behind after the shutdown.
    struct Ledger {
        int soundsCreated = 0;
        int effectsCreated = 0;
        int soundsAlive = 0;
        int effectsAlive = 0;
        int channelsPlaying = 0;
        int hostMemoryBlocks = 0;
        QStringList faults;
    };

    struct Memory {
        int startKb = 0;
        int endKb = 0;
        int rssEndKb = 0;
    };

    struct Menu {
        int type = 0;
        int id = 0;
        QString text;
    };

    // The info panel of the player's own client at the end, and what the plugin handed it.
    struct Panel {
        QStringList lines;
        std::vector<Menu> menus;
        QString menuIcon;
        long long updatesAsked = 0;
        long long handedOut = 0;
        long long neverFreed = 0;
        QStringList faults;
        // A module of interface 8, or a client without the plugin, gives no panel and no menus.
        bool shown() const { return !lines.isEmpty() || !menus.empty() || handedOut > 0; }
    };

    // The panel's lines at --at.
    struct PanelMoment {
        double atMs = 0;
        QStringList lines;
    };

    // What a player told at its shutdown; each part may be missing from what it sent.
    struct PlayerSummary {
        std::vector<SpeakerHeard> heard;  // in the order the player told them
        std::optional<Ledger> ledger;
        std::optional<Memory> memory;
        Panel panel;
        LagStats scheduledLag;
        LagStats relayedLag;
    };

    // A player that told its summary, in the order of the scenario's players.
    struct Player {
        QString name;
        PlayerSummary summary;
        std::optional<PanelMoment> panelAt;
    };

    // A panel as the text and the page show it: at --at, or at the end with its footnote.
    struct PanelView {
        QString player;
        QString when;       // "at the end", "at 2.0 s"
        QStringList lines;  // as the panel shows them, without BBCode; empty: it showed nothing
        QString footnote;   // the menus, the requests to show it anew, the blocks handed out
    };

    struct PlayerTraffic {
        QString name;
        long long commands = 0;
        long long bytes = 0;
        long long deliveries = 0;
        TrafficPeak peakCommands;
    };

    struct Traffic {
        int windowMs = 0;
        std::vector<PlayerTraffic> players;  // every player of the scenario
        long long commandsIn = 0;
        long long bytesIn = 0;
        long long deliveries = 0;
        long long bytesOut = 0;
        TrafficPeak peakCommandsIn;
        TrafficPeak peakDeliveries;
        TrafficPeak peakBytesOut;
        // Each whole second from 0 through the scenario and its plugins' shutdown.
        std::vector<long long> commandsPerSecond;
        std::vector<long long> deliveriesPerSecond;
        std::vector<long long> bytesOutPerSecond;
    };

    struct Lag {
        LagStats scheduled;
        LagStats relayed;  // beyond the network's delays
        LagStats coordinatorTimer;
    };

    Facts facts;
    double endedAtMs = 0;
    std::vector<TimelineLine> timeline;     // in time order; equal times in the order they came
    std::vector<Expectation> expectations;  // in the order they were judged
    int met = 0;
    int failed = 0;
    std::vector<Player> players;       // those who told a summary
    QStringList playersWithoutLedger;  // those whose process did not shut down
    std::vector<PanelView> panelViews;
    Traffic traffic;
    Lag lag;
    QStringList problems;
    QStringList failures;     // the session could not run
    double largestLagMs = 0;  // of any event, scheduled or relayed
    bool keptUp = true;
    // Checks failed while the session did not keep up: they tell of the machine, not of the plugin.
    bool lagged = false;
    ExitStatus status = ExitStatus::Passed;

    // Every expectation met and no problem found, whether or not the session could run or keep up.
    bool allMet() const { return failed == 0 && problems.isEmpty(); }
};

}  // namespace sim
