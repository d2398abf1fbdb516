// The game's channel from the settings file, overridden by the environment, the built-in
// values where neither says anything; a file others may read is told in the client's log.

#include "interface_facts.h"
#include "plugin_exports.h"
#include "plugin_world.h"
#include "settings_fixture.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Where the first record moves the user, and with which password.
std::string moveOfTheFirstRecord(PluginWorld& world) {
    // The answer holds the first lookup and the first move since the calls were last cleared, so
    // callers clear them after ts3plugin_init() and before this.
    world.record(RecordFields{});
    const Calls moves = world.client.callsTo("hostMoveClient");
    const Calls lookups = world.client.callsTo("hostChannelIdByPath");
    // An empty list becomes words, so a plugin that did nothing shows up as "no lookup no move" in
    // the comparison instead of indexing an empty vector.
    return (lookups.empty() ? std::string("no lookup") : lookups[0]) + " " +
           (moves.empty() ? std::string("no move") : moves[0]);
}

// Path and password fall back separately: with only a path in the file, the move goes to Ops/Squad
// but still carries the built-in "7086". Ops/Squad is added after the world is built and gets id
// 3, while the built-in channel has id 2, so the id in the move tells which path won. The quotes
// in the file keep the comma and the semicolon inside the password.
TEST(Settings, TheFileNamesTheChannelAndTheEnvironmentOverridesIt) {
    const struct {
        const char* what;
        const char* file;
        const char* envPath;
        const char* envPassword;
        std::string expected;
    } cases[] = {
        {"built in", nullptr, nullptr, nullptr,
         "hostChannelIdByPath(1, [PvP_VYN, RT]) hostMoveClient(1, 1, 2, \"7086\")"},
        {"the file", "channelPath=Ops/Squad\nchannelPassword=\"s3cret,with;marks\"\n", nullptr, nullptr,
         "hostChannelIdByPath(1, [Ops, Squad]) hostMoveClient(1, 1, 3, \"s3cret,with;marks\")"},
        {"the file's path alone", "channelPath=Ops/Squad\n", nullptr, nullptr,
         "hostChannelIdByPath(1, [Ops, Squad]) hostMoveClient(1, 1, 3, \"7086\")"},
        {"the environment over the file", "channelPath=Nowhere\nchannelPassword=nope\n", "Ops/Squad", "env-pass",
         "hostChannelIdByPath(1, [Ops, Squad]) hostMoveClient(1, 1, 3, \"env-pass\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedEnv path("VALDRA_CHANNEL_PATH", c.envPath);
        const ScopedEnv password("VALDRA_CHANNEL_PASSWORD", c.envPassword);
        PluginWorld world;
        world.client.setPreprocessor("vad", "false");
        world.client.addChannel({"Ops", "Squad"});
        // A pointer, because the built-in case has no file at all, and because the file must be
        // gone before the second ts3plugin_init() below.
        std::unique_ptr<SettingsFile> file;
        if (c.file != nullptr) {
            file = std::make_unique<SettingsFile>(settingsFolder(world), c.file, kPrivate);
        }
        ts3plugin_init();  // the file is read when the plugin starts
        // Whatever the start itself called is dropped here, so the first lookup and move found
        // next belong to the record.
        world.client.clearCalls();
        EXPECT_EQ(moveOfTheFirstRecord(world), c.expected);
        for (const std::string& line : world.logMessages()) {
            EXPECT_EQ(line.find("s3cret"), std::string::npos) << "the password is never logged";
            EXPECT_EQ(line.find("env-pass"), std::string::npos);
        }
        file.reset();
        ts3plugin_init();  // forget the file for the next case
    }
}

TEST(Settings, AFileOthersMayReadIsToldOnceWithoutThePassword) {
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "readable by others" : "private");
        PluginWorld world;
        const SettingsFile file(settingsFolder(world), "channelPassword=hush\n",
                                shared ? kPrivate | QFileDevice::ReadGroup | QFileDevice::ReadOther : kPrivate);
        world.client.clearLog();
        ts3plugin_init();
        const std::string warning =
            "Valdra radio: " + file.path().toStdString() + " can be read by other users; it holds the channel password";
        // Comparing the whole log proves three things at once: the warning comes exactly once, a
        // private file logs nothing, and "hush" appears nowhere.
        EXPECT_EQ(world.logMessages(), shared ? Calls{warning} : Calls{});
        if (shared) {
            EXPECT_EQ(world.client.log()[0].severity, 2);
        }
        ts3plugin_shutdown();
    }
}

}  // namespace
