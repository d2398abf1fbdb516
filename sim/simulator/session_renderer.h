#pragma once
// Renders a finished session from its timeline notes: per player, a stereo WAV of the whole
// session as that player's voice client played it. Runs after the session, never on its
// event path.

#include "scenario.h"

#include <QJsonObject>
#include <QString>

#include <map>
#include <vector>

namespace sim {

class SessionRenderer {
public:
    static constexpr int kRate = 48000;

    explicit SessionRenderer(const Scenario& scenario);

    // The notes in any order; writes DIR/<player>.wav for every player. False: *error says why.
    bool render(const std::vector<QJsonObject>& timeline, const QString& dir, QString* error) const;

private:
    struct Span {
        ClientId speaker = 0;
        double startMs = 0;
        double endMs = 0;
        bool radio = false;
        bool distorted = true;
        double volume = 1;  // of a radio voice: the signal it comes in with
        double x = 0;
        double y = 0;
        double z = 0;
    };
    struct HissStep {
        double atMs;
        QString radio;
        double level;
    };
    struct BeepAt {
        double atMs;
        QString file;
    };
    struct Listening {
        std::vector<Span> spans;
        std::vector<HissStep> hiss;
        std::vector<BeepAt> beeps;
    };

    std::map<QString, Listening> listen(const std::vector<QJsonObject>& timeline) const;
    void readHearing(const QString& text, double atMs, Listening& into, std::map<ClientId, Span>& open) const;
    ClientId speakerNamed(const QString& name) const;  // 0: none
    std::vector<float> mix(const Listening& listening, long long frames) const;
    void addHiss(const std::vector<HissStep>& steps, long long frames, std::vector<float>& stereo) const;
    void addBeep(const BeepAt& beep, long long frames, std::vector<float>& stereo) const;
    static bool writeWave(const QString& path, const std::vector<float>& stereo);

    const Scenario& scenario_;
};

}  // namespace sim
