// Each radio set in its own ear at its own volume, as the player set them in the settings file
// or the environment: read when a game starts, told in the client's log, a bad value warned of
// and left at its default; the voices heard over a set placed at its ear, its beeps and hiss
// at its volume (and, on interface 26, in its ear).

#include "interface_facts.h"
#include "plugin/plugin.h"
#include "plugin/plugin_driver.h"
#include "plugin/plugin_instance.h"
#include "plugin_exports.h"
#include "plugin_world.h"
#include "settings_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

const int kShort = 45;
const int kLong = 32;

// The module started again, so that it looks for the settings as a client starting would.
PluginWorld& restarted(PluginWorld& world) {
    world.client.setPreprocessor("vad", "false");
    ts3plugin_init();
    world.client.clearCalls();
    world.client.clearLog();
    return world;
}

// A game on both sets, and peer 5 heard over the long-range one.
void hearOnLong(PluginWorld& world, int transmitState = 0) {
    world.record(RecordFields{0, 0, 0, 0, kShort, kLong, 1, transmitState});
    world.addPeer(5);
    world.peerCommand("5:KX::position{2500;0;0;0}|KX::startTransmit{" + std::to_string(kLong) + ",10000}");
}

std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

// Where the client was last told to place peer 5's voice.
std::string lastPlaceOf5(const PluginWorld& world) {
    const Calls placed = callsWith(world.client.calls(), {"hostSet3DPosition(1, 5,"});
    return placed.empty() ? std::string("never placed") : placed.back();
}

// The information line of the settings read is the one line of its kind, and names the file.
void expectReadLine(const PluginWorld& world, const SettingsFile& file, const std::string& rest) {
    EXPECT_EQ(linesWith(world.logMessages(), "radios as set"),
              Calls{"Valdra radio: radios as set in " + file.path().toStdString() + rest});
}

TEST(RadioOutput, TheSettingsSayWhereEachSetPlaysAndTheLogSaysWhatWasRead) {
    PluginWorld world;
    const SettingsFile file(settingsFolder(world), "shortRadioEar=right\nlongRadioEar=Left\nlongRadioVolume=50%\n");
    restarted(world);
    hearOnLong(world);
    expectReadLine(world, file, ": short-range set in the right ear at 100 %, long-range set in the left ear at 50 %");
    for (const sim::LogLine& line : world.client.log()) {
        EXPECT_EQ(line.severity, 4) << line.message;
    }
    EXPECT_EQ(lastPlaceOf5(world), "hostSet3DPosition(1, 5, (-0.01, 0, 0))") << "heard over the long-range set: left";
}

// Nothing set: no line in the log, and the voice in the middle, as always.
TEST(RadioOutput, NothingSetIsTodaysSound) {
    PluginWorld world;
    restarted(world);
    hearOnLong(world);
    EXPECT_EQ(linesWith(world.logMessages(), "radio"), Calls{});
    world.peerCommand("5:KX::position{2500;0;0;0}");
    EXPECT_EQ(lastPlaceOf5(world), "hostSet3DPosition(1, 5, (0, 0, 0))");
}

