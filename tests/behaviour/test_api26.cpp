// What only the interface-26 module does: its table, the client naming the sender of a
// command, the client's configuration folder, the beeps as files the client plays, and the
// voice callbacks on the audio thread.

#include "api26/plugin_exports.h"
#include "api26_host.h"
#include "first_record_calls.h"
#include "interface_facts.h"
#include "listener/self.h"
#include "plugin/plugin.h"
#include "plugin_world.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

const char kCommand5[] = "5:KX::position{3;4;0;0}";

QString soundsFolder(const PluginWorld& world) {
    return world.configFolder.path() + "/valdra_radio/sounds";
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of a file named by the bytes of its path, as the client would open it: no text
// codec of Qt's between the path and the file system.
QByteArray rawFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return file ? QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(file), {})) : QByteArray();
}

// Game data flowing with the long-range radio on 32; peer 5 in the channel, 2500 units away,
// announces a long-range transmission: heard at volume 0.75.
void hearPeer5(PluginWorld& world, int transmitState = 0) {
    world.record(RecordFields{0, 0, 0, 0, 45, 32, 1, transmitState});
    world.addPeer(5);
    world.addPeer(6);
    world.peerCommand("5:KX::position{2500;0;0;0}|KX::startTransmit{32,10000}");
    world.peerCommand("6:KX::position{3;0;0;0}");
}

// A buffer with guard samples on both sides, to see that nothing beyond the frames is touched.
struct GuardedBuffer {
    static constexpr short kGuard = 0x5a5a;
    static constexpr int kGuardSamples = 64;

    GuardedBuffer(int frames, int channels) : samples(static_cast<size_t>(frames) * channels + 2 * kGuardSamples) {
        for (size_t i = 0; i < samples.size(); ++i) {
            samples[i] = kGuard;
        }
        for (int i = 0; i < frames * channels; ++i) {
            data()[i] = static_cast<short>(8000.0 * std::cos(2 * M_PI * 1000.0 * (i / channels) / 48000.0));
        }
    }
    short* data() { return samples.data() + kGuardSamples; }
    bool guardsIntact(int frames, int channels) const {
        const size_t end = kGuardSamples + static_cast<size_t>(frames) * channels;
        for (size_t i = 0; i < samples.size(); ++i) {
            if ((i < static_cast<size_t>(kGuardSamples) || i >= end) && samples[i] != kGuard) {
                return false;
            }
        }
        return true;
    }
    std::vector<short> samples;
};

int samplesChanged(const GuardedBuffer& buffer, const GuardedBuffer& clean) {
    int changed = 0;
    for (size_t i = 0; i < buffer.samples.size(); ++i) {
        changed += buffer.samples[i] != clean.samples[i] ? 1 : 0;
    }
    return changed;
}

TEST(Api26Table, HasTheClientsLayout) {
    EXPECT_EQ(sizeof(api26::HostTable), 1840u);
    EXPECT_EQ(ts3plugin_apiVersion(), 26);
}

TEST(Api26Table, AHoleLeavesThePluginIdle) {
    PluginWorld world;
    const struct {
        const char* name;
        void (*clear)(api26::HostTable&);
    } holes[] = {
        {"playWaveFile", [](api26::HostTable& t) { t.playWaveFile = nullptr; }},
        {"getClientSelfVariableAsInt", [](api26::HostTable& t) { t.getClientSelfVariableAsInt = nullptr; }},
        {"channelset3DAttributes", [](api26::HostTable& t) { t.channelset3DAttributes = nullptr; }},
        {"sendPluginCommand", [](api26::HostTable& t) { t.sendPluginCommand = nullptr; }},
        {"getConfigPath", [](api26::HostTable& t) { t.getConfigPath = nullptr; }},
    };
    for (const auto& hole : holes) {
        SCOPED_TRACE(hole.name);
        api26::HostTable table = world.client.functions26();
        hole.clear(table);
        ts3plugin_setFunctionPointers(table);
        ts3plugin_init();
        EXPECT_EQ(world.plugin(), nullptr);
    }
    world.installTable();
    ts3plugin_init();
    EXPECT_NE(world.plugin(), nullptr);
}

