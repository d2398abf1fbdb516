/*
 * Drives the plugin through its exported functions against a simulated voice client and aborts the
 * process at the first step that breaks a rule. The constructor fills the client with channels and
 * clients before it starts the plugin. After that each step method delivers an event and ends in
 * check, which reads what client and audio simulation recorded and then clears those records.
 * Narrower expectations about host calls therefore have to be tested before check runs. The
 * destructor shuts the plugin down, looks for leftovers and resets the simulated audio that
 * sessions share.
 */
#include "fuzz_session.h"

#include "player/client/sim_audio.h"
#include "plugin/plugin.h"
#include "plugin/plugin_driver.h"
#include "plugin/plugin_instance.h"
#if defined(VALDRA_API26)
#include "api26/plugin_exports.h"
#include "listener/self.h"
#include "radio/radio.h"
#include "radio/radio_inspector.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#else
#include "plugin_exports.h"
#endif

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

// These ids must stay distinct from kOwnId (1) and kStranger (90), because commandFrom chooses its
// expectation by comparing the sender with those two.
const std::vector<ClientId> FuzzSession::kPeers = {2, 3, 4, 5};

namespace {

// The constructor registers this id with the plugin, and check expects it on every command the
// plugin sends.
const char kCommandId[] = "fuzz-cmd";

// Prints every violation before aborting; libFuzzer treats the abort as a crash and keeps the
// input that led to it.
[[noreturn]] void fail(const char* step, const std::vector<std::string>& violations) {
    std::fprintf(stderr, "invariant violated after %s:\n", step);
    for (const std::string& violation : violations) {
        std::fprintf(stderr, "  %s\n", violation.c_str());
    }
    std::abort();
}

#if defined(VALDRA_API26)
// Lies outside the test tone, which stays within 8000 either way (this is 23130), so tone samples
// spilling into a guard are noticed.
const short kGuard = 0x5a5a;
const size_t kGuardSamples = 64;

// The user's configuration folder, where the plugin writes its beep files: one per process,
// so that an input does not pay for writing them anew.
std::string configFolder() {
    // Created on the first call and kept for the life of the process, so later sessions find the
    // same folder.
    static QTemporaryDir folder;
    return folder.path().toStdString() + "/";
}

// Whether a radio of the local player gives this speaker's voice the radio effect now.
bool radioVoice(ClientId client) {
    // Both the plugin and its local player may be absent; then no radio can hear anyone and the
    // answer is false.
    const Plugin* plugin = activePlugin();
    const Self* self = plugin != nullptr ? plugin->localPlayer() : nullptr;
    if (self == nullptr) {
        return false;
    }
    // One radio is enough. A radio that is transmitting does not count, even with the speaker in
    // its table, nor does an entry whose volume is zero.
    for (const Radio* radio : {&self->shortRange(), &self->longRange()}) {
        const ReceiverTable& heard = RadioInspector(*radio).heardPeers();
        const auto entry = heard.find(client);
        if (!radio->transmitting() && entry != heard.end() && entry->second.volume > 0.0f) {
            return true;
        }
    }
    return false;
}

// mix asks this before it calls the plugin, to decide whether the callback may change anything.
bool anyRadioHisses() {
    const Plugin* plugin = activePlugin();
    const Self* self = plugin != nullptr ? plugin->localPlayer() : nullptr;
    return self != nullptr && (RadioInspector(self->shortRange()).sound().hissing() ||
                               RadioInspector(self->longRange()).sound().hissing());
}
#endif

}  // namespace

// Bit 0 picks the microphone mode. Bits 1 and 2 must both be set to drop the game channel, and
// bits 3 and 4 both set to drop the audio system, so each happens for one byte value in four.
// Example: 0x07 gives voice activation, no game channel, and an audio system. The top three bits
// have no effect.
SessionSetup FuzzSession::setupFrom(uint8_t flags) {
    SessionSetup setup;
    setup.microphone = (flags & 1) != 0 ? MicrophoneMode::VoiceActivation : MicrophoneMode::PushToTalk;
    // Most inputs get the usual server; a few the rarer ones.
    setup.gameChannel = (flags & 0x06) != 0x06;
    setup.playbackSystem = (flags & 0x18) != 0x18;
    return setup;
}