TEST(RadioOutput, ABadValueIsWarnedOfAndKeepsItsDefaultWhileTheOthersApply) {
    const struct {
        const char* what;
        const char* file;
        const char* variable;
        const char* value;
        std::string warning;
        std::string read;
    } cases[] = {
        {"a misspelt ear", "shortRadioEar=lft\nlongRadioEar=right\n", nullptr, nullptr,
         "shortRadioEar=\"lft\" is not left, right or both; it keeps its default",
         "short-range set in both ears at 100 %, long-range set in the right ear at 100 %"},
        {"a word for a volume", "longRadioVolume=loud\nshortRadioVolume=80\n", nullptr, nullptr,
         "longRadioVolume=\"loud\" is not a volume from 0 to 200 %; it keeps its default",
         "short-range set in both ears at 80 %, long-range set in both ears at 100 %"},
        {"a volume too high", "longRadioVolume=500\nlongRadioEar=left\n", nullptr, nullptr,
         "longRadioVolume=\"500\" is not a volume from 0 to 200 %; it keeps its default",
         "short-range set in both ears at 100 %, long-range set in the left ear at 100 %"},
        {"a negative volume", "shortRadioVolume=-5\n", nullptr, nullptr,
         "shortRadioVolume=\"-5\" is not a volume from 0 to 200 %; it keeps its default",
         "short-range set in both ears at 100 %, long-range set in both ears at 100 %"},
        {"a bad variable over a good file", "shortRadioVolume=70\n", "VALDRA_SHORT_RADIO_VOLUME", "much",
         "VALDRA_SHORT_RADIO_VOLUME=\"much\" is not a volume from 0 to 200 %; it keeps its default",
         "short-range set in both ears at 100 %, long-range set in both ears at 100 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedEnv variable(c.variable != nullptr ? c.variable : "VALDRA_UNUSED", c.value);
        PluginWorld world;
        const SettingsFile file(settingsFolder(world), c.file);
        restarted(world);
        world.record(RecordFields{0, 0, 0, 0, kShort, kLong, 1, 0});
        EXPECT_EQ(linesWith(world.logMessages(), "is not"), Calls{"Valdra radio: " + c.warning});
        const Calls read = linesWith(world.logMessages(), "radios as set");
        ASSERT_EQ(read.size(), 1u);
        EXPECT_NE(read[0].find(c.read), std::string::npos) << read[0];
        for (const sim::LogLine& line : world.client.log()) {
            if (line.message.find("is not") != std::string::npos) {
                EXPECT_EQ(line.severity, 2);
            }
        }
    }
}

// A volume as the player writes it, "80 %" as the log line prints it among them; the read
// line says what was taken, the warning what was not.
TEST(RadioOutput, AVolumeIsReadAsTheLogLineWritesIt) {
    const struct {
        const char* text;
        int volume;  // -1: refused
    } cases[] = {
        {"80 %", 80},  {"80%", 80},        {"80", 80},    {"0 %", 0},   {"200 %", 200}, {"7\t%", 7},
        {"80  %", 80}, {"80 %%", -1},      {"% 80", -1},  {"8 0", -1},  {"80 % %", -1}, {"%", -1},
        {"201 %", -1}, {"80 percent", -1}, {"080 %", 80}, {"-0 %", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("longRadioVolume=") + c.text);
        PluginWorld world;
        const SettingsFile file(settingsFolder(world), QByteArray("longRadioVolume=") + c.text + "\n");
        restarted(world);
        world.record(RecordFields{0, 0, 0, 0, kShort, kLong, 1, 0});
        const int shown = c.volume < 0 ? 100 : c.volume;
        expectReadLine(
            world, file,
            ": short-range set in both ears at 100 %, long-range set in both ears at " + std::to_string(shown) + " %");
        const Calls warnings = linesWith(world.logMessages(), "is not");
        if (c.volume < 0) {
            EXPECT_EQ(warnings, Calls{std::string("Valdra radio: longRadioVolume=\"") + c.text +
                                      "\" is not a volume from 0 to 200 %; it keeps its default"});
        } else {
            EXPECT_EQ(warnings, Calls{});
        }
    }
    // The environment's value is read alike.
    const ScopedEnv variable("VALDRA_SHORT_RADIO_VOLUME", "65 %");
    PluginWorld world;
    restarted(world);
    world.record(RecordFields{0, 0, 0, 0, kShort, kLong, 1, 0});
    EXPECT_EQ(linesWith(world.logMessages(), "radios as set"),
              Calls{"Valdra radio: radios as set in the environment: short-range set in both ears at 65 %, "
                    "long-range set in both ears at 100 %"});
}

TEST(RadioOutput, TheEnvironmentOverridesTheFile) {
    const ScopedEnv ear("VALDRA_LONG_RADIO_EAR", "right");
    const ScopedEnv volume("VALDRA_LONG_RADIO_VOLUME", "150");
    PluginWorld world;
    const SettingsFile file(settingsFolder(world), "longRadioEar=left\nlongRadioVolume=20\n");
    restarted(world);
    hearOnLong(world);
    expectReadLine(
        world, file,
        " and the environment: short-range set in both ears at 100 %, long-range set in the right ear at 150 %");
    EXPECT_EQ(lastPlaceOf5(world), "hostSet3DPosition(1, 5, (0.01, 0, 0))");
}

// A player changes the file between two games: the next game plays as it now says, with no
// restart of the client.
TEST(RadioOutput, TheSettingsAreReadAgainWhenTheNextGameStarts) {
    PluginWorld world;
    SettingsFile file(settingsFolder(world), "longRadioEar=left\n");
    restarted(world);
    hearOnLong(world);
    EXPECT_EQ(lastPlaceOf5(world), "hostSet3DPosition(1, 5, (-0.01, 0, 0))");

    PluginDriver::endSession(*activePlugin());
    file.rewrite("longRadioEar=right\n");
    world.client.clearCalls();
    world.client.clearLog();
    hearOnLong(world);
    EXPECT_EQ(lastPlaceOf5(world), "hostSet3DPosition(1, 5, (0.01, 0, 0))");
    EXPECT_EQ(linesWith(world.logMessages(), "radios as set").size(), 1u);
}

// The voice goes to the set's ear when the set starts hearing it, and back into the game's 3D
// when it stops, or while the listener keys that set.
TEST(RadioOutput, AVoiceLeavesTheEarWhenTheSetNoLongerHearsIt) {
    PluginWorld world;
    const SettingsFile file(settingsFolder(world), "longRadioEar=left\n");
    restarted(world);
    world.record(RecordFields{0, 0, 0, 0, kShort, kLong, 1, 0});
    world.addPeer(5);
    world.peerCommand("5:KX::position{3;4;0;0}");
    world.client.clearCalls();
    world.peerCommand("5:KX::position{3;4;0;0}|KX::startTransmit{" + std::to_string(kLong) + ",10000}");
    EXPECT_EQ(lastPlaceOf5(world), "hostSet3DPosition(1, 5, (-0.01, 0, 0))");

    world.client.clearCalls();
    world.record(RecordFields{0, 0, 0, 0, kShort, kLong, 1, 2});  // the listener keys the long-range set
    EXPECT_EQ(lastPlaceOf5(world), "hostSet3DPosition(1, 5, (8.57143, 11.4286, 0))") << "back in the game's 3D";

    world.record(RecordFields{0, 0, 0, 0, kShort, kLong, 1, 0});
    world.client.clearCalls();
    world.peerCommand("5:KX::position{3;4;0;0}|KX::stopTransmit{}");
    EXPECT_EQ(lastPlaceOf5(world), "hostSet3DPosition(1, 5, (8.57143, 11.4286, 0))") << "where the game puts it";
}

}  // namespace

