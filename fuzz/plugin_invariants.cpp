/*
 * Compares what the plugin believes about its radios with what the simulated client and audio
 * library recorded, and returns each mismatch as a sentence. The checks add to one list and do not
 * stop at the first problem, so a single report shows everything that broke together. They change
 * nothing in plugin or client. With interface 26 the counting of audio objects drops out, because
 * that radio mixes its hiss itself. The broadcast check stands apart and judges only a text and an
 * id.
 */
#include "plugin_invariants.h"

#include "listener/self.h"
#include "player/client/sim_audio.h"
#include "plugin/plugin.h"
#include "plugin/plugin_instance.h"
#include "radio/radio.h"
#include "radio/radio_inspector.h"
#if !defined(VALDRA_API26)
#include "fmod_radio_inspector.h"
#endif

#include <regex>

namespace {

#if !defined(VALDRA_API26)
// An exact number, not a limit: checkAudioLedger reports a missing sound as well as a surplus one.
const int kSoundsPerPlayer = 3;  // the short radio's end beep, the long radio's start and end beeps
// Expected for as long as the player exists, whether or not a radio hisses at the moment.
const int kNoiseEffectsPerPlayer = 2;
#endif

using Violations = std::vector<std::string>;

// The checks run after every fuzzed step: texts are built only for what is violated.
void expect(bool holds, const char* what, Violations* violations) {
    if (!holds) {
        violations->push_back(what);
    }
}

void expectCount(int found, int expected, const char* what, Violations* violations) {
    if (found != expected) {
        violations->push_back(std::string(what) + ": " + std::to_string(found) + ", expected " +
                              std::to_string(expected));
    }
}

// Passes on the misuse the two simulators noted themselves, labelled by which of them saw it.
void addFaults(const sim::SimClient& client, Violations* violations) {
    for (const std::string& fault : client.faults()) {
        violations->push_back("client saw: " + fault);
    }
    for (const std::string& fault : sim::audio().faults()) {
        violations->push_back("audio system saw: " + fault);
    }
}

// A peer can stand in the table with volume 0; it is heard of but not audible, and alone it does
// not justify a hiss.
bool anyAudible(const Radio& radio) {
    for (const auto& entry : RadioInspector(radio).heardPeers()) {
        if (entry.second.volume > 0.0f) {
            return true;
        }
    }
    return false;
}

#if defined(VALDRA_API26)
// The interface-26 radio's hiss is the plugin's own mixer's; the client's audio library has no
// part in it, nor in the radio voices.
void checkRadio(const Radio& radio, Violations* violations) {
    // Works in one direction only: a hiss needs an audible peer and an unkeyed radio, but a quiet
    // radio is accepted in either case.
    if (RadioInspector(radio).sound().hissing()) {
        expect(!radio.transmitting(), "a radio hisses while keyed", violations);
        expect(anyAudible(radio), "a radio hisses while it hears nobody audible", violations);
    }
}

// Empty so that pluginInvariantViolations can make the same call in both builds.
void checkAudioLedger(const Self*, const AudioExpectation&, Violations*) {}
#else
// Follows the channel to its effect through the simulator's records. A channel or effect the
// simulator does not know gives false, as does a channel that has stopped.
bool isPlayingOscillator(const FMOD::Channel* noise) {
    const sim::SimAudio& audio = sim::audio();
    const sim::ChannelInfo* channel = audio.channel(noise);
    const sim::DspInfo* source = channel == nullptr || channel->dsp == nullptr ? nullptr : audio.dsp(channel->dsp);
    return channel != nullptr && channel->playing && source != nullptr && source->type == FMOD_DSP_TYPE_OSCILLATOR;
}

// The interface-8 radio plays its hiss on a channel of the client's audio library.
const FMOD::Channel* noiseOf(const Radio& radio) {
    return FmodRadioInspector::noise(radio);
}

void checkRadio(const Radio& radio, Violations* violations) {
    // No noise channel means no hiss, which is accepted whatever the radio hears.
    if (noiseOf(radio) != nullptr) {
        expect(!radio.transmitting(), "a radio hisses while keyed", violations);
        expect(anyAudible(radio), "a radio hisses while it hears nobody audible", violations);
        expect(isPlayingOscillator(noiseOf(radio)), "a radio's noise channel is not a playing oscillator", violations);
    }
    for (const auto& entry : RadioInspector(radio).heardPeers()) {
        const auto* distortion = static_cast<const FMOD::DSP*>(entry.second.distortion);
        const sim::DspInfo* effect = distortion != nullptr ? sim::audio().dsp(distortion) : nullptr;
        // An entry without a distortion is fine. One that is set must be known to the simulator,
        // still alive and of the distortion type, which catches an effect released while the table
        // still points to it.
        if (distortion != nullptr &&
            (effect == nullptr || !effect->alive || effect->type != FMOD_DSP_TYPE_DISTORTION)) {
            violations->push_back("a radio keeps a distortion effect that is not alive for client " +
                                  std::to_string(entry.first));
        }
    }
}

int distortionsOf(const Radio& radio) {
    int count = 0;
    for (const auto& entry : RadioInspector(radio).heardPeers()) {
        count += entry.second.distortion != nullptr ? 1 : 0;
    }
    return count;
}

// Balances the objects alive in the audio library against those the player should own, so both
// leaks and early releases show. Example: a player with one distorted voice on the short radio and
// two on the long one needs 2 + 1 + 2 = 5 live effects.
void checkAudioLedger(const Self* self, const AudioExpectation& expected, Violations* violations) {
    const sim::SimAudio& audio = sim::audio();
    // Without a player, an audio system or the ability to create objects, no sounds and no noise
    // effects are expected.
    const bool owns = self != nullptr && expected.system != nullptr && expected.canCreate;
    int effects = owns ? kNoiseEffectsPerPlayer : 0;
    int noises = 0;
    if (self != nullptr) {
        // Distortions are counted from the radios' own tables, since their number changes with the
        // peers heard.
        effects += distortionsOf(self->shortRange()) + distortionsOf(self->longRange());
        noises = (noiseOf(self->shortRange()) != nullptr ? 1 : 0) + (noiseOf(self->longRange()) != nullptr ? 1 : 0);
    }
    expectCount(audio.liveSounds(expected.system), owns ? kSoundsPerPlayer : 0, "live sounds", violations);
    expectCount(audio.liveDsps(expected.system), effects, "live effects", violations);
    expectCount(static_cast<int>(audio.noiseChannels(expected.system).size()), noises, "noise channels playing",
                violations);
    int beeps = 0;
    for (const sim::ChannelInfo* channel : audio.playingChannels(expected.system)) {
        // Beeps play a sound while the hiss plays an effect, so only channels with a sound count
        // here.
        beeps += channel->sound != nullptr ? 1 : 0;
    }
    // A limit, not an exact number, since a beep ends by itself: at most one for each of the two
    // radios, and none without a player.
    expect(beeps <= (self != nullptr ? 2 : 0), "more beeps playing than radios", violations);
}
#endif

// While a radio is keyed the input must be open, and for a voice-activation user "vad" must be off
// so that quiet speech is not cut. When nothing is keyed, the user's own setup must be back: input
// deactivated for push-to-talk, input active with "vad" on for voice activation. Without a local
// player nothing counts as keyed.
void checkMicrophone(const sim::SimClient& client, const Self* self, MicrophoneMode mode, Violations* violations) {
    const bool keyed = self != nullptr && (self->shortRange().transmitting() || self->longRange().transmitting());
    const bool inputActive = client.selfInt(kInputDeactivated) == 0;
    const std::string vad = client.preprocessor("vad");
    if (keyed) {
        expect(inputActive, "a radio is keyed but the input is deactivated", violations);
        if (mode == MicrophoneMode::VoiceActivation) {
            expect(vad == "false", "a radio is keyed but voice activation still gates the input", violations);
        }
    } else if (mode == MicrophoneMode::PushToTalk) {
        expect(!inputActive, "no radio is keyed but the microphone stays open", violations);
    } else {
        expect(vad == "true", "no radio is keyed but voice activation is not back on", violations);
        expect(inputActive, "no radio is keyed but the input of a voice-activation user is deactivated", violations);
    }
}

void checkPlacements(const sim::SimClient& client, Violations* violations) {
    static const std::string kPlacement = "hostSet3DPosition(";
    for (const std::string& call : client.calls()) {
        // Searches the recorded call text, where numbers that are not finite appear as inf, -inf
        // or nan.
        if (call.compare(0, kPlacement.size(), kPlacement) == 0 &&
            (call.find("inf") != std::string::npos || call.find("nan") != std::string::npos)) {
            violations->push_back("a voice placed at a position that is not finite: " + call);
        }
    }
}

}  // namespace