// The client names the client a command came from: a text that speaks for another is forged.
TEST(Api26Sender, OnlyTheNamedSenderMaySpeakForItself) {
    PluginWorld world;
    world.client.setPreprocessor("vad", "false");
    world.activate();
    world.addPeer(5);
    world.addPeer(6);
    world.takeCalls();
    const struct {
        const char* what;
        ClientId invoker;
        const char* text;
        Calls calls;
    } cases[] = {
        {"its own",
         5,
         kCommand5,
         {"hostOwnClientId(1)", "hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (8.57143, 11.4286, 0))"}},
        {"speaking for another", 6, kCommand5, {}},
        {"speaking for the own client", 6, "1:KX::position{3;4;0;0}", {}},
        {"the own broadcast coming back", 1, "1:KX::position{3;4;0;0}", {"hostOwnClientId(1)"}},
        {"an id beyond 16 bits", 5, "65541:KX::position{3;4;0;0}", {}},
        {"no id", 5, "KX::position{3;4;0;0}", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.peerCommandFrom(c.invoker, c.text);
        EXPECT_EQ(world.takeCalls(), c.calls);
    }
    EXPECT_EQ(world.logMessages(), std::vector<std::string>{}) << "forged commands are dropped without a word";
}

TEST(Api26Beeps, TheSoundsAreWrittenIntoThePluginsFolder) {
    PluginWorld world;
    for (const char* name : {"rbt_short.wav", "rbt_long.wav", "beep_in_long.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fileBytes(soundsFolder(world) + "/" + name), committedSound(name));
    }
}

TEST(Api26Beeps, AFileThatDiffersIsWrittenAgainAndOneThatHoldsIsLeft) {
    PluginWorld world;
    const QString damaged = soundsFolder(world) + "/rbt_long.wav";
    const QString intact = soundsFolder(world) + "/rbt_short.wav";
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a wave file");
    }
    const QDateTime intactTime = QFileInfo(intact).lastModified();
    ts3plugin_shutdown();
    ts3plugin_init();
    EXPECT_EQ(fileBytes(damaged), committedSound("rbt_long.wav"));
    EXPECT_EQ(QFileInfo(intact).lastModified(), intactTime);
}

TEST(Api26Beeps, ARadioPlaysItsBeepFilesWhereTheOtherModulePlaysItsSounds) {
    PluginWorld world;
    hearPeer5(world);
    world.peerCommand("5:KX::position{2500;0;0;0}|KX::stopTransmit{}");
    const std::string folder = soundsFolder(world).toStdString();
    EXPECT_EQ(world.client.playedFiles(),
              (std::vector<std::string>{folder + "/beep_in_long.wav", folder + "/rbt_long.wav"}));

    // Keyed, the radio plays no beeps.
    world.record(RecordFields{0, 0, 0, 0, 45, 32, 1, 2});
    world.peerCommand("5:KX::position{2500;0;0;0}|KX::startTransmit{32,10000}");
    EXPECT_EQ(world.client.playedFiles().size(), 2u);
}

TEST(Api26Beeps, AFolderThatCannotBeWrittenLeavesTheRadiosWithoutBeeps) {
    PluginWorld world;
    ts3plugin_shutdown();
    world.client.configPath = "/proc/valdra-cannot-write-here/";
    world.client.clearLog();
    ts3plugin_init();
    PluginWorld::registerCommandId(PluginWorld::kCommandId);
    ASSERT_EQ(world.logMessages().size(), 1u);
    EXPECT_EQ(world.logMessages()[0],
              "Valdra radio: cannot write the beep sounds to /proc/valdra-cannot-write-here/valdra_radio/sounds; the "
              "radios work without beeps");
    EXPECT_EQ(world.client.log()[0].severity, 2);
    hearPeer5(world);
    EXPECT_TRUE(world.client.playedFiles().empty());
    EXPECT_TRUE(world.client.callsTo("hostPlayWaveFile").empty());
}

// A folder holding one of the sounds' names as a folder of its own cannot hold the beeps:
// the first and the middle file are tried, so that a later file written fine cannot make up
// for an earlier one that failed.
TEST(Api26Beeps, OneFileThatCannotBeWrittenLeavesTheRadiosWithoutBeeps) {
    for (const char* blocked : {"rbt_short.wav", "rbt_long.wav"}) {
        SCOPED_TRACE(blocked);
        PluginWorld world;
        ts3plugin_shutdown();
        const QString path = soundsFolder(world) + "/" + blocked;
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkdir(path));
        world.client.clearLog();
        ts3plugin_init();
        PluginWorld::registerCommandId(PluginWorld::kCommandId);
        EXPECT_EQ(world.logMessages(),
                  (std::vector<std::string>{"Valdra radio: cannot write the beep sounds to " +
                                            soundsFolder(world).toStdString() + "; the radios work without beeps"}));
        if (!world.client.log().empty()) {
            EXPECT_EQ(world.client.log()[0].severity, 2);
        }
        hearPeer5(world);
        world.peerCommand("5:KX::position{2500;0;0;0}|KX::stopTransmit{}");
        EXPECT_EQ(world.client.callsTo("hostPlayWaveFile"), Calls{});
    }
}

