#include "plugin_invariants.h"

#include "gamelink/plugin.h"
#include "host/plugin_instance.h"
#include "listener/self.h"
#include "radio/radio.h"
#include "sim_audio.h"

#include <regex>

namespace {

const int kInputDeactivated = 10;
const int kSoundsPerPlayer = 3;  // the short radio's end beep, the long radio's start and end beeps
const int kNoiseEffectsPerPlayer = 2;

void expect(bool holds, const std::string& what, std::vector<std::string>* violations) {
    if (!holds) {
        violations->push_back(what);
    }
}

bool anyAudible(const Radio& radio) {
    for (const auto& entry : radio.heardPeers()) {
        if (entry.second.volume > 0.0f) {
            return true;
        }
    }
    return false;
}

void checkRadio(const Radio& radio, const char* name, std::vector<std::string>* violations) {
    const sim::SimAudio& audio = sim::audio();
    if (radio.noise() != nullptr) {
        expect(!radio.transmitting(), std::string(name) + " radio hisses while keyed", violations);
        expect(anyAudible(radio), std::string(name) + " radio hisses while it hears nobody audible", violations);
        const sim::ChannelInfo* channel = audio.channel(radio.noise());
        const sim::DspInfo* source = channel == nullptr || channel->dsp == nullptr ? nullptr : audio.dsp(channel->dsp);
        expect(channel != nullptr && channel->playing && source != nullptr && source->type == FMOD_DSP_TYPE_OSCILLATOR,
               std::string(name) + " radio's noise channel is not a playing oscillator", violations);
    }
    for (const auto& entry : radio.heardPeers()) {
        const FMOD::DSP* distortion = entry.second.distortion;
        if (distortion == nullptr) {
            continue;
        }
        const sim::DspInfo* effect = audio.dsp(distortion);
        expect(effect != nullptr && effect->alive && effect->type == FMOD_DSP_TYPE_DISTORTION,
               std::string(name) + " radio keeps a distortion effect that is not alive for client " +
                   std::to_string(entry.first),
               violations);
    }
}

int distortionsOf(const Radio& radio) {
    int count = 0;
    for (const auto& entry : radio.heardPeers()) {
        count += entry.second.distortion != nullptr ? 1 : 0;
    }
    return count;
}

void checkAudioLedger(const Self* self, const AudioExpectation& expected, std::vector<std::string>* violations) {
    const sim::SimAudio& audio = sim::audio();
    const bool owns = self != nullptr && expected.system != nullptr && expected.canCreate;
    const int sounds = owns ? kSoundsPerPlayer : 0;
    int effects = owns ? kNoiseEffectsPerPlayer : 0;
    int noises = 0;
    if (self != nullptr) {
        effects += distortionsOf(self->shortRadio) + distortionsOf(self->longRadio);
        noises = (self->shortRadio.noise() != nullptr ? 1 : 0) + (self->longRadio.noise() != nullptr ? 1 : 0);
    }
    const int liveSounds = audio.liveSounds(expected.system);
    const int liveDsps = audio.liveDsps(expected.system);
    expect(liveSounds == sounds,
           "live sounds " + std::to_string(liveSounds) + ", owned by the radios " + std::to_string(sounds), violations);
    expect(liveDsps == effects,
           "live effects " + std::to_string(liveDsps) + ", owned by the radios " + std::to_string(effects), violations);
    const size_t playingNoise = audio.noiseChannels(expected.system).size();
    expect(playingNoise == static_cast<size_t>(noises),
           "noise channels playing " + std::to_string(playingNoise) + ", held by the radios " + std::to_string(noises),
           violations);
    int beeps = 0;
    for (const sim::ChannelInfo* channel : audio.playingChannels(expected.system)) {
        beeps += channel->sound != nullptr ? 1 : 0;
    }
    expect(beeps <= (self != nullptr ? 2 : 0), "beeps playing on " + std::to_string(beeps) + " channels", violations);
}

void checkMicrophone(const sim::SimClient& client, const Self* self, MicrophoneMode mode,
                     std::vector<std::string>* violations) {
    const bool keyed = self != nullptr && (self->shortRadio.transmitting() || self->longRadio.transmitting());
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

void checkPlacements(const sim::SimClient& client, std::vector<std::string>* violations) {
    for (const std::string& call : client.callsTo("hostSet3DPosition")) {
        expect(call.find("inf") == std::string::npos && call.find("nan") == std::string::npos,
               "a voice placed at a position that is not finite: " + call, violations);
    }
}

}  // namespace

std::vector<std::string> pluginInvariantViolations(const sim::SimClient& client, const AudioExpectation& audio,
                                                   MicrophoneMode microphone) {
    std::vector<std::string> violations;
    for (const std::string& fault : client.faults()) {
        violations.push_back("client saw: " + fault);
    }
    for (const std::string& fault : sim::audio().faults()) {
        violations.push_back("audio system saw: " + fault);
    }
    expect(client.liveAllocations() == 0,
           std::to_string(client.liveAllocations()) + " blocks of client memory not released", &violations);

    const Plugin* plugin = activePlugin();
    const Self* self = plugin != nullptr ? plugin->localPlayer() : nullptr;
    expect(plugin == nullptr || plugin->isIdle() == (self == nullptr), "idle state and local player disagree",
           &violations);
    if (self != nullptr) {
        checkRadio(self->shortRadio, "short-range", &violations);
        checkRadio(self->longRadio, "long-range", &violations);
    }
    checkPlacements(client, &violations);
    checkAudioLedger(self, audio, &violations);
    checkMicrophone(client, self, microphone, &violations);
    return violations;
}

std::vector<std::string> teardownViolations(const sim::SimClient& client, FMOD::System* system) {
    std::vector<std::string> violations;
    const sim::SimAudio& audio = sim::audio();
    expect(activePlugin() == nullptr, "a controller outlived the shutdown", &violations);
    expect(client.liveAllocations() == 0, "client memory not released at shutdown", &violations);
    expect(audio.liveSounds(system) == 0, std::to_string(audio.liveSounds(system)) + " sounds alive after shutdown",
           &violations);
    expect(audio.liveDsps(system) == 0, std::to_string(audio.liveDsps(system)) + " effects alive after shutdown",
           &violations);
    expect(audio.playingChannels(system).empty(), "channels still playing after shutdown", &violations);
    for (const std::string& fault : client.faults()) {
        violations.push_back("client saw: " + fault);
    }
    for (const std::string& fault : audio.faults()) {
        violations.push_back("audio system saw: " + fault);
    }
    return violations;
}

bool isWellFormedBroadcast(const std::string& text, ClientId ownId) {
    // Written from the receivers' patterns, independently of the plugin's own.
    static const std::regex format(
        "(0|[1-9][0-9]*):(KX::stopTalk\\{\\}|"
        "KX::position\\{-?[0-9]+(\\.[0-9]+)?;-?[0-9]+(\\.[0-9]+)?;-?[0-9]+(\\.[0-9]+)?;[0-9]\\}"
        "(\\|KX::(startTransmit\\{[0-9]+,(2000|10000)\\}|freq\\{[0-9]+,(2000|10000)\\}|stopTransmit\\{\\}))*)");
    std::smatch match;
    return std::regex_match(text, match, format) && match[1].str() == std::to_string(ownId);
}
