#pragma once
// What the session page shows, gathered from the scenario and the finished report. Plain
// text throughout: the page escapes it.

#include "report/report_model.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace sim {

struct PageContent {
    QString scenarioName;
    QString description;
    QString pluginText;  // "Valdra radio 1.4.0, plugin interface 26"
    QString wineText;    // "alpha ran valdra_radio_win64.dll under Wine"; empty: nobody
    int pluginApi = 0;   // the interface of the module that played, named in the page's head; 0: none
    QString seedText;    // "network seed 1"
    QString atText;      // "map at 15.5 s"
    // Both in the page's folder.
    QString mapFile = "map.png";
    QString timelineFile = "timeline.png";

    struct Listener {
        QString name;
        QString wavFile;  // relative to the page's folder: too large to carry inside it
    };
    std::vector<Listener> listeners;

    struct Expectation {
        double atMs = 0;
        QString player;
        QString expected;
        QString found;
        bool met = false;
    };
    std::vector<Expectation> expectations;

    // The commands the server took in during each second from 0, and the most in any one
    // second wherever it starts; the traffic's figures, a line for each player and two for the server.
    std::vector<long long> commandsPerSecond;
    long long busiestSecond = 0;
    QStringList trafficLines;

    // The info panel of each player's own client (interface 26): its lines at --at and at the end.
    using InfoPanel = ReportModel::PanelView;
    std::vector<InfoPanel> infoPanels;

    QStringList lagLines;     // each a sentence
    QStringList memoryLines;  // "alpha 12.3 MB -> 12.5 MB"
    bool passed = false;
};

}  // namespace sim