// A start that cannot write the beeps plays none, whether the module was shut down before or
// the client starts it again as it runs: the files of an earlier start are not played.
TEST(Api26Beeps, AStartThatCannotWriteForgetsTheFolderOfTheStartBefore) {
    for (bool shutDownFirst : {true, false}) {
        SCOPED_TRACE(shutDownFirst ? "shut down, then started" : "started again while running");
        PluginWorld world;
        const std::string earlier = soundsFolder(world).toStdString();
        if (shutDownFirst) {
            ts3plugin_shutdown();
        }
        world.client.configPath = "/proc/valdra-cannot-write-here/";
        world.client.clearLog();
        ts3plugin_init();
        PluginWorld::registerCommandId(PluginWorld::kCommandId);
        EXPECT_EQ(world.logMessages().size(), 1u);
        hearPeer5(world);
        world.peerCommand("5:KX::position{2500;0;0;0}|KX::stopTransmit{}");
        for (const std::string& file : world.client.playedFiles()) {
            EXPECT_NE(file.compare(0, earlier.size(), earlier), 0) << file << " is a file of the earlier start";
        }
        EXPECT_EQ(world.client.callsTo("hostPlayWaveFile"), Calls{});
    }
}

// The client hands its configuration folder as UTF-8: a user's name with letters beyond
// ASCII is common, and the folder must be the same one for the beeps and the settings.
TEST(Api26Config, AFolderNamedBeyondAsciiHoldsTheBeepsAndTheSettings) {
    PluginWorld world;
    world.client.setPreprocessor("vad", "false");
    world.client.addChannel({"Ops", "Squad"});
    const std::string folder =
        world.configFolder.path().toStdString() + "/J\xc3\xb6rg \xc3\x86sir \xe6\x97\xa5\xe6\x9c\xac";
    const QString settingsFolder = QString::fromUtf8(folder.c_str()) + "/valdra_radio";
    ASSERT_TRUE(QDir().mkpath(settingsFolder));
    {
        std::ofstream settings(folder + "/valdra_radio/settings.ini", std::ios::binary);
        settings << "channelPath=Ops/Squad\nchannelPassword=from-the-file\n";
    }
    ASSERT_TRUE(
        QFile::setPermissions(settingsFolder + "/settings.ini", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ts3plugin_shutdown();
    world.client.configPath = folder + "/";
    world.client.clearLog();
    ts3plugin_init();
    PluginWorld::registerCommandId(PluginWorld::kCommandId);
    EXPECT_EQ(world.logMessages(), std::vector<std::string>{});

    const std::string sounds = folder + "/valdra_radio/sounds/";
    for (const char* name : {"rbt_short.wav", "rbt_long.wav", "beep_in_long.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rawFileBytes(sounds + name), committedSound(name));
    }

    world.client.clearCalls();
    world.record(RecordFields{});
    EXPECT_EQ(world.client.callsTo("hostChannelIdByPath"), Calls{"hostChannelIdByPath(1, [Ops, Squad])"});
    EXPECT_EQ(world.client.callsTo("hostMoveClient"), Calls{"hostMoveClient(1, 1, 3, \"from-the-file\")"});

    hearPeer5(world);
    world.peerCommand("5:KX::position{2500;0;0;0}|KX::stopTransmit{}");
    EXPECT_EQ(world.client.playedFiles(),
              (std::vector<std::string>{sounds + "beep_in_long.wav", sounds + "rbt_long.wav"}));
}

// The voice of a peer the radio hears is made a radio voice; every other voice is left as it
// came, bit for bit, for every size the client may hand over.
TEST(Api26Voice, OnlyVoicesHeardOverARadioAreChangedAndNothingBeyondTheFrames) {
    PluginWorld world;
    hearPeer5(world);
    for (int channels : {1, 2, 8}) {
        for (int frames : {0, 1, 480, 4096}) {
            SCOPED_TRACE(std::to_string(frames) + " frames of " + std::to_string(channels) + " channels");
            for (ClientId speaker : {ClientId{5}, ClientId{6}, ClientId{9}}) {
                GuardedBuffer buffer(frames, channels);
                const GuardedBuffer clean(frames, channels);
                ts3plugin_onEditPlaybackVoiceDataEvent(1, speaker, buffer.data(), frames, channels);
                EXPECT_TRUE(buffer.guardsIntact(frames, channels));
                const bool changed = buffer.samples != clean.samples;
                EXPECT_EQ(changed, speaker == 5 && frames > 0) << "speaker " << speaker;
            }
            GuardedBuffer otherConnection(frames, channels);
            const GuardedBuffer clean(frames, channels);
            ts3plugin_onEditPlaybackVoiceDataEvent(2, 5, otherConnection.data(), frames, channels);
            EXPECT_EQ(otherConnection.samples, clean.samples) << "the audio of another connection";
        }
    }
}

TEST(Api26Voice, KeyingOrLosingThePeerEndsTheRadioVoice) {
    PluginWorld world;
    hearPeer5(world);
    const auto changed = [](ClientId speaker) {
        GuardedBuffer buffer(480, 1);
        const GuardedBuffer clean(480, 1);
        ts3plugin_onEditPlaybackVoiceDataEvent(1, speaker, buffer.data(), 480, 1);
        return buffer.samples != clean.samples;
    };
    ASSERT_TRUE(changed(5));
    world.record(RecordFields{0, 0, 0, 0, 45, 32, 1, 2});
    EXPECT_FALSE(changed(5)) << "keyed: the set hears nobody";
    world.record(RecordFields{0, 0, 0, 0, 45, 32, 1, 0});
    EXPECT_TRUE(changed(5));
    world.peerCommand("5:KX::position{2500;0;0;0}|KX::stopTransmit{}");
    EXPECT_FALSE(changed(5));
}

// The radios take their effects and hiss off the mixer as they go, but the client may call the
// voice callbacks at any time: a module shut down, or started before the client has a
// connection, has no connection of its own and leaves the audio alone, whatever the mixer
// still holds (set here on the module's mixer itself, since the radios leave nothing).
TEST(Api26Voice, WithoutAConnectionTheCallbacksLeaveEverySampleAsItCame) {
    PluginWorld world;
    hearPeer5(world);
    struct MixerAsConstructed {
        ~MixerAsConstructed() { api26::mixer().reset(); }
    } restore;
    const auto untouched = [](const char* when) {
        SCOPED_TRACE(when);
        for (ConnectionId connection : {ConnectionId{0}, ConnectionId{1}, ConnectionId{2}}) {
            SCOPED_TRACE("connection " + std::to_string(connection));
            GuardedBuffer voice(480, 2);
            GuardedBuffer mix(480, 2);
            const GuardedBuffer clean(480, 2);
            unsigned int fill = 0;
            ts3plugin_onEditPlaybackVoiceDataEvent(connection, 5, voice.data(), 480, 2);
            ts3plugin_onEditMixedPlaybackVoiceDataEvent(connection, mix.data(), 480, 2, nullptr, &fill);
            EXPECT_EQ(samplesChanged(voice, clean), 0) << "the voice";
            EXPECT_EQ(samplesChanged(mix, clean), 0) << "the mix";
            EXPECT_EQ(fill, 0u) << "the mix's fill mask";
        }
    };
    const auto stillInTheMixer = [] {
        api26::mixer().setVoiceEffect(1, 5, true);
        api26::mixer().setNoise(1, 0.5f);
    };
    const auto voiceChanged = [] {
        GuardedBuffer voice(480, 2);
        const GuardedBuffer clean(480, 2);
        ts3plugin_onEditPlaybackVoiceDataEvent(1, 5, voice.data(), 480, 2);
        return voice.samples != clean.samples;
    };
    ASSERT_TRUE(voiceChanged()) << "running, the radio gives peer 5 its voice";

    ts3plugin_shutdown();
    stillInTheMixer();
    untouched("shut down");

    world.client.currentConnection = 0;
    ts3plugin_init();
    PluginWorld::registerCommandId(PluginWorld::kCommandId);
    stillInTheMixer();
    untouched("started again without a connection");

    // The same mixer, once the client names the connection: the callbacks reach it again.
    ts3plugin_currentServerConnectionChanged(1);
    EXPECT_TRUE(voiceChanged()) << "connected";
}

// The mix gets the radio's hiss at the level the other module hands its audio library.
TEST(Api26Hiss, FollowsTheSignalAndStopsWhenKeyed) {
    PluginWorld world;
    hearPeer5(world);
    const auto hissRms = [] {
        const int frames = 48000;
        std::vector<short> mix(static_cast<size_t>(frames) * 2, 0);
        unsigned int fill = 0;
        ts3plugin_onEditMixedPlaybackVoiceDataEvent(1, mix.data(), frames, 2, nullptr, &fill);
        double sum = 0;
        for (short s : mix) {
            sum += double(s) * s;
        }
        return std::sqrt(sum / mix.size()) / 32767.0;
    };
    const double level = 0.75;
    const double expected = ((1 - 2 * level + level * level) / 2 + 0.025) / std::sqrt(3.0);
    EXPECT_NEAR(hissRms(), expected, expected * 0.05);
    world.record(RecordFields{0, 0, 0, 0, 45, 32, 1, 2});
    EXPECT_EQ(hissRms(), 0.0) << "keyed";
}

// The callbacks come from the client's audio thread while records and commands arrive.
TEST(Api26Voice, CallbacksFromTheAudioThreadWhileEventsArrive) {
    PluginWorld world;
    hearPeer5(world);
    std::atomic<bool> stop{false};
    std::thread audio([&stop] {
        std::vector<short> voice(480 * 2), mix(480 * 2);
        unsigned int fill = 0;
        while (!stop) {
            ts3plugin_onEditPlaybackVoiceDataEvent(1, 5, voice.data(), 480, 2);
            ts3plugin_onEditMixedPlaybackVoiceDataEvent(1, mix.data(), 480, 2, nullptr, &fill);
        }
    });
    for (int i = 0; i < 200; ++i) {
        world.record(RecordFields{float(i), 0, 0, 0, 45, 32, 1, i % 3 == 0 ? 2 : 0});
        world.peerCommand(i % 2 ? "5:KX::position{2500;0;0;0}|KX::startTransmit{32,10000}"
                                : "5:KX::position{2500;0;0;0}|KX::stopTransmit{}");
    }
    stop = true;
    audio.join();
    // The last record left the radio unkeyed and the last command started a transmission.
    GuardedBuffer buffer(480, 1);
    const GuardedBuffer clean(480, 1);
    ts3plugin_onEditPlaybackVoiceDataEvent(1, 5, buffer.data(), 480, 1);
    EXPECT_NE(buffer.samples, clean.samples);
}

}  // namespace
