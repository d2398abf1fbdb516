#pragma once
// The rendered report of a finished session, written into one folder: every player's ears as
// a WAV file, the map and the timeline as pictures, and index.html, the page that shows them
// with the scenario, the expectations, the traffic, the lag and the memory figures.

#include "player/audio_capture.h"
#include "player/speech_signal.h"
#include "report/session_report.h"
#include "report/session_story.h"

#include <QString>

#include <map>

namespace sim {

class RenderedReport {
public:
    struct Setup {
        QString dir;
        double atMs = -1;  // the map's moment; below 0: the middle of the session
        QString seedText;
    };

    RenderedReport(const Scenario& scenario, const SessionStory& story, const SpeechSignal& speech);

    // A player's capture of its plugin's own sound, its sample 0 at startMs of scenario time.
    void addCapture(int player, AudioCapture capture, double startMs);
    // False: *error says why.
    bool write(const Setup& setup, const SessionReport& report, QString* error) const;

private:
    bool writePictures(const QString& dir, double atMs, int pluginApi, QString* error) const;
    bool writePage(const Setup& setup, double atMs, const ReportModel& model, QString* error) const;

    const Scenario& scenario_;
    const SessionStory& story_;
    const SpeechSignal& speech_;
    std::map<int, std::pair<AudioCapture, double>> captures_;
};

}  // namespace sim