// The order matters: connections, channels, clients, audio system and microphone are in place
// before the plugin receives the function table and starts, so whatever it asks during init gets a
// complete answer.
FuzzSession::FuzzSession(const SessionSetup& setup)
    : setup_(setup), audioSystem_(setup.playbackSystem ? sim::audio().createSystem() : nullptr) {
    client_.currentConnection = kConnection;
    client_.ownId = kOwnId;
    client_.setStatus(kConnection, 4);
    // The second connection is established as well, so its events are ignored for belonging to
    // another connection and not for lacking one.
    client_.setStatus(kOtherConnection, 4);
    const ChannelId lobby = client_.addChannel({"Lobby"});
    ChannelId gameChannel = 0;
    if (setup.gameChannel) {
        gameChannel = client_.addChannel({"PvP_VYN", "RT"}, "7086");
    }
    // With a game channel the peers wait there while the own client starts in the lobby; without
    // one they all share the lobby.
    const ChannelId own = gameChannel != 0 ? gameChannel : lobby;
    client_.addClient(kOwnId, lobby);
    for (ClientId peer : kPeers) {
        client_.addClient(peer, own);
    }
    client_.addClient(kStranger, client_.addChannel({"Elsewhere"}));
    client_.playbackSystem = audioSystem_;
    setUserMicrophone();
#if defined(VALDRA_API26)
    client_.configPath = configFolder();
    ts3plugin_setFunctionPointers(client_.functions26());
    ts3plugin_init();
    ts3plugin_registerPluginID(kCommandId);
#else
    ts3plugin_setFunctionPointers(client_.functions());
    ts3plugin_init();
    ts3plugin_registerPluginCommandID(kCommandId);
#endif
    // Also clears the calls made during init, so that the first step is judged only by its own.
    check("init");
}

// The teardown checks read the simulated audio, so the reset comes last; it keeps this session's
// sounds and faults out of the next one.
FuzzSession::~FuzzSession() {
    ts3plugin_shutdown();
    const std::vector<std::string> violations = teardownViolations(client_, audioSystem_);
    if (!violations.empty()) {
        fail("shutdown", violations);
    }
#if defined(VALDRA_API26)
    checkAudioAfterShutdown();
#endif
    sim::audio().reset();
}

// Sets the state that the invariants demand while no radio is keyed. The constructor uses it
// before init, and disconnect uses it again.
void FuzzSession::setUserMicrophone() {
    if (setup_.microphone == MicrophoneMode::VoiceActivation) {
        client_.setSelfInt(kInputDeactivated, 0);
        client_.setPreprocessor("vad", "true");
    } else {
        client_.setSelfInt(kInputDeactivated, 1);
        client_.setPreprocessor("vad", "false");
    }
}

// Reads everything first and clears it last. Without the clearing, a call or command from one step
// would be blamed on the next.
void FuzzSession::check(const char* step) {
    std::vector<std::string> violations =
        pluginInvariantViolations(client_, AudioExpectation{audioSystem_, true}, setup_.microphone);
    for (const sim::SentCommand& sent : client_.sent()) {
        if (!isWellFormedBroadcast(sent.text, kOwnId)) {
            violations.push_back("sent a command receivers cannot read: " + sent.text);
        }
        // A radio command must go to the own channel as a whole: target mode 0 and no list of
        // single receivers.
        if (sent.commandId != kCommandId || sent.targetMode != 0 || sent.hasTargets) {
            violations.push_back("sent a command not addressed to the own channel: " + sent.text);
        }
    }
    if (!violations.empty()) {
        fail(step, violations);
    }
    client_.clearCalls();
    client_.clearSent();
    client_.clearLog();
    sim::audio().clearCalls();
}

// An empty list allows no host call at all. Must run before check, which clears the recorded
// calls.
void FuzzSession::checkOnlyCalled(const char* step, const std::vector<std::string>& allowedSlots) {
    for (const std::string& call : client_.calls()) {
        bool allowed = false;
        for (const std::string& slot : allowedSlots) {
            // The opening bracket is part of the comparison, so a slot matches whole names only:
            // hostOwnClientId is compared over 16 characters, and a longer name that merely starts
            // the same is refused.
            allowed = allowed || call.compare(0, slot.size() + 1, slot + "(") == 0;
        }
        if (!allowed) {
            fail(step, {"unexpected host call " + call});
        }
    }
}

void FuzzSession::writeClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    check("a clipboard text");
}

// The text is arbitrary, so nothing is known about its sender and only the general invariants
// apply. On another connection the plugin must not call the host at all. The text is passed as a C
// string and so ends at its first zero byte.
void FuzzSession::command(const std::string& text, ConnectionId connection, ClientId invoker) {
#if defined(VALDRA_API26)
    ts3plugin_onPluginCommandEvent(connection, "valdra_radio", text.c_str(), invoker, "", "");
#else
    (void)invoker;
    ts3plugin_onPluginCommandEvent(connection, "valdra_radio", text.c_str());
#endif
    if (connection != kConnection) {
        checkOnlyCalled("a command of another connection", {});
    }
    check("a command");
}