std::vector<std::string> pluginInvariantViolations(const sim::SimClient& client, const AudioExpectation& audio,
                                                   MicrophoneMode microphone) {
    Violations violations;
    addFaults(client, &violations);
    // The plugin must have released all memory the client gave it by the end of each event, so the
    // expected number is always 0.
    expectCount(static_cast<int>(client.liveAllocations()), 0, "blocks of client memory not released", &violations);
    const Plugin* plugin = activePlugin();
    const Self* self = plugin != nullptr ? plugin->localPlayer() : nullptr;
    // The plugin is idle exactly when it has no local player. With no plugin there is nothing to
    // compare, and the check passes.
    expect(plugin == nullptr || plugin->isIdle() == (self == nullptr), "idle state and local player disagree",
           &violations);
    if (self != nullptr) {
        checkRadio(self->shortRange(), &violations);
        checkRadio(self->longRange(), &violations);
    }
    checkPlacements(client, &violations);
    checkAudioLedger(self, audio, &violations);
    // Runs without a local player too, which catches a microphone left open after the game has
    // ended.
    checkMicrophone(client, self, microphone, &violations);
    return violations;
}

// Call it after the plugin's shutdown but before the simulated audio is reset, which would wipe
// the records it reads.
std::vector<std::string> teardownViolations(const sim::SimClient& client, FMOD::System* system) {
    Violations violations;
    expect(activePlugin() == nullptr, "a controller outlived the shutdown", &violations);
    expectCount(static_cast<int>(client.liveAllocations()), 0, "client memory blocks left at shutdown", &violations);
#if defined(VALDRA_API26)
    (void)system;  // this client hands the plugin no audio system
#else
    const sim::SimAudio& audio = sim::audio();
    expectCount(audio.liveSounds(system), 0, "sounds alive after shutdown", &violations);
    expectCount(audio.liveDsps(system), 0, "effects alive after shutdown", &violations);
    expect(audio.playingChannels(system).empty(), "channels still playing after shutdown", &violations);
#endif
    addFaults(client, &violations);
    return violations;
}

// Accepts "1:KX::stopTalk{}" for own id 1 and refuses "01:KX::stopTalk{}", since an id may not
// have leading zeros. Radio messages may only follow a position, each after a bar, and their range
// must be 2000 or 10000. The pattern is compiled once, as the check runs for every command sent.
bool isWellFormedBroadcast(const std::string& text, ClientId ownId) {
    // Written from the receivers' patterns, independently of the plugin's own.
    static const std::regex format(
        "(0|[1-9][0-9]*):(KX::stopTalk\\{\\}|"
        "KX::position\\{-?[0-9]+(\\.[0-9]+)?;-?[0-9]+(\\.[0-9]+)?;-?[0-9]+(\\.[0-9]+)?;[0-9]\\}"
        "(\\|KX::(startTransmit\\{[0-9]+,(2000|10000)\\}|freq\\{[0-9]+,(2000|10000)\\}|stopTransmit\\{\\}))*)");
    std::smatch match;
    // The whole text must match, so stray characters at the end fail. The id is compared as text,
    // which avoids any overflow from converting a very long number.
    return std::regex_match(text, match, format) && match[1].str() == std::to_string(ownId);
}
