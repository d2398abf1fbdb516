/*
 * Runs the plugin inside a simulated voice client and drives it as the client would, through the
 * clipboard, peer commands, talk and connection events and the idle timeout. The client is set up
 * before the plugin starts, and the plugin is shut down before leftovers are counted. Host calls
 * are recorded by the world's own client, audio calls by the shared sim::audio(), which is reset
 * when a world ends. A timeline can merge both records by routing host calls through noting
 * wrappers.
 */
#include "plugin_world.h"

#include "plugin/plugin.h"
#include "plugin/plugin_driver.h"
#include "plugin/plugin_instance.h"
#include "readers/command_reader.h"
#if defined(VALDRA_API26)
#include "api26/plugin_exports.h"
#else
#include "plugin_exports.h"
#endif

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// The merged record of host and audio calls; one PluginWorld lives at a time.
struct Timeline {
    // Not owned: points into the world that called startTimeline(), so tapped calls may only run
    // while that world lives.
    const sim::SimClient* client = nullptr;
    HostFunctions original{};
    // Index of the first audio call not yet copied into entries. It is separate from
    // audioCallsTaken, so the timeline and takeAudioCalls() don't consume each other's calls.
    size_t audioSeen = 0;
    std::vector<std::string> entries;

    void catchUpAudio() {
        const std::vector<std::string>& calls = sim::audio().calls();
        for (; audioSeen < calls.size(); ++audioSeen) {
            entries.push_back(calls[audioSeen]);
        }
    }
};

Timeline timeline;

// A host slot that notes the audio calls made before it, then itself, as the client records it.
template <auto Slot>
struct Tap;

// Result and Args are deduced from the slot's own type, so one template fits every signature. The
// table holds plain function pointers, which carry no state; that is why the wrapper reads the
// global timeline.
template <typename Result, typename... Args, Result (*HostFunctions::*Slot)(Args...)>
struct Tap<Slot> {
    static Result call(Args... args) {
        timeline.catchUpAudio();
        // The client's record of this call exists only once the call has run, so the note is taken
        // in a destructor, after the return expression. This also works unchanged for slots that
        // return void.
        struct NoteAfter {
            ~NoteAfter() { timeline.entries.push_back(timeline.client->calls().back()); }
        } note;
        return (timeline.original.*Slot)(args...);
    }
};

template <auto Slot>
void tap(HostFunctions* table) {
    table->*Slot = &Tap<Slot>::call;
}

}  // namespace

std::string recordText(const RecordFields& f) {
    char text[512];
    // "%g" keeps six significant digits, so a coordinate of 1234.5678 is written as 1234.57.
    std::snprintf(text, sizeof text, "[brix_ts3](%g;%g;%g;%d){%d;%d;%d;%d}[/brix_ts3]", f.x, f.y, f.z, f.heading,
                  f.shortFrequency, f.longFrequency, f.voiceLevel, f.transmitState);
    return text;
}

QString gameRecord(const std::string& place, const std::string& radios) {
    return QString::fromStdString("[brix_ts3](" + place + "){" + radios + "}[/brix_ts3]");
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::vector<std::string> maskLogLines(std::vector<std::string> calls) {
    // Anchored at the start and limited to hostLog, so other calls pass unchanged. For example,
    // hostLog("plugin:120 TS3 becomes hostLog("plugin:# TS3.
    static const QRegularExpression line(QStringLiteral("^(hostLog\\(\"[a-z0-9_]+):[0-9]+ "));
    for (std::string& call : calls) {
        call = QString::fromStdString(call).replace(line, QStringLiteral("\\1:# ")).toStdString();
    }
    return calls;
}

std::vector<std::string> callsWith(const std::vector<std::string>& calls, const std::vector<std::string>& fragments) {
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
        // A call that contains several of the fragments is still kept once; with no fragments
        // nothing is kept.
        const bool wanted = std::any_of(fragments.begin(), fragments.end(), [&call](const std::string& fragment) {
            return call.find(fragment) != std::string::npos;
        });
        if (wanted) {
            kept.push_back(call);
        }
    }
    return kept;
}

PluginWorld::PluginWorld() : audioSystem(sim::audio().createSystem()) {
    client.currentConnection = kConnection;
    client.ownId = kOwnId;
    client.setStatus(kConnection, 4);
    lobby = client.addChannel({"Lobby"});
    gameChannel = client.addChannel({"PvP_VYN", "RT"}, "7086");
    client.addClient(kOwnId, lobby);
    client.playbackSystem = audioSystem;
    client.configPath = configFolder.path().toStdString() + "/";
    installTable();
    ts3plugin_init();
    registerCommandId(kCommandId);
    // Drops the host calls of startup, so a test's first takeCalls() starts after it. Audio calls
    // made during startup stay and come with the first takeAudioCalls(), unless activate() takes
    // them.
    client.clearCalls();
}

