/*
 * Loads the probe plugins from their library files and checks what the loader resolves, both ways:
 * the plugin's entry points for the host, and the host table and audio simulation for the plugin.
 * Further tests cover separate copies of one library and the errors for incomplete or absent
 * files.
 */
#include "player/client/plugin_library.h"
#include "player/client/sim_audio.h"
#include "player/client/sim_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Calls = std::vector<std::string>;

TEST(PluginLibrary, ResolvesEveryEntryPointAndTheHostsDefinitions) {
    sim::audio().reset();
    sim::SimClient client;
    client.playbackSystem = sim::audio().createSystem();
    sim::PluginLibrary library(PROBE_PLUGIN);
    ASSERT_TRUE(library.loaded()) << library.error();
    EXPECT_EQ(library.apiVersion(), 8);
    EXPECT_STREQ(library.author(), "probe");
    library.setFunctionPointers(client.functions());
    EXPECT_EQ(library.init(), 0);
    library.shutdown();
    EXPECT_EQ(client.calls(), Calls{"hostPlaybackSystem(1)"});
    // The probe creates its oscillator in init and releases it in shutdown, so these two calls in
    // the host's own log show that the library uses this program's audio simulation.
    EXPECT_EQ(sim::audio().calls(), (Calls{"System#1.createDSPByType(2) -> DSP#1", "DSP#1.release()"}));
    EXPECT_EQ(sim::audio().liveDsps(), 0);
    sim::audio().reset();
}

TEST(PluginLibrary, ACopyHasItsOwnGlobals) {
    const std::string first = sim::copyLibrary(PROBE_PLUGIN, "first");
    const std::string second = sim::copyLibrary(PROBE_PLUGIN, "second/odd tag");
    ASSERT_NE(first, "");
    ASSERT_NE(second, "");
    EXPECT_NE(first, second);
    sim::PluginLibrary a(first);
    sim::PluginLibrary b(second);
    ASSERT_TRUE(a.loaded()) << a.error();
    ASSERT_TRUE(b.loaded()) << b.error();
    a.registerPluginCommandID("id-a");
    b.registerPluginCommandID("id-b");
    // The probe answers its command id, a global, as its name; with shared globals both copies
    // would say "id-b".
    EXPECT_STREQ(a.name(), "id-a");
    EXPECT_STREQ(b.name(), "id-b");
}

TEST(PluginLibrary, NamesWhatIsMissing) {
    sim::PluginLibrary incomplete(PROBE_INCOMPLETE_PLUGIN);
    EXPECT_FALSE(incomplete.loaded());
    EXPECT_EQ(incomplete.error(), "missing entry points: ts3plugin_author, ts3plugin_onPluginCommandEvent");

    sim::PluginLibrary absent("/nonexistent/valdra_radio.so");
    EXPECT_FALSE(absent.loaded());
    EXPECT_NE(absent.error().find("/nonexistent/valdra_radio.so"), std::string::npos) << absent.error();
    EXPECT_EQ(sim::copyLibrary("/nonexistent/valdra_radio.so", "absent"), "");
}
