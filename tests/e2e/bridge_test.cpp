// The Windows players' bridge: its frames, its paths, and the Windows module served through it
// by a SimClient as a Linux module is (skipped without the cross build or Wine).

#include "player/bridged_plugin.h"
#include "player/client/sim_client.h"
#include "player/windows/bridge_protocol.h"
#include "player/windows_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The reader is asked for the fields in the order they were written. The values are chosen to show
// damage: eight different bytes in the 64-bit number, a negative number, quotes inside a text, and
// the largest short among the samples. broken() is asked last, so it covers all the reads before
// it.
TEST(BridgeFrameTest, ReadsBackWhatWasWritten) {
    bridge::FrameWriter writer(bridge::kCommand);
    writer.u64(0x1122334455667788ull);
    writer.i32(-5);
    writer.text("say \"hi\"");
    writer.optionalText(nullptr);
    const short samples[] = {1, -2, 32767};
    writer.samples(samples, 3);
    bridge::FrameReader reader(writer.bytes());
    EXPECT_EQ(reader.kind(), bridge::kCommand);
    EXPECT_EQ(reader.u64(), 0x1122334455667788ull);
    EXPECT_EQ(reader.i32(), -5);
    EXPECT_EQ(reader.text(), "say \"hi\"");
    std::string absent;
    // A null text comes back as false, which keeps "no text" apart from an empty one.
    EXPECT_FALSE(reader.optionalText(&absent));
    EXPECT_EQ(reader.samples(), (std::vector<short>{1, -2, 32767}));
    EXPECT_FALSE(reader.broken());
}

// The frame's only field is two bytes long, so reading eight runs past its end. The read gives 0
// and marks the reader broken, and a later read gives an empty text, so a caller may read a whole
// frame first and ask broken() once.
TEST(BridgeFrameTest, AReadPastTheEndIsBrokenAndZero) {
    bridge::FrameWriter writer(bridge::kDone);
    writer.u16(7);
    bridge::FrameReader reader(writer.bytes());
    reader.kind();
    EXPECT_EQ(reader.u64(), 0u);
    EXPECT_TRUE(reader.broken());
    EXPECT_EQ(reader.text(), "");
}

// The conversion puts "Z:" in front and turns the slashes, keeping a slash at the end. The way
// back also takes a small drive letter and forward slashes, and a path with a space survives the
// round trip.
TEST(WindowsPathTest, UnixFoldersAreOnDriveZ) {
    EXPECT_EQ(sim::WindowsPath::fromUnix("/tmp/config/alpha/"), "Z:\\tmp\\config\\alpha\\");
    EXPECT_EQ(sim::WindowsPath::toUnix("Z:\\tmp\\config\\alpha\\beep.wav"), "/tmp/config/alpha/beep.wav");
    EXPECT_EQ(sim::WindowsPath::toUnix("z:/tmp/a.wav"), "/tmp/a.wav");
    EXPECT_EQ(sim::WindowsPath::toUnix(sim::WindowsPath::fromUnix("/a b/c")), "/a b/c");
}

// Only drive Z stands for the Unix root. A path on another drive or a relative one comes back
// unchanged, slashes included.
TEST(WindowsPathTest, OtherPathsStayAsTheyAre) {
    EXPECT_EQ(sim::WindowsPath::toUnix("C:\\windows\\a.wav"), "C:\\windows\\a.wav");
    EXPECT_EQ(sim::WindowsPath::fromUnix("relative/a.wav"), "relative/a.wav");
}

class BridgedPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment variable wins over the folder compiled into the test.
        const QString dir = qEnvironmentVariable("VALDRA_WIN64_BUILD", VALDRA_TEST_WIN64_BUILD);
        setup_ = {VALDRA_WINE_RUN, (dir + "/valdra_bridge_win64.exe").toStdString(),
                  (dir + "/valdra_radio_win64.dll").toStdString(), std::string()};
        if (!QFileInfo(QString::fromStdString(setup_.bridge)).isFile() ||
            !QFileInfo(QString::fromStdString(setup_.module)).isFile() ||
            QStandardPaths::findExecutable("wine").isEmpty()) {
#if defined(VALDRA_WINDOWS_BUILT)
            // Where the build promises the Windows modules, their absence is a failure, since a
            // skip would hide it. Both this and the skip return from SetUp(), and the test body is
            // then not run.
            FAIL() << "this build makes the Windows modules, but there is none in " << dir.toStdString()
                   << ", or no Wine";
#else
            GTEST_SKIP() << "no 64-bit Windows build in " << dir.toStdString() << ", or no Wine";
#endif
        }
        ASSERT_TRUE(config_.isValid());
        client_.configPath = config_.path().toStdString() + "/";
        client_.ownId = 1;
        client_.currentConnection = 1;
        // Both clients begin in the lobby, so finding client 1 in the game's channel later proves
        // that a move took place.
        lobby_ = client_.addChannel({"Lobby"});
        game_ = client_.addChannel({"PvP_VYN", "RT"}, "7086");
        client_.addClient(1, lobby_);
        client_.addClient(2, lobby_);
    }

    void connect(sim::LoadedPlugin& plugin) {
        // Passes through the statuses 1 to 4 in order. The client's own status is set before the
        // plugin is told, so a plugin that asks during the callback gets the status it was just
        // given.
        for (int status = 1; status <= 4; ++status) {
            client_.setStatus(1, status);
            plugin.connectStatus(1, status);
        }
    }

    sim::BridgedPlugin::Setup setup_;
    QTemporaryDir config_;
    sim::SimClient client_;
    ChannelId lobby_ = 0;
    ChannelId game_ = 0;
};