// Frames the payload as "2:payload" for sender 2, so the expected host calls follow from the
// sender. With interface 26, sender 2 and invoker 3 must lead to no call, while 1 and 1 may only
// ask for the own id. Interface 8 names no invoker, so a stranger is recognised by looking up its
// channel.
void FuzzSession::commandFrom(ClientId sender, const std::string& payload, ClientId invoker) {
    const std::string text = std::to_string(sender) + ":" + payload;
#if defined(VALDRA_API26)
    ts3plugin_onPluginCommandEvent(kConnection, "valdra_radio", text.c_str(), invoker, "", "");
    // Tested before the own id: a mismatched invoker rules out even the question for the own
    // client id.
    if (invoker != sender) {
        checkOnlyCalled("a command speaking for another client than its sender", {});
    } else if (sender == kOwnId) {
        checkOnlyCalled("a command naming the own client", {"hostOwnClientId"});
    }
#else
    (void)invoker;
    ts3plugin_onPluginCommandEvent(kConnection, "valdra_radio", text.c_str());
    if (sender == kOwnId) {
        checkOnlyCalled("a command naming the own client", {"hostOwnClientId"});
    } else if (sender == kStranger) {
        checkOnlyCalled("a command naming a client outside the channel", {"hostOwnClientId", "hostChannelOfClient"});
    }
#endif
    check("a framed command");
}

void FuzzSession::talk(ClientId client, int status, ConnectionId connection) {
    ts3plugin_onTalkStatusChangeEvent(connection, status, 0, client);
    if (connection != kConnection) {
        checkOnlyCalled("a talk event of another connection", {});
    }
    check("a talk event");
}

#if defined(VALDRA_API26)
// Lays out guard, frames, guard in one buffer: 480 frames of 2 channels are 960 samples in a
// buffer of 1088. Zero or negative sizes give no samples, and the returned pointer then sits
// between the two guards. The next call refills the buffer, so a pointer must not be kept across
// calls.
short* FuzzSession::prepareAudio(int frames, int channels) {
    audioSamples_ = frames > 0 && channels > 0 ? static_cast<size_t>(frames) * static_cast<size_t>(channels) : 0;
    audio_.assign(audioSamples_ + 2 * kGuardSamples, kGuard);
    // A 1 kHz tone at 48 kHz: 48 samples a period, the same on every channel.
    static const std::vector<short> kTone = [] {
        std::vector<short> period(48);
        for (size_t i = 0; i < period.size(); ++i) {
            period[i] = static_cast<short>(8000.0 * std::sin(2 * M_PI * static_cast<double>(i) / 48.0));
        }
        return period;
    }();
    short* samples = audio_.data() + kGuardSamples;
    for (size_t i = 0; i < audioSamples_; ++i) {
        // Samples are interleaved, so dividing by the channel count gives the frame: with 2
        // channels, samples 0 and 1 both take tone value 0, and sample 96 (frame 48) starts the
        // next period.
        samples[i] = kTone[(i / static_cast<size_t>(channels)) % kTone.size()];
    }
    audioBefore_ = audio_;
    return samples;
}

// Compares the guards too, so a write outside the frames also counts as a change.
bool FuzzSession::audioUntouched() const {
    return audio_ == audioBefore_;
}

bool FuzzSession::guardsIntact() const {
    const auto guard = [](short sample) { return sample == kGuard; };
    const auto end = audio_.end() - static_cast<std::ptrdiff_t>(kGuardSamples);
    return std::all_of(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(kGuardSamples), guard) &&
           std::all_of(end, audio_.end(), guard);
}

void FuzzSession::voice(ClientId client, int frames, int channels, ConnectionId connection) {
    short* samples = prepareAudio(frames, channels);
    // Decided before the callback, from the state it will find, and after prepareAudio, which sets
    // audioSamples_. An expected effect only permits a change; it does not demand one.
    const bool effect = connection == kConnection && audioSamples_ > 0 && radioVoice(client);
    ts3plugin_onEditPlaybackVoiceDataEvent(connection, client, samples, frames, channels);
    checkOnlyCalled("a voice callback", {});
    std::vector<std::string> violations;
    if (!guardsIntact()) {
        violations.push_back("a voice callback wrote outside " + std::to_string(frames) + " frames of " +
                             std::to_string(channels) + " channels");
    }
    if (!effect && !audioUntouched()) {
        violations.push_back("a voice callback changed the voice of client " + std::to_string(client) +
                             ", which no radio hears on this connection");
    }
    if (!violations.empty()) {
        fail("a voice callback", violations);
    }
    check("a voice callback");
}