namespace {

// Peer 5 at 2500 of the long-range set's 10000 gives the set this hiss level (the radio's own
// rule: weaker signal, more noise).
const double kHissAt2500 = (1 - 2 * 0.75 + 0.75 * 0.75) / 2 + 0.025;

TEST(RadioOutput, TheBeepsAndTheHissPlayAtTheSetsVolume) {
    PluginWorld world;
    const SettingsFile file(settingsFolder(world), "longRadioEar=left\nlongRadioVolume=50\n");
    restarted(world);
    world.takeAudioCalls();
    hearOnLong(world);
#if defined(VALDRA_API26)
    const std::string folder = world.configFolder.path().toStdString() + "/valdra_radio/sounds";
    ASSERT_EQ(world.client.playedFiles(), Calls{folder + "/beep_in_long_left_50.wav"});
    QFile beep(QString::fromStdString(world.client.playedFiles()[0]));
    ASSERT_TRUE(beep.open(QIODevice::ReadOnly));
    const QByteArray bytes = beep.readAll();
    ASSERT_GT(bytes.size(), 44);
    EXPECT_EQ(static_cast<unsigned char>(bytes[22]), 2u) << "a stereo file";
    double left = 0;
    double right = 0;
    for (int at = 44; at + 4 <= bytes.size(); at += 4) {
        left += std::abs(static_cast<short>((static_cast<unsigned char>(bytes[at + 1]) << 8) |
                                            static_cast<unsigned char>(bytes[at])));
        right += std::abs(static_cast<short>((static_cast<unsigned char>(bytes[at + 3]) << 8) |
                                             static_cast<unsigned char>(bytes[at + 2])));
    }
    EXPECT_GT(left, 0.0);
    EXPECT_EQ(right, 0.0);

    const int frames = 48000;
    std::vector<short> mix(static_cast<size_t>(frames) * 2, 0);
    const unsigned int speakers[] = {0x1, 0x2};  // front left, front right
    unsigned int fill = 0;
    ts3plugin_onEditMixedPlaybackVoiceDataEvent(1, mix.data(), frames, 2, speakers, &fill);
    double leftSquares = 0;
    double rightSquares = 0;
    for (int i = 0; i < frames; ++i) {
        leftSquares += double(mix[2 * i]) * mix[2 * i];
        rightSquares += double(mix[2 * i + 1]) * mix[2 * i + 1];
    }
    const double expected = 0.5 * kHissAt2500 / std::sqrt(3.0);
    EXPECT_NEAR(std::sqrt(leftSquares / frames) / 32767.0, expected, expected * 0.05) << "half the hiss, on the left";
    EXPECT_EQ(rightSquares, 0.0) << "none on the right";
#else
    const Calls volumes = callsWith(world.takeAudioCalls(), {".setVolume("});
    char beepVolume[32];
    std::snprintf(beepVolume, sizeof beepVolume, ".setVolume(%g)", 0.7f * 0.5f);
    char hissVolume[32];
    std::snprintf(hissVolume, sizeof hissVolume, ".setVolume(%g)", static_cast<float>(kHissAt2500) * 0.5f);
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_NE(volumes[0].find(beepVolume), std::string::npos) << volumes[0];
    EXPECT_NE(volumes[1].find(hissVolume), std::string::npos) << volumes[1];
#endif
}

}  // namespace

