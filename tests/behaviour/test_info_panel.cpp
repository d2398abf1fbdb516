// The info panel's texts from the core's status alone, without a client: every state a line
// can show, and the limits of the lists it names; and the panel's entry points where the
// client's table is not there or has holes.

#include "api26/host_table.h"
#include "api26/plugin_exports.h"
#include "info_panel.h"
#include "plugin_world.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

OwnStatus inTheGame() {
    OwnStatus status;
    status.version = "9.8.7";
    status.records = RecordState::Flowing;
    status.secondsSinceRecord = 3;
    status.channelPath = "A/B";
    status.channel = ChannelState::InIt;
    status.inGame = true;
    status.shortRange.frequency = 45;
    status.longRange.frequency = 32;
    status.settingsFile = "/home/u/.ts3client/valdra_radio/settings.ini";
    return status;
}

TEST(InfoPanelText, OwnLinesOfEachState) {
    const struct {
        const char* what;
        void (*change)(OwnStatus&);
        size_t line;
        const char* shows;
    } cases[] = {
        {"no connection", [](OwnStatus& s) { s.records = RecordState::NotConnected; }, 1,
         "the game: not connected to a server"},
        {"no record yet", [](OwnStatus& s) { s.records = RecordState::NoneYet; }, 1, "the game: no record seen yet"},
        {"records flowing", [](OwnStatus&) {}, 1, "the game: the last record 3 s ago"},
        {"gone idle", [](OwnStatus& s) { s.records = RecordState::GoneIdle; }, 1,
         "the game: gone idle, no record for 10 s"},
        {"the path", [](OwnStatus&) {}, 2, "channel path: A/B"},
        {"in the channel", [](OwnStatus&) {}, 3, "the game channel: in it"},
        {"asked for, not there yet", [](OwnStatus& s) { s.channel = ChannelState::NotInIt; }, 3,
         "the game channel: not in it yet"},
        {"no such channel", [](OwnStatus& s) { s.channel = ChannelState::NoSuchChannel; }, 3,
         "the game channel: no such channel on this server"},
        {"a wrong password",
         [](OwnStatus& s) {
             s.channel = ChannelState::MoveRefused;
             s.moveError = api26::kErrorBadChannelPassword;
         },
         3, "the game channel: not in it, wrong password"},
        {"another refusal",
         [](OwnStatus& s) {
             s.channel = ChannelState::MoveRefused;
             s.moveError = 0x0702;
         },
         3, "the game channel: not in it, the move was refused (0x0702)"},
        {"a set in one ear, quieter",
         [](OwnStatus& s) {
             s.shortRange.output.ear = RadioEar::Right;
             s.shortRange.output.volumePercent = 40;
         },
         4, "short-range radio: 45, the right ear at 40 %"},
        {"a keyed set", [](OwnStatus& s) { s.longRange.transmitting = true; }, 6,
         "long-range radio: 32, both ears at 100 %, sending"},
        {"nobody heard", [](OwnStatus&) {}, 7, "long-range radio hears: nobody"},
        {"two heard",
         [](OwnStatus& s) {
             s.longRange.heard = {5, 9};
             s.longRange.heardCount = 2;
         },
         7, "long-range radio hears: client 5, client 9"},
        {"more heard than named",
         [](OwnStatus& s) {
             s.longRange.heard = {1, 2, 3, 4, 5, 6};
             s.longRange.heardCount = 31;
         },
         7, "long-range radio hears: client 1, client 2, client 3, client 4, client 5, client 6 and 25 more"},
        {"the settings file", [](OwnStatus&) {}, 8, "settings file: /home/u/.ts3client/valdra_radio/settings.ini"},
        {"no settings file", [](OwnStatus& s) { s.settingsFile.clear(); }, 8,
         "settings file: none, the built-in values"},
        {"no warning", [](OwnStatus&) {}, 9, "last warning: none"},
        {"a warning", [](OwnStatus& s) { s.lastWarning = "x=\"y\" is not z"; }, 9, "last warning: x=\"y\" is not z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OwnStatus status = inTheGame();
        c.change(status);
        const Lines lines = InfoPanel::ownLines(status);
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines[0], "[b]Valdra radio 9.8.7[/b]");
        EXPECT_EQ(lines[c.line], c.shows);
    }
}