// Works on a copy of the fill mask, so the caller's value stays as it was. When no mask is given,
// the copy stays 0 and the comparison with maskBefore holds by itself.
void FuzzSession::mix(int frames, int channels, const unsigned* fillMask, bool speakers, ConnectionId connection) {
    static const unsigned kSpeakers[64] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};
    short* samples = prepareAudio(frames, channels);
    unsigned mask = fillMask != nullptr ? *fillMask : 0;
    const unsigned maskBefore = mask;
    // The callback reads a speaker per channel: beyond the array's channels it gets none.
    const bool withSpeakers = speakers && channels > 0 && channels <= 64;
    const bool hiss = connection == kConnection && audioSamples_ > 0 && anyRadioHisses();
    ts3plugin_onEditMixedPlaybackVoiceDataEvent(connection, samples, frames, channels,
                                                withSpeakers ? kSpeakers : nullptr,
                                                fillMask != nullptr ? &mask : nullptr);
    checkOnlyCalled("a mix callback", {});
    std::vector<std::string> violations;
    if (!guardsIntact()) {
        violations.push_back("a mix callback wrote outside " + std::to_string(frames) + " frames of " +
                             std::to_string(channels) + " channels");
    }
    if (!hiss && (!audioUntouched() || mask != maskBefore)) {
        violations.push_back("a mix callback changed the mix, or its fill mask, with no radio hissing");
    }
    if (hiss && fillMask != nullptr) {
        // A hiss implies samples, so channels is at least 1 here. The mask has 32 bits, and
        // shifting by 32 would be undefined, hence the separate case. Example: 2 channels mark 3,
        // and a mask that was 4 must become 7.
        const int flagged = std::min(channels, 32);
        const unsigned marked = flagged == 32 ? ~0u : (1u << flagged) - 1;
        if (mask != (maskBefore | marked)) {
            violations.push_back("a hissing mix left channels unmarked in the fill mask");
        }
    }
    if (!violations.empty()) {
        fail("a mix callback", violations);
    }
    check("a mix callback");
}

// Once the plugin is gone, the callbacks the client may still be running change nothing.
void FuzzSession::checkAudioAfterShutdown() {
    // prepareAudio runs anew for each client, so each callback is compared with its own fresh
    // tone.
    for (ClientId client : {kPeers[0], kStranger}) {
        ts3plugin_onEditPlaybackVoiceDataEvent(kConnection, client, prepareAudio(480, 2), 480, 2);
        if (!audioUntouched()) {
            fail("shutdown", {"a voice callback changed a voice after the shutdown"});
        }
    }
    unsigned mask = 0;
    ts3plugin_onEditMixedPlaybackVoiceDataEvent(kConnection, prepareAudio(480, 2), 480, 2, nullptr, &mask);
    if (!audioUntouched() || mask != 0) {
        fail("shutdown", {"the mix callback added hiss after the shutdown"});
    }
}
#else
void FuzzSession::voiceChannelCreated(ClientId client, FMOD::Channel* channel, ConnectionId connection) {
    ts3plugin_onFMODChannelCreatedEvent(connection, client, channel);
    if (connection != kConnection) {
        checkOnlyCalled("a voice channel of another connection", {});
    }
    check("a voice channel event");
}

// Returns null when the session has no audio system. The plugin learns of the channel only through
// voiceChannelCreated.
FMOD::Channel* FuzzSession::newVoiceChannel() {
    return audioSystem_ != nullptr ? sim::audio().createVoiceChannel(audioSystem_) : nullptr;
}
#endif

// Ends the plugin's session directly through PluginDriver, with no waiting for real time to pass.
void FuzzSession::idleTimeout() {
    if (activePlugin() != nullptr) {
        PluginDriver::endSession(*activePlugin());
    }
    check("the idle timeout");
}

// The client reports status 0 before the event arrives, so a plugin that asks during the event
// sees the connection gone. Does nothing when already disconnected.
void FuzzSession::disconnect() {
    if (!connected_) {
        return;
    }
    connected_ = false;
    client_.setStatus(kConnection, 0);
    ts3plugin_onConnectStatusChangeEvent(kConnection, 0, 0);
    // Comes after the event, so it overwrites anything the plugin set while handling it.
    setUserMicrophone();
    check("a disconnect");
}

// Walks through every status in order and checks after each one, so the invariants must hold in
// the half-connected states too.
void FuzzSession::reconnect() {
    if (connected_) {
        return;
    }
    connected_ = true;
    for (int status = 1; status <= 4; ++status) {
        client_.setStatus(kConnection, status);
        ts3plugin_onConnectStatusChangeEvent(kConnection, status, 0);
        check("a connect status event");
    }
}

// Moves the simulated clock, so sounds can progress without the fuzzer waiting for them.
void FuzzSession::advanceAudio(double ms) {
    sim::audio().advance(ms);
    check("the audio clock");
}
