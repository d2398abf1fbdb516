#pragma once
// Renders a finished session's sound: per player, a stereo WAV of the whole session as that
// player's voice client played it. Works from the session's story after the session, never on
// its event path.
//
// 3D voices are placed as the plugin placed them and muted ones are silent; radio voices and
// beeps come from their set, beside the ear the plugin placed it at or in the middle, a radio
// voice at the level the client plays it, whatever its signal (the signal sets the hiss). Radio
// voices and the hiss are the sound the listener's client kept: the interface-26 module's own output, or
// for interface 8 what the simulated audio system played of the effects the plugin created in
// it (FmodPlayback). Where nothing was kept, the same effects (SimEffects) follow the
// observer's notes. The beeps are the plugin's own files, played where it played them.

#include "player/audio_capture.h"
#include "player/speech_signal.h"
#include "report/session_story.h"

#include <QString>

#include <map>
#include <vector>

namespace sim {

class SessionRenderer {
public:
    static constexpr int kRate = 48000;

    // Both must outlive the renderer.
    SessionRenderer(const Scenario& scenario, const SessionStory& story, const SpeechSignal& speech);

    // The plugin's own sound as the listener's client kept it; sample 0 of the capture at
    // startMs of the scenario's time. The capture must outlive the renderer.
    void setCapture(int listener, const AudioCapture& capture, double startMs);

    // The listener's ears, interleaved left and right, as long as the session.
    std::vector<float> mix(int listener) const;
    // Writes DIR/<player>.wav for every player. False: *error says why.
    bool render(const QString& dir, QString* error) const;

    static bool writeWave(const QString& path, const std::vector<float>& stereo);
    // "<player>.wav", kept inside the folder whatever the scenario names its player: anything
    // but letters, digits, space, "-", "_" and "." becomes "_", and no name starts with ".".
    static QString waveFileName(const QString& player);

private:
    struct Kept {
        std::map<ClientId, std::vector<float>> voices;  // mono, by speaker, over the session
        std::vector<float> noise;                       // stereo
    };

    // The distorted radio voices of each set's place (-1 left, 0 middle, 1 right), mono.
    using RadioBuses = std::map<int, std::vector<float>>;

    struct Capture {
        const AudioCapture* capture;
        double startMs;
    };

    long long frames() const;
    // A listener's capture laid out along the session, made only while that listener is mixed.
    Kept lay(const Capture& capture) const;
    double talkStartMs(int speaker, double atMs) const;
    void addVoice(const HearingBand& band, std::vector<float>& stereo, RadioBuses& radioBuses, const Kept* kept) const;
    void addHiss(int listener, std::vector<float>& stereo) const;
    void addBeep(const StoryMark& beep, std::vector<float>& stereo) const;

    const Scenario& scenario_;
    const SessionStory& story_;
    const SpeechSignal& speech_;
    std::map<int, Capture> captures_;
};

}  // namespace sim
