// A host with a Qt application but no GUI application, hence no clipboard: the module loads,
// gets its controller and stays idle, whatever the client reports.

#include "loaded_plugin.h"
#include "player/client/sim_audio.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Keeps delivering events until the time is up. processEvents returns early when nothing is
// pending, so a single call would not wait; its 20 ms cap keeps a busy queue from overrunning the
// limit by much.
void runEventLoopFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

TEST(CoreApplicationHost, ModuleLoadsGetsItsControllerAndStaysIdle) {
    LoadedPlugin plugin("core-host");
    ASSERT_TRUE(plugin.library.loaded()) << plugin.library.error();
    sim::PluginLibrary& library = plugin.library;
    EXPECT_STREQ(library.name(), "Valdra radio TS plugin");

    plugin.start(4);
    EXPECT_EQ(plugin.takeCalls(), (Calls{"hostCurrentConnection()", "hostConnectionStatus(1)"}));

    plugin.client.addClient(5, plugin.lobby);
    FMOD::Channel* voice = sim::audio().createVoiceChannel(plugin.audioSystem);
    library.onTalkStatusChangeEvent(1, 1, 0, 1);
    library.onTalkStatusChangeEvent(1, 1, 0, 5);
    library.onTalkStatusChangeEvent(1, 0, 0, 5);
    library.onFMODChannelCreatedEvent(1, 5, voice);
    EXPECT_EQ(plugin.takeCalls(), Calls{});
    // Client 5 sits in the lobby with client 1. The module looks up its own id and both channels,
    // and no further host call may follow.
    library.onPluginCommandEvent(1, "valdra_radio", "5:KX::position{3;4;0;0}|KX::startTransmit{0,2000}");
    EXPECT_EQ(plugin.takeCalls(),
              (Calls{"hostOwnClientId(1)", "hostChannelOfClient(1, 5)", "hostChannelOfClient(1, 1)"}));
    // Gives timers and queued events 200 ms to run, so that late work would show up in the two
    // checks below.
    runEventLoopFor(200);
    EXPECT_EQ(plugin.takeCalls(), Calls{});
    EXPECT_TRUE(sim::audio().calls().empty()) << "no radio was built";

    // The controller existed: going, it asks for the connection status.
    library.onConnectStatusChangeEvent(2, 0, 0);
    EXPECT_EQ(plugin.takeCalls(), Calls{"hostConnectionStatus(1)"});
    // Status 4 makes a second controller, so shutdown has one to end; its teardown accounts for
    // the single status query expected next.
    library.onConnectStatusChangeEvent(1, 4, 0);
    library.shutdown();
    EXPECT_EQ(plugin.takeCalls(), Calls{"hostConnectionStatus(1)"});
    EXPECT_EQ(plugin.client.liveAllocations(), 0u);
    EXPECT_TRUE(plugin.client.faults().empty());
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before the tests run, since runEventLoopFor and the module's Qt code depend on an
    // application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