void PluginWorld::registerCommandId(const char* id) {
#if defined(VALDRA_API26)
    ts3plugin_registerPluginID(id);
#else
    ts3plugin_registerPluginCommandID(id);
#endif
}

void PluginWorld::installTable() {
#if defined(VALDRA_API26)
    ts3plugin_setFunctionPointers(client.functions26());
#else
    ts3plugin_setFunctionPointers(client.functions());
#endif
}

PluginWorld::~PluginWorld() {
    // Must come first: the counts below are meant to show what remains after the plugin has
    // released its own. The client and the configuration folder are members and so still exist
    // here.
    ts3plugin_shutdown();
    if (checkCleanShutdown) {
        EXPECT_EQ(client.liveAllocations(), 0u) << "client memory the plugin never released";
        EXPECT_EQ(sim::audio().liveSounds(audioSystem), 0) << "sounds the plugin never released";
        EXPECT_EQ(sim::audio().liveDsps(audioSystem), 0) << "effects the plugin never released";
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(client.faults().empty()) << client.faults().front();
        EXPECT_TRUE(sim::audio().faults().empty()) << sim::audio().faults().front();
    }
    // The audio record is shared between worlds; without the reset the next world, whose
    // audioCallsTaken starts at 0, would see this one's calls.
    sim::audio().reset();
}

Plugin* PluginWorld::plugin() const {
    return activePlugin();
}

void PluginWorld::addPeer(ClientId peer, ChannelId channel) {
    client.addClient(peer, channel != 0 ? channel : client.channelOf(kOwnId));
}

bool runEventLoopUntil(const std::function<bool()>& condition, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before any events run, so one that already holds returns at once.
    // The limit is checked between passes, so a slow handler can overrun it.
    while (!condition() && clock.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more, so a condition met in the last pass still counts. It must therefore bear
    // repeated calls.
    return condition();
}

void runEventLoopFor(int ms) {
    runEventLoopUntil([] { return false; }, ms);
}

void PluginWorld::writeClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    // Lets handlers queued by the new text run before the test goes on.
    QCoreApplication::processEvents();
}

void PluginWorld::record(const RecordFields& fields) {
    writeClipboard(QString::fromStdString(recordText(fields)));
}

void PluginWorld::activate(const RecordFields& fields) {
    record(fields);
    // A failed ASSERT leaves only this function, not the calling test, and the calls are then not
    // taken.
    ASSERT_NE(plugin(), nullptr);
    ASSERT_FALSE(plugin()->isIdle());
    takeCalls();
    takeAudioCalls();
    client.clearSent();
}

ClientId leadingId(const std::string& text) {
    const std::optional<readers::Command> command = readers::splitCommand(text);
    // A text without a leading id is treated like id 0, so both end up as 65535.
    const ClientId sender = command ? command->sender : 0;
    // An id that does not fit reads as 0 and names no client: such a text came from some
    // real client.
    return sender == 0 ? 65535 : sender;
}

