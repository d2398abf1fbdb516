#pragma once
// The report's model as the text the simulator prints: the head before the session, the end
// after it; and the lines the page shares with the text (traffic, lag, memory).

#include "report/report_model.h"

#include <QString>
#include <QStringList>

namespace sim {

class ReportText {
public:
    // The scenario, the plugin and the network it runs on.
    static QStringList head(const ReportModel::Facts& facts);
    // The expectations, what every listener heard, the ledger, the panels, the traffic, the
    // lag, the memory, the problems and the result.
    static QStringList end(const ReportModel& model);

    static QString pluginText(const ReportModel::Facts& facts);  // "Valdra radio 1.4.0, plugin interface 26"
    // "alpha ran valdra_radio_win64.dll under Wine, bravo valdra_radio_win32.dll"; empty: nobody.
    static QString wineText(const ReportModel::Facts& facts);
    // What every player sent through the server and what the server sent out, with the busiest second of each.
    static QStringList trafficLines(const ReportModel::Traffic& traffic);
    static QStringList lagLines(const ReportModel& model);
    // One line, or none when too many players have told nothing.
    static QStringList memoryLines(const ReportModel& model);

private:
    static QString heardText(const ReportModel::SpeakerHeard& speaker);
    static QStringList expectationLines(const ReportModel& model);
    static QStringList heardLines(const ReportModel& model);
    static QStringList ledgerLines(const ReportModel& model);
    static QStringList panelLines(const ReportModel& model);
    static QStringList resultLines(const ReportModel& model);
};

}  // namespace sim
