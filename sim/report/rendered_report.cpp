/*
 * Turns a finished session into a folder of output. Captures are collected first through
 * addCapture; write then hands them to the renderer, draws the two pictures and fills the page's
 * content from the report's model. The scenario, story and speech are held by reference, so they
 * must outlive this object.
 */
#include "report/rendered_report.h"

#include "common/number_text.h"
#include "report/report_text.h"
#include "report/session_map.h"
#include "report/session_page.h"
#include "report/session_renderer.h"
#include "report/session_timeline.h"

#include <QDir>

#include <algorithm>

namespace sim {

RenderedReport::RenderedReport(const Scenario& scenario, const SessionStory& story, const SpeechSignal& speech)
    : scenario_(scenario), story_(story), speech_(speech) {}

void RenderedReport::addCapture(int player, AudioCapture capture, double startMs) {
    // A second capture for the same player replaces the first, start time included.
    captures_[player] = {std::move(capture), startMs};
}

bool RenderedReport::write(const Setup& setup, const SessionReport& report, QString* error) const {
    SessionRenderer renderer(scenario_, story_, speech_);
    for (const auto& capture : captures_) {
        renderer.setCapture(capture.first, capture.second.first, capture.second.second);
    }
    // With no moment given, a story of 31000 ms is mapped at 15500. The map and the page's caption
    // both take this value, so they agree.
    const double atMs = setup.atMs < 0 ? story_.durationMs / 2 : setup.atMs;
    // The steps run in this order and stop at the first failure: the page comes last and is not
    // written when a picture could not be saved. Files already written are not removed here.
    return renderer.render(setup.dir, error) && writePictures(setup.dir, atMs, report.model().facts.pluginApi, error) &&
           writePage(setup, atMs, report.model(), error);
}

bool RenderedReport::writePictures(const QString& dir, double atMs, int pluginApi, QString* error) const {
    // Both names must match the defaults in PageContent, which writePage leaves as they are.
    const QString map = QDir(dir).filePath("map.png");
    const QString timeline = QDir(dir).filePath("timeline.png");
    if (!SessionMap(story_, atMs, pluginApi).draw().save(map, "PNG")) {
        *error = "cannot write " + map;
        return false;
    }
    if (!SessionTimeline(story_).draw().save(timeline, "PNG")) {
        *error = "cannot write " + timeline;
        return false;
    }
    return true;
}

bool RenderedReport::writePage(const Setup& setup, double atMs, const ReportModel& model, QString* error) const {
    PageContent content;
    content.scenarioName = scenario_.name;
    content.description = scenario_.description;
    content.pluginText = ReportText::pluginText(model.facts);
    content.wineText = ReportText::wineText(model.facts);
    content.pluginApi = model.facts.pluginApi;
    content.seedText = setup.seedText;
    content.atText = QString("map at %1 s").arg(secondsText(atMs));
    for (const PlayerSetup& player : scenario_.players) {
        // Every player of the scenario is listed, whether or not a capture was added for it.
        content.listeners.push_back({player.name, SessionRenderer::waveFileName(player.name)});
    }
    for (const ReportModel::Expectation& outcome : model.expectations) {
        // Filled by position, in the field order of PageContent::Expectation. Player, expected and
        // found are all strings there, so swapping two would still compile.
        content.expectations.push_back({outcome.atMs, outcome.player, outcome.expected, outcome.found, outcome.passed});
    }
    // The checks come in as their answers arrive; the page tells them in the session's order.
    std::stable_sort(
        content.expectations.begin(), content.expectations.end(),
        [](const PageContent::Expectation& a, const PageContent::Expectation& b) { return a.atMs < b.atMs; });
    content.commandsPerSecond = model.traffic.commandsPerSecond;
    // Can exceed every entry of commandsPerSecond, because its second may start anywhere: 5
    // commands at 0.9 s and 5 at 1.1 s count as 5 and 5 there, but as 10 here.
    content.busiestSecond = model.traffic.peakCommandsIn.amount;
    content.trafficLines = ReportText::trafficLines(model.traffic);
    content.infoPanels = model.panelViews;
    content.lagLines = ReportText::lagLines(model);
    content.memoryLines = ReportText::memoryLines(model);
    content.passed = model.allMet();
    return SessionPage::write(content, setup.dir, error);
}

}  // namespace sim