TEST(InfoPanelText, WithoutAGameTheRadiosAreOneLine) {
    OwnStatus status;
    status.version = "1.0.0";
    status.records = RecordState::NoneYet;
    status.channelPath = "PvP_VYN/RT";
    EXPECT_EQ(InfoPanel::ownLines(status),
              (Lines{"[b]Valdra radio 1.0.0[/b]", "the game: no record seen yet", "channel path: PvP_VYN/RT",
                     "the game channel: not in it, no game running", "radios: off until the game runs",
                     "settings file: none, the built-in values", "last warning: none"}));
    EXPECT_EQ(InfoPanel::text({"a", "b", "c"}), "a\nb\nc");
}

TEST(InfoPanelText, PeerLines) {
    const struct {
        float distance;
        PeerHearing hearing;
        Lines shows;
    } cases[] = {
        {2.6f, PeerHearing::InThreeD, {"[b]Valdra radio[/b]", "distance: 3", "heard in 3D"}},
        {500, PeerHearing::MutedByDistance, {"[b]Valdra radio[/b]", "distance: 500", "muted by distance"}},
        {1999.4f,
         PeerHearing::OverShortRange,
         {"[b]Valdra radio[/b]", "distance: 1999", "heard over the short-range radio"}},
        {9000,
         PeerHearing::OverLongRange,
         {"[b]Valdra radio[/b]", "distance: 9000", "heard over the long-range radio"}},
        {std::numeric_limits<float>::infinity(),
         PeerHearing::MutedByDistance,
         {"[b]Valdra radio[/b]", "distance: beyond the map", "muted by distance"}},
        {std::numeric_limits<float>::quiet_NaN(),
         PeerHearing::InThreeD,
         {"[b]Valdra radio[/b]", "distance: beyond the map", "heard in 3D"}},
        {3e9f, PeerHearing::MutedByDistance, {"[b]Valdra radio[/b]", "distance: beyond the map", "muted by distance"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows[1]);
        PeerStatus status;
        status.distance = c.distance;
        status.hearing = c.hearing;
        EXPECT_EQ(InfoPanel::peerLines(status), c.shows);
    }
}

// A client that asks before it handed over a whole table gets nothing, and no crash.
TEST(InfoPanelEntries, WithoutAWholeTableNothingIsShown) {
    PluginWorld world;
    api26::HostTable table = world.client.functions26();
    table.getClientID = nullptr;
    table.requestInfoUpdate = nullptr;
    ts3plugin_setFunctionPointers(table);
    ts3plugin_init();
    char* data = reinterpret_cast<char*>(&table);  // a stale value the call must replace
    ts3plugin_infoData(PluginWorld::kConnection, PluginWorld::kOwnId, 2, &data);
    EXPECT_EQ(data, nullptr);
    ts3plugin_infoData(PluginWorld::kConnection, PluginWorld::kOwnId, 2, nullptr);
    ts3plugin_freeMemory(nullptr);
    ts3plugin_initMenus(nullptr, nullptr);
    char* icon = reinterpret_cast<char*>(&table);
    ts3plugin_initMenus(nullptr, &icon);
    EXPECT_EQ(icon, nullptr);
    // "Status to chat" still tells what it can: the plugin is not running.
    ts3plugin_onMenuItemEvent(PluginWorld::kConnection, 0, 2, 0);
    ASSERT_GE(world.client.chatLines().size(), 2u);
    EXPECT_EQ(world.client.chatLines()[1].text, "the game: not connected to a server");
    world.installTable();
    ts3plugin_init();
    ts3plugin_infoData(PluginWorld::kConnection, PluginWorld::kOwnId, 2, &data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data).rfind("[b]Valdra radio ", 0), 0u) << data;
    ts3plugin_freeMemory(data);
}

}  // namespace
