#pragma once
// What must hold between any two events the voice client delivers, whatever they carried:
// checked by the fuzz targets after every step and by the soak test.

#include "fmod_audio.h"
#include "player/client/sim_client.h"

#include <string>
#include <vector>

// The client's self variable that is 1 while the microphone's input is deactivated.
constexpr int kInputDeactivated = 10;

// How the user set up their microphone before the game started.
enum class MicrophoneMode {
    PushToTalk,       // input deactivated (self variable 10 is 1), voice activation off
    VoiceActivation,  // input active, "vad" is "true"
};

struct AudioExpectation {
    FMOD::System* system;  // the playback system the client hands out, null when it has none
    bool canCreate;        // the audio system creates what it is asked for
};

// Each violated invariant, as a sentence; empty when all hold. Reads the client's call
// records, so call it before they are cleared.
std::vector<std::string> pluginInvariantViolations(const sim::SimClient& client, const AudioExpectation& audio,
                                                   MicrophoneMode microphone);

// After ts3plugin_shutdown: nothing of the plugin's is alive or still playing.
std::vector<std::string> teardownViolations(const sim::SimClient& client, FMOD::System* system);

// A command the plugin sent, checked against the wire format receivers read: the own id,
// then either the lone stop-talk message or a position message that receivers' patterns
// accept, followed only by radio messages.
bool isWellFormedBroadcast(const std::string& text, ClientId ownId);