QByteArray committedSound(const char* name) {
    QFile file(QString::fromUtf8(VALDRA_SOUNDS_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void PluginWorld::peerCommand(const std::string& text, ConnectionId connection) {
#if defined(VALDRA_API26)
    peerCommandFrom(leadingId(text), text, connection);
#else
    ts3plugin_onPluginCommandEvent(connection, "valdra_radio", text.c_str());
#endif
}

void PluginWorld::peerCommandFrom(ClientId invoker, const std::string& text, ConnectionId connection) {
#if defined(VALDRA_API26)
    ts3plugin_onPluginCommandEvent(connection, "valdra_radio", text.c_str(), invoker, "", "");
#else
    (void)invoker;
    // This interface's event has no sender argument; the plugin learns the sender from the text
    // alone.
    ts3plugin_onPluginCommandEvent(connection, "valdra_radio", text.c_str());
#endif
}

void PluginWorld::talk(ClientId who, bool talking, ConnectionId connection) {
    ts3plugin_onTalkStatusChangeEvent(connection, talking ? 1 : 0, 0, who);
}

void PluginWorld::voiceChannelCreated(ClientId who, FMOD::Channel* channel, ConnectionId connection) {
#if defined(VALDRA_API26)
    (void)who, (void)channel, (void)connection;  // this client hands out no voice channels
#else
    ts3plugin_onFMODChannelCreatedEvent(connection, who, channel);
#endif
}

void PluginWorld::connectStatus(int status, ConnectionId connection) {
    // Set before the event, so that a status query made while the plugin handles it already gets
    // the new value.
    client.setStatus(connection, status);
    ts3plugin_onConnectStatusChangeEvent(connection, status, 0);
}

void PluginWorld::fireIdleTimer() {
    if (plugin() != nullptr) {
        PluginDriver::endSession(*plugin());
    }
}

std::vector<std::string> PluginWorld::takeCalls() {
    std::vector<std::string> calls = client.calls();
    client.clearCalls();
    return calls;
}

std::vector<std::string> PluginWorld::sentTexts() const {
    std::vector<std::string> texts;
    for (const sim::SentCommand& command : client.sent()) {
        texts.push_back(command.text);
    }
    return texts;
}

std::vector<std::string> PluginWorld::logMessages() const {
    std::vector<std::string> messages;
    for (const sim::LogLine& line : client.log()) {
        messages.push_back(line.message);
    }
    return messages;
}

std::vector<std::string> PluginWorld::takeAudioCalls() {
    const std::vector<std::string>& calls = sim::audio().calls();
    // Starts at the mark: with 5 taken and 8 recorded, the last 3 are returned. The min keeps the
    // start within the record if it has become shorter than the mark.
    std::vector<std::string> taken(calls.begin() + static_cast<long>(std::min(audioCallsTaken, calls.size())),
                                   calls.end());
    audioCallsTaken = calls.size();
    return taken;
}

void PluginWorld::startTimeline() {
#if defined(VALDRA_API26)
    // The audio calls are those of interface 8's audio library: there is nothing to merge.
    timeline.client = &client;
    timeline.entries.clear();
#else
    timeline.client = &client;
    // Keeps the client's own pointers for the wrappers to forward to; with the tapped table here,
    // each wrapper would call itself.
    timeline.original = client.functions();
    timeline.audioSeen = sim::audio().calls().size();
    timeline.entries.clear();
    // Works on a copy, so a slot not tapped below still reaches the client but leaves no entry in
    // the timeline. Calling installTable() later ends the tapping.
    HostFunctions tapped = client.functions();
    tap<&HostFunctions::hostFree>(&tapped);
    tap<&HostFunctions::hostLog>(&tapped);
    tap<&HostFunctions::hostPlaybackSystem>(&tapped);
    tap<&HostFunctions::hostGetPreprocessorValue>(&tapped);
    tap<&HostFunctions::hostSetPreprocessorValue>(&tapped);
    tap<&HostFunctions::hostSet3DPosition>(&tapped);
    tap<&HostFunctions::hostMoveClient>(&tapped);
    tap<&HostFunctions::hostMuteClients>(&tapped);
    tap<&HostFunctions::hostUnmuteClients>(&tapped);
    tap<&HostFunctions::hostOwnClientId>(&tapped);
    tap<&HostFunctions::hostGetSelfInt>(&tapped);
    tap<&HostFunctions::hostSetSelfInt>(&tapped);
    tap<&HostFunctions::hostFlushSelf>(&tapped);
    tap<&HostFunctions::hostListClients>(&tapped);
    tap<&HostFunctions::hostChannelOfClient>(&tapped);
    tap<&HostFunctions::hostChannelIdByPath>(&tapped);
    tap<&HostFunctions::hostConnectionStatus>(&tapped);
    tap<&HostFunctions::hostCurrentConnection>(&tapped);
    tap<&HostFunctions::hostSendCommand>(&tapped);
    ts3plugin_setFunctionPointers(tapped);
#endif
}

std::vector<std::string> PluginWorld::takeTimeline() {
    // Collects the audio calls made after the last host call, which no wrapper has picked up.
    timeline.catchUpAudio();
    std::vector<std::string> taken;
    taken.swap(timeline.entries);
    return taken;
}

int PluginWorld::failureLines(const std::string& source, unsigned int code) const {
    const std::string head = source + ":";
    const std::string tail = " TS3 function return " + std::to_string(code);
    int count = 0;
    for (const std::string& message : logMessages()) {
        // The message must be longer than both ends together, leaving at least one character for
        // the line number. Tested first, this also keeps the unsigned subtraction below from
        // wrapping.
        if (message.size() <= head.size() + tail.size() || message.compare(0, head.size(), head) != 0 ||
            message.compare(message.size() - tail.size(), tail.size(), tail) != 0) {
            continue;
        }
        const std::string line = message.substr(head.size(), message.size() - head.size() - tail.size());
        // Only digits may stand between the ends: "plugin:120 TS3 function return 5" leaves "120"
        // and counts for source "plugin" and code 5, while "12a" would not.
        count += line.find_first_not_of("0123456789") == std::string::npos ? 1 : 0;
    }
    return count;
}