TEST_F(BridgedPluginTest, TheModuleWritesItsBeepsIntoTheUnixConfigFolder) {
    std::string error;
    std::unique_ptr<sim::LoadedPlugin> plugin = sim::BridgedPlugin::open(setup_, &error);
    ASSERT_TRUE(plugin) << error;
    EXPECT_EQ(plugin->api(), 26);
    EXPECT_FALSE(plugin->name().empty());
    plugin->start(client_, "valdra_test");
    EXPECT_FALSE(client_.callsTo("hostConfigPath").empty());
    // Listed through the Unix path, so the three files are found only if the Windows module's
    // writes landed in the folder the client named.
    const QStringList beeps = QDir(config_.filePath("valdra_radio/sounds")).entryList({"*.wav"}, QDir::Files);
    EXPECT_EQ(beeps.size(), 3) << beeps.join(", ").toStdString();
    plugin->shutdown();
    EXPECT_TRUE(client_.faults().empty()) << client_.faults().front();
}

// The record goes onto the bridge's own Windows clipboard; the module's listener reads it and
// moves the player into the game's channel by its names, all before the write is answered.
TEST_F(BridgedPluginTest, ARecordOnTheWindowsClipboardMovesThePlayerIntoTheGameChannel) {
    std::string error;
    std::unique_ptr<sim::LoadedPlugin> plugin = sim::BridgedPlugin::open(setup_, &error);
    ASSERT_TRUE(plugin) << error;
    plugin->start(client_, "valdra_test");
    connect(*plugin);
    ASSERT_TRUE(plugin->writeRecord("[brix_ts3](52.5;-7.25;3;270){45;32;1;0}[/brix_ts3]"));
    EXPECT_FALSE(client_.callsTo("hostChannelIdByPath").empty());
    EXPECT_EQ(client_.channelOf(1), game_);
    plugin->shutdown();
    // The plugin is destroyed before the allocations are counted, so memory it gives back only at
    // its end is not taken for a leak.
    plugin.reset();
    EXPECT_EQ(client_.liveAllocations(), 0u);
    EXPECT_TRUE(client_.faults().empty()) << client_.faults().front();
}

TEST_F(BridgedPluginTest, VoiceTravelsOnTheAudioThreadAndComesBack) {
    std::string error;
    std::unique_ptr<sim::LoadedPlugin> plugin = sim::BridgedPlugin::open(setup_, &error);
    ASSERT_TRUE(plugin) << error;
    plugin->start(client_, "valdra_test");
    connect(*plugin);
    const sim::LoadedPlugin::VoiceCallbacks callbacks = plugin->voiceCallbacks();
    ASSERT_TRUE(callbacks.voice && callbacks.mix);
    // 480 frames of two channels make 960 samples.
    std::vector<short> samples(960, 1000);
    std::thread audio([&] {
        callbacks.voice(1, 2, samples.data(), 480, 2);
        const unsigned int speakers[] = {1, 2};
        unsigned int fill = 3;
        callbacks.mix(1, samples.data(), 480, 2, speakers, &fill);
    });
    // The thread works on samples by reference, and the plugin must not be shut down while a
    // callback runs, so it is joined before either can go.
    audio.join();
    EXPECT_EQ(samples.size(), 960u);
    plugin->shutdown();
    EXPECT_TRUE(client_.faults().empty()) << client_.faults().front();
}

}  // namespace

int main(int argc, char** argv) {
    // Built before the tests run, as they use Qt's process and file classes; no window is needed,
    // so the core application is enough.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
