// The interface-26 module as shipped: exactly its twenty-two entry points, nothing of the old
// audio library, loaded with RTLD_NOW into a host that offers only the interface-26 table
// (this program exports no audio library), and driven as the current voice client drives it.

#include "player/client/plugin_library26.h"
#include "player/client/sim_client.h"
#include "valdra_version.h"  // the version this build carries

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs nm on the module's dynamic symbol table, demangled, and returns its output without the
// newlines. A command that can't start or ends badly is recorded as a test failure here, since the
// empty list it leaves would satisfy a caller that only looks for unwanted names.
std::vector<std::string> nmLines(const std::string& options) {
    const std::string command = std::string(VALDRA_NM) + " -D -C " + options + " '" + VALDRA_MODULE26_PATH + "'";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return lines;
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return lines;
}

TEST(ShippedLibrary26, ExportsExactlyItsEntryPoints) {
    std::set<std::string> exported;
    for (const std::string& line : nmLines("--defined-only")) {
        const size_t space = line.rfind(' ');
        // A defined symbol's line is sixteen hex digits, a space, the type letter and the name: in
        // "0000000000001139 T ts3plugin_name" the letter is at index 17 and the name follows the
        // last space. Shorter lines get '?', which matches no type below.
        const char type = line.size() > 17 ? line[17] : '?';
        if (type == 'T' || type == 'D' || type == 'B' || type == 'W' || type == 'V' || type == 'R') {
            exported.insert(line.substr(space + 1));
        }
    }
    const std::set<std::string> expected = {
        "ts3plugin_name",
        "ts3plugin_version",
        "ts3plugin_apiVersion",
        "ts3plugin_author",
        "ts3plugin_description",
        "ts3plugin_setFunctionPointers",
        "ts3plugin_init",
        "ts3plugin_shutdown",
        "ts3plugin_registerPluginID",
        "ts3plugin_currentServerConnectionChanged",
        "ts3plugin_onConnectStatusChangeEvent",
        "ts3plugin_onTalkStatusChangeEvent",
        "ts3plugin_onPluginCommandEvent",
        "ts3plugin_onEditPlaybackVoiceDataEvent",
        "ts3plugin_onEditMixedPlaybackVoiceDataEvent",
        // the info panel, the Plugins menu and the settings window
        "ts3plugin_infoTitle",
        "ts3plugin_infoData",
        "ts3plugin_freeMemory",
        "ts3plugin_initMenus",
        "ts3plugin_onMenuItemEvent",
        "ts3plugin_offersConfigure",
        "ts3plugin_configure",
    };
    // Comparing whole sets fails on a stray export as well as on a missing one.
    EXPECT_EQ(exported, expected);
}

TEST(ShippedLibrary26, ReferencesNothingOfTheOldAudioLibrary) {
    for (const std::string& line : nmLines("--undefined-only")) {
        EXPECT_EQ(line.find("FMOD"), std::string::npos) << line;
        EXPECT_EQ(line.find("fmod"), std::string::npos) << line;
    }
}

TEST(ShippedLibrary26, LoadsWithEverySymbolBoundAndRunsASession) {
    sim::PluginLibrary26 library(VALDRA_MODULE26_PATH);
    ASSERT_TRUE(library.loaded()) << library.error();
    EXPECT_EQ(library.apiVersion(), 26);
    EXPECT_EQ(sim::apiVersionOf(VALDRA_MODULE26_PATH), 26);
    EXPECT_STREQ(library.version(), VALDRA_VERSION);

    QTemporaryDir config;
    sim::SimClient client;
    // The sound file checked below is found only if the module puts the separator in itself.
    client.configPath = config.path().toStdString();  // without a trailing separator
    client.setStatus(1, 4);
    const ChannelId lobby = client.addChannel({"Lobby"});
    const ChannelId game = client.addChannel({"PvP_VYN", "RT"}, "7086");
    client.addClient(1, lobby);
    client.addClient(5, lobby);
    client.setPreprocessor("vad", "false");
    // The function table comes before init, and the plugin ID after it; the ID must come back as
    // the commandId of what the module sends.
    library.setFunctionPointers(client.functions26());
    ASSERT_EQ(library.init(), 0);
    library.registerPluginID("valdra-plugin-id");
    EXPECT_TRUE(QFile::exists(config.path() + "/valdra_radio/sounds/rbt_long.wav"));

    QGuiApplication::clipboard()->setText("[brix_ts3](0;0;0;0){45;32;1;0}[/brix_ts3]");
    QCoreApplication::processEvents();
    EXPECT_EQ(client.channelOf(1), game) << "moved into the game's channel";
    // Fatal, because the next two lines index the first element.
    ASSERT_EQ(client.sent().size(), 1u);
    EXPECT_EQ(client.sent()[0].commandId, "valdra-plugin-id");
    EXPECT_EQ(client.sent()[0].text, "1:KX::stopTalk{}");

    client.addClient(5, game);
    // The 32 is the long frequency of the record copied above. At 2500 units the peer is beyond
    // the 1252 that even voice level 9 carries, so being unmuted is owed to the radio.
    library.onPluginCommandEvent(1, "valdra_radio", "5:KX::position{2500;0;0;0}|KX::startTransmit{32,10000}", 5, "five",
                                 "uid-5");
    QCoreApplication::processEvents();
    EXPECT_FALSE(client.muted(5));
    std::vector<short> voice(480, 1000);
    library.onEditPlaybackVoiceDataEvent(1, 5, voice.data(), 480, 1);
    EXPECT_NE(voice, std::vector<short>(480, 1000)) << "a radio voice";

    // Shut down by hand while the client still lives: it is declared after the library, so it is
    // destroyed first, and the library holds its function table. The leak and fault checks count
    // only after this call.
    library.shutdown();
    EXPECT_EQ(client.channelOf(1), lobby) << "and back";
    EXPECT_EQ(client.liveAllocations(), 0u);
    EXPECT_TRUE(client.faults().empty());
}

}  // namespace
