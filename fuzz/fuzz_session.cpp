#include "fuzz_session.h"

#include "gamelink/plugin.h"
#include "host/plugin_instance.h"
#include "plugin_exports.h"
#include "sim_audio.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <cstdio>
#include <cstdlib>

const std::vector<ClientId> FuzzSession::kPeers = {2, 3, 4, 5};

namespace {

const char kCommandId[] = "fuzz-cmd";

[[noreturn]] void fail(const char* step, const std::vector<std::string>& violations) {
    std::fprintf(stderr, "invariant violated after %s:\n", step);
    for (const std::string& violation : violations) {
        std::fprintf(stderr, "  %s\n", violation.c_str());
    }
    std::abort();
}

}  // namespace

SessionSetup FuzzSession::setupFrom(uint8_t flags) {
    SessionSetup setup;
    setup.microphone = (flags & 1) != 0 ? MicrophoneMode::VoiceActivation : MicrophoneMode::PushToTalk;
    // Most inputs get the usual server; a few the rarer ones.
    setup.gameChannel = (flags & 0x06) != 0x06;
    setup.playbackSystem = (flags & 0x18) != 0x18;
    return setup;
}

FuzzSession::FuzzSession(const SessionSetup& setup)
    : setup_(setup), audioSystem_(setup.playbackSystem ? sim::audio().createSystem() : nullptr) {
    client_.currentConnection = kConnection;
    client_.ownId = kOwnId;
    client_.setStatus(kConnection, 4);
    client_.setStatus(kOtherConnection, 4);
    const ChannelId lobby = client_.addChannel({"Lobby"});
    ChannelId gameChannel = 0;
    if (setup.gameChannel) {
        gameChannel = client_.addChannel({"PvP_VYN", "RT"}, "7086");
    }
    const ChannelId own = gameChannel != 0 ? gameChannel : lobby;
    client_.addClient(kOwnId, lobby);
    for (ClientId peer : kPeers) {
        client_.addClient(peer, own);
    }
    client_.addClient(kStranger, client_.addChannel({"Elsewhere"}));
    client_.playbackSystem = audioSystem_;
    setUserMicrophone();
    ts3plugin_setFunctionPointers(client_.functions());
    ts3plugin_init();
    ts3plugin_registerPluginCommandID(kCommandId);
    check("init");
}

FuzzSession::~FuzzSession() {
    ts3plugin_shutdown();
    const std::vector<std::string> violations = teardownViolations(client_, audioSystem_);
    if (!violations.empty()) {
        fail("shutdown", violations);
    }
    sim::audio().reset();
}

void FuzzSession::setUserMicrophone() {
    if (setup_.microphone == MicrophoneMode::VoiceActivation) {
        client_.setSelfInt(kInputDeactivated, 0);
        client_.setPreprocessor("vad", "true");
    } else {
        client_.setSelfInt(kInputDeactivated, 1);
        client_.setPreprocessor("vad", "false");
    }
}

void FuzzSession::check(const char* step) {
    std::vector<std::string> violations =
        pluginInvariantViolations(client_, AudioExpectation{audioSystem_, true}, setup_.microphone);
    for (const sim::SentCommand& sent : client_.sent()) {
        if (!isWellFormedBroadcast(sent.text, kOwnId)) {
            violations.push_back("sent a command receivers cannot read: " + sent.text);
        }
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

void FuzzSession::checkOnlyCalled(const char* step, const std::vector<std::string>& allowedSlots) {
    for (const std::string& call : client_.calls()) {
        bool allowed = false;
        for (const std::string& slot : allowedSlots) {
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

void FuzzSession::command(const std::string& text, ConnectionId connection) {
    ts3plugin_onPluginCommandEvent(connection, "valdra_radio", text.c_str());
    if (connection != kConnection) {
        checkOnlyCalled("a command of another connection", {});
    }
    check("a command");
}

void FuzzSession::commandFrom(ClientId sender, const std::string& payload) {
    const std::string text = std::to_string(sender) + ":" + payload;
    ts3plugin_onPluginCommandEvent(kConnection, "valdra_radio", text.c_str());
    if (sender == kOwnId) {
        checkOnlyCalled("a command naming the own client", {"hostOwnClientId"});
    } else if (sender == kStranger) {
        checkOnlyCalled("a command naming a client outside the channel", {"hostOwnClientId", "hostChannelOfClient"});
    }
    check("a framed command");
}

void FuzzSession::talk(ClientId client, int status, ConnectionId connection) {
    ts3plugin_onTalkStatusChangeEvent(connection, status, 0, client);
    if (connection != kConnection) {
        checkOnlyCalled("a talk event of another connection", {});
    }
    check("a talk event");
}

void FuzzSession::voiceChannelCreated(ClientId client, FMOD::Channel* channel, ConnectionId connection) {
    ts3plugin_onFMODChannelCreatedEvent(connection, client, channel);
    if (connection != kConnection) {
        checkOnlyCalled("a voice channel of another connection", {});
    }
    check("a voice channel event");
}

FMOD::Channel* FuzzSession::newVoiceChannel() {
    return audioSystem_ != nullptr ? sim::audio().createVoiceChannel(audioSystem_) : nullptr;
}

void FuzzSession::idleTimeout() {
    if (activePlugin() != nullptr) {
        QMetaObject::invokeMethod(activePlugin(), "setIdle");
    }
    check("the idle timeout");
}

void FuzzSession::disconnect() {
    if (!connected_) {
        return;
    }
    connected_ = false;
    client_.setStatus(kConnection, 0);
    ts3plugin_onConnectStatusChangeEvent(kConnection, 0, 0);
    setUserMicrophone();
    check("a disconnect");
}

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

void FuzzSession::advanceAudio(double ms) {
    sim::audio().advance(ms);
    check("the audio clock");
}