namespace {

// A squad leader on two nets: one caller on each set at once, one in each ear.
TEST(RadioOutput, TwoCallersOnTwoSetsAreOneInEachEar) {
    PluginWorld world;
    const SettingsFile file(settingsFolder(world), "shortRadioEar=right\nlongRadioEar=left\n");
    restarted(world);
    world.record(RecordFields{0, 0, 0, 0, kShort, kLong, 1, 0});
    world.addPeer(5);
    world.addPeer(6);
    world.peerCommand("5:KX::position{2500;0;0;0}|KX::startTransmit{" + std::to_string(kLong) + ",10000}");
    world.peerCommand("6:KX::position{500;0;0;0}|KX::startTransmit{" + std::to_string(kShort) + ",2000}");
    world.client.clearCalls();
    world.record(RecordFields{0, 0, 0, 0, kShort, kLong, 1, 0});
    EXPECT_EQ(callsWith(world.client.calls(), {"hostSet3DPosition("}),
              (Calls{"hostSet3DPosition(1, 5, (-0.01, 0, 0))", "hostSet3DPosition(1, 6, (0.01, 0, 0))"}))
        << "each record keeps them there";
    EXPECT_EQ(hissingRadios(world), 2);
}

}  // namespace

namespace {

// A set at 0 % plays nothing of the voices it carries. Interface 26's mixer plays them at the
// set's volume, so its mute requests are those of any other volume; interface 8 cannot scale a
// voice, so the set mutes them, and unmutes them as soon as it carries them no longer (the peer
// stops, the listener keys the set or retunes it) or its volume rises.
TEST(RadioOutput, ASetAtZeroPlaysNothingOfTheVoicesItCarries) {
    PluginWorld world;
    const SettingsFile file(settingsFolder(world), "shortRadioVolume=0\n");
    restarted(world);
    world.record(RecordFields{0, 0, 0, 0, kShort, kLong, 1, 0});
    world.addPeer(5);
    world.addPeer(6);
    Radio& set = const_cast<Radio&>(world.plugin()->localPlayer()->shortRange());
    RadioOutput half;
    half.volumePercent = 50;
    RadioOutput silent;
    silent.volumePercent = 0;
    const std::string shortStart = "|KX::startTransmit{" + std::to_string(kShort) + ",2000}";
    const std::string shortReport = "|KX::freq{" + std::to_string(kShort) + ",2000}";
    // Both peers stand beyond earshot: heard over no set, the listener mutes them itself.
    const struct {
        const char* what;
        std::function<void()> act;
        Calls interface8;
        Calls interface26;
    } steps[] = {
        {"5 calls on the set",
         [&] { world.peerCommand("5:KX::position{500;0;0;0}" + shortStart); },
         {"hostMuteClients(1, [5])", "hostMuteClients(1, [5])"},
         {"hostMuteClients(1, [5])", "hostUnmuteClients(1, [5])"}},
        {"6 reports on it",
         [&] { world.peerCommand("6:KX::position{1000;0;0;0}" + shortReport); },
         {"hostMuteClients(1, [6])", "hostMuteClients(1, [5, 6])"},
         {"hostMuteClients(1, [6])", "hostUnmuteClients(1, [5, 6])"}},
        {"5 stops",
         [&] { world.peerCommand("5:KX::position{500;0;0;0}|KX::stopTransmit{}"); },
         {"hostUnmuteClients(1, [5])", "hostMuteClients(1, [6])"},
         {"hostUnmuteClients(1, [6])"}},
        {"the listener keys the set",
         [&] {
             world.record(RecordFields{0, 0, 0, 0, kShort, kLong, 1, 1});
         },
         {"hostUnmuteClients(1, [6])"},
         {}},
        {"and releases it",
         [&] {
             world.record(RecordFields{0, 0, 0, 0, kShort, kLong, 1, 0});
         },
         {"hostMuteClients(1, [6])"},
         {"hostUnmuteClients(1, [6])"}},
        {"the volume rises", [&] { set.setOutput(half); }, {"hostUnmuteClients(1, [6])"}, {}},
        {"and falls to 0 again", [&] { set.setOutput(silent); }, {"hostMuteClients(1, [6])"}, {}},
        {"the listener retunes the set",
         [&] {
             world.record(RecordFields{0, 0, 0, 0, kShort + 1, kLong, 1, 0});
         },
         {"hostUnmuteClients(1, [6])"},
         {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        world.client.clearCalls();
        step.act();
        EXPECT_EQ(callsWith(world.client.calls(), {"hostMuteClients(", "hostUnmuteClients("}),
                  kApi26 ? step.interface26 : step.interface8);
    }
}

// The long-range set at 0 % leaves the short-range one's voices as they are.
TEST(RadioOutput, OnlyTheSetAtZeroMutesItsVoices) {
    PluginWorld world;
    const SettingsFile file(settingsFolder(world), "longRadioVolume=0\n");
    restarted(world);
    world.record(RecordFields{0, 0, 0, 0, kShort, kLong, 1, 0});
    world.addPeer(5);
    world.addPeer(6);
    world.peerCommand("6:KX::position{500;0;0;0}|KX::startTransmit{" + std::to_string(kShort) + ",2000}");
    world.client.clearCalls();
    world.peerCommand("5:KX::position{2500;0;0;0}|KX::startTransmit{" + std::to_string(kLong) + ",10000}");
    EXPECT_EQ(callsWith(world.client.calls(), {"hostMuteClients(", "hostUnmuteClients("}),
              kApi26 ? (Calls{"hostMuteClients(1, [5])", "hostUnmuteClients(1, [5])"})
                     : (Calls{"hostMuteClients(1, [5])", "hostMuteClients(1, [5])"}));
    EXPECT_TRUE(world.client.muted(5) != kApi26);
    EXPECT_FALSE(world.client.muted(6)) << "heard over the short-range set at 100 %";
}

}  // namespace
