#pragma once
// The info panel, the Plugins menu and the blocks handed to the client, as the current voice
// client meets them in a built interface-26 module: one table of cases for every platform.
// A platform's test program gives the driver (the module's path, the game's clipboard, the
// main thread's event loop, a fresh configuration folder) and runs each case in a TEST.

#include "player/client/client_panel26.h"
#include "player/client/plugin_library26.h"
#include "player/client/sim_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace info_panel_cases {

class Driver {
public:
    virtual ~Driver() = default;
    virtual std::string modulePath() = 0;
    // A fresh, empty folder, as the client names its configuration folder (UTF-8).
    virtual std::string freshConfigFolder() = 0;
    // Writes the file under the folder; false when it could not.
    virtual bool writeFile(const std::string& folder, const std::string& relative, const std::string& bytes) = 0;
    // The game writes its record onto the clipboard.
    virtual bool writeRecord(const std::string& text) = 0;
    // Serves the main thread's events until the condition holds or the time is up.
    virtual bool serveUntil(const std::function<bool()>& condition, int timeoutMs) = 0;
    void serveFor(int ms) {
        serveUntil([] { return false; }, ms);
    }
};

using Lines = std::vector<std::string>;

inline const char kPluginId[] = "valdra-plugin-id";
inline const char kRecord[] = "[brix_ts3](0;0;0;0){45;32;1;0}[/brix_ts3]";
constexpr ConnectionId kConnection = 1;
constexpr ClientId kOwn = 1;

// The lines of the own client before the game writes anything.
inline Lines beforeAnyRecord(const std::string& version) {
    return {"Valdra radio " + version,
            "the game: no record seen yet",
            "channel path: PvP_VYN/RT",
            "the game channel: not in it, no game running",
            "radios: off until the game runs",
            "settings file: none, the built-in values",
            "last warning: none"};
}

// One voice client with the module loaded: connection 1 established, the own client 1 and
// peers 5 to 8 in the lobby, the game's channel PvP_VYN/RT with its password.
class Session {
public:
    Session(Driver& driver, const std::string& gamePassword = "7086",
            const std::vector<std::string>& gamePath = {"PvP_VYN", "RT"})
        : driver_(driver) {
        client.configPath = driver.freshConfigFolder();
        client.pluginPath = client.configPath + "plugins";
        client.setStatus(kConnection, 4);
        lobby = client.addChannel({"Lobby"});
        game = client.addChannel(gamePath, gamePassword);
        client.addClient(kOwn, lobby);
        for (ClientId peer = 5; peer <= 8; ++peer) {
            client.addClient(peer, lobby);
        }
        client.setPreprocessor("vad", "false");
        module = std::make_unique<sim::PluginLibrary26>(driver.modulePath());
        panel = std::make_unique<sim::ClientPanel26>(*module);
    }
    ~Session() {
        if (started) {
            module->shutdown();
        }
    }

    bool loaded() const { return module->loaded(); }
    void start() {
        module->setFunctionPointers(client.functions26());
        ASSERT_EQ(module->init(), 0);
        started = true;
        module->registerPluginID(kPluginId);
    }
    void stop() {
        module->shutdown();
        started = false;
    }
    // The first record: the move into the game's channel, if the server takes it.
    void startGame(bool moves = true) {
        ASSERT_TRUE(driver_.writeRecord(kRecord));
        ASSERT_TRUE(driver_.serveUntil([&] { return !client.sent().empty(); }, 20000)) << "no session began";
        if (moves) {
            ASSERT_EQ(client.channelOf(kOwn), game);
            for (ClientId peer = 5; peer <= 8; ++peer) {
                client.addClient(peer, game);
            }
        }
    }
    void command(ClientId peer, const std::string& text) {
        const std::string full = std::to_string(peer) + ":" + text;
        module->onPluginCommandEvent(kConnection, "valdra_radio", full.c_str(), peer, "peer", "uid-peer");
    }
    // The panel's lines for an item, as the client shows them; nothing when it shows nothing.
    std::optional<Lines> lines(uint64_t id, int type = 2, ConnectionId connection = kConnection) {
        const std::optional<std::string> text = panel->infoData(connection, id, type);
        if (!text) {
            return std::nullopt;
        }
        return sim::panelLines(*text);
    }
    Lines own() { return lines(kOwn).value_or(Lines{"(nothing shown)"}); }
    std::vector<std::string> logged() const {
        std::vector<std::string> texts;
        for (const sim::LogLine& line : client.log()) {
            texts.push_back(line.message);
        }
        return texts;
    }

    sim::SimClient client;
    ChannelId lobby = 0;
    ChannelId game = 0;
    std::unique_ptr<sim::PluginLibrary26> module;
    std::unique_ptr<sim::ClientPanel26> panel;
    bool started = false;

private:
    Driver& driver_;
};

inline bool containsText(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

// The title, and the own client's lines before any record and while the game runs; what the
// panel shows of peers it knows and nothing of anything else.
inline void ownAndPeerLines(Driver& driver) {
    Session session(driver);
    ASSERT_TRUE(session.loaded()) << session.module->error();
    ASSERT_NE(session.module->infoData, nullptr);
    ASSERT_NE(session.module->freeMemory, nullptr);
    session.start();
    const std::string version = session.module->version();
    EXPECT_EQ(session.panel->title(), "Valdra radio");
    EXPECT_EQ(session.own(), beforeAnyRecord(version));

    session.startGame();
    session.command(5, "KX::position{2500;0;0;0}|KX::startTransmit{32,10000}");
    session.command(6, "KX::position{3;0;0;0}");
    session.command(7, "KX::position{500;0;0;0}");
    ASSERT_TRUE(driver.serveUntil([&] { return !session.client.muted(5) && session.client.muted(7); }, 20000));
    Lines own = session.own();
    ASSERT_EQ(own.size(), 10u) << ::testing::PrintToString(own);
    // The age is whole seconds since the last record: 0 here, 1 on a slow machine.
    EXPECT_TRUE(own[1] == "the game: the last record 0 s ago" || own[1] == "the game: the last record 1 s ago")
        << own[1];
    own[1] = "(age)";
    EXPECT_EQ(own, (Lines{"Valdra radio " + version, "(age)", "channel path: PvP_VYN/RT", "the game channel: in it",
                          "short-range radio: 45, both ears at 100 %", "short-range radio hears: nobody",
                          "long-range radio: 32, both ears at 100 %", "long-range radio hears: client 5",
                          "settings file: none, the built-in values", "last warning: none"}));

    const struct {
        const char* what;
        uint64_t id;
        int type;
        ConnectionId connection;
        std::optional<Lines> shown;
    } items[] = {
        {"a peer heard over the long-range set", 5, 2, kConnection,
         Lines{"Valdra radio", "distance: 2500", "heard over the long-range radio"}},
        {"a peer near by", 6, 2, kConnection, Lines{"Valdra radio", "distance: 3", "heard in 3D"}},
        {"a peer out of earshot", 7, 2, kConnection, Lines{"Valdra radio", "distance: 500", "muted by distance"}},
        {"a client that sent nothing", 8, 2, kConnection, std::nullopt},
        {"a client unknown to the server", 9, 2, kConnection, std::nullopt},
        {"the server", kConnection, 0, kConnection, std::nullopt},
        {"the game's channel", session.game, 1, kConnection, std::nullopt},
        {"the own client on another connection", kOwn, 2, 2, std::nullopt},
        {"an item of no known type", kOwn, 7, kConnection, std::nullopt},
        {"a client id beyond 16 bits", 65536 + kOwn, 2, kConnection, std::nullopt},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.what);
        EXPECT_EQ(session.lines(item.id, item.type, item.connection), item.shown);
    }
    session.module->infoData(kConnection, kOwn, 2, nullptr);  // no place for the text: harmless
    session.stop();
    const sim::PanelLedger& ledger = session.panel->ledger();
    EXPECT_EQ(ledger.handedOut, 5u) << "two own texts and three of peers";
    EXPECT_EQ(ledger.givenBack, ledger.handedOut);
    EXPECT_TRUE(ledger.faults.empty()) << ::testing::PrintToString(ledger.faults);
    EXPECT_FALSE(containsText(session.logged(), "never given back")) << "the module counts none left";
    EXPECT_TRUE(session.client.faults().empty()) << ::testing::PrintToString(session.client.faults());
}

// Why the user is not in the game's channel; and the settings file with the warning it gave.
inline void channelRefusalsAndSettings(Driver& driver) {
    {
        Session session(driver, "another password");
        session.start();
        session.startGame(false);
        const Lines own = session.own();
        ASSERT_GE(own.size(), 4u);
        EXPECT_EQ(own[3], "the game channel: not in it, wrong password");
        EXPECT_EQ(session.client.channelOf(kOwn), session.lobby);
    }
    {
        Session session(driver, "7086", {"PvP_VYN", "Other"});
        session.start();
        session.startGame(false);
        const Lines own = session.own();
        ASSERT_GE(own.size(), 4u);
        EXPECT_EQ(own[3], "the game channel: no such channel on this server");
    }
    {
        Session session(driver);
        ASSERT_TRUE(driver.writeFile(session.client.configPath, "valdra_radio/settings.ini",
                                     "[General]\nshortRadioEar=left\nshortRadioVolume=250\n"));
        session.start();
        session.startGame();
        const Lines own = session.own();
        ASSERT_EQ(own.size(), 10u) << ::testing::PrintToString(own);
        EXPECT_EQ(own[4], "short-range radio: 45, the left ear at 100 %");
        const std::string file = own[8];
        EXPECT_EQ(file.rfind("settings file: ", 0), 0u) << file;
        EXPECT_NE(file.find("settings.ini"), std::string::npos) << file;
        EXPECT_EQ(own[9],
                  "last warning: shortRadioVolume=\"250\" is not a volume from 0 to 200 %; it keeps its default");
    }
}

// The menu's array as the contract says, and what its entries do.
inline void pluginsMenu(Driver& driver) {
    Session session(driver);
    session.start();
    std::string icon = "(unset)";
    const std::vector<sim::MenuEntry> menus = session.panel->initMenus(&icon);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].type, 0);
    EXPECT_EQ(menus[0].id, 1);
    EXPECT_EQ(menus[0].text, "Settings\u2026");
    EXPECT_EQ(menus[0].icon, "");
    EXPECT_EQ(menus[1].type, 0);
    EXPECT_EQ(menus[1].id, 2);
    EXPECT_EQ(menus[1].text, "Status to chat");
    EXPECT_EQ(menus[1].icon, "");
    EXPECT_EQ(icon, "") << "no menu icon";
    EXPECT_EQ(session.panel->ledger().handedOut, 3u) << "the array and its two items";
    EXPECT_EQ(session.panel->ledger().givenBack, 3u);
    EXPECT_TRUE(session.panel->ledger().faults.empty()) << ::testing::PrintToString(session.panel->ledger().faults);

    // "Settings…" only where the module offers a window.
    EXPECT_EQ(session.client.menuPluginId(), kPluginId);
    const std::map<int, int> enabled = session.client.menuEnabled();
    ASSERT_EQ(enabled.count(1), 1u);
    EXPECT_EQ(enabled.at(1), session.module->offersConfigure() != 0 ? 1 : 0);
    EXPECT_EQ(enabled.count(2) == 1 ? enabled.at(2) : -1, 1);

    // Entries not of ours, and of another menu, do nothing.
    session.panel->chooseMenuItem(kConnection, 0, 99, 0);
    session.panel->chooseMenuItem(kConnection, 1, 2, session.lobby);
    session.panel->chooseMenuItem(kConnection, 2, 2, 5);
    EXPECT_TRUE(session.client.chatLines().empty());

    // "Status to chat": the own lines, BBCode kept, into the current tab, and the plugin folder.
    session.startGame();
    session.panel->chooseMenuItem(kConnection, 0, 2, 0);
    const std::optional<std::string> panelText = session.panel->infoData(kConnection, kOwn, 2);
    ASSERT_TRUE(panelText.has_value());
    std::vector<std::string> expected;
    size_t start = 0;
    for (size_t end = panelText->find('\n');; end = panelText->find('\n', start)) {
        expected.push_back(panelText->substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    expected.push_back("plugin folder: " + session.client.pluginPath);
    std::vector<std::string> printed;
    for (const sim::ChatLine& line : session.client.chatLines()) {
        EXPECT_TRUE(line.currentTab) << line.text;
        printed.push_back(line.text);
    }
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(expected.front().rfind("[b]Valdra radio ", 0), 0u) << expected.front();
}

// A block the client keeps is counted by the module and named at shutdown; null and blocks
// of another allocator are left alone.
inline void blocksCountedOnBothSides(Driver& driver) {
    Session session(driver);
    session.start();
    session.module->freeMemory(nullptr);
    std::vector<char> notOurs(16, 'x');
    session.module->freeMemory(notOurs.data());  // a block the module never gave out
    char* kept = nullptr;
    session.module->infoData(kConnection, kOwn, 2, &kept);
    ASSERT_NE(kept, nullptr);
    session.stop();
    EXPECT_TRUE(containsText(session.logged(), "blocks handed to the client and never given back to freeMemory: 1"))
        << ::testing::PrintToString(session.logged());
    session.module->freeMemory(kept);  // the module's own allocator takes it back
    EXPECT_EQ(notOurs, std::vector<char>(16, 'x'));
}

// A crowd's storm of records and commands: the module asks for the own panel anew at most
// twice a second, only after the client showed it, and its last request shows the last state;
// then the game goes idle and the panel says so.
inline void refreshWithinItsBoundThenIdle(Driver& driver) {
    using Clock = std::chrono::steady_clock;
    Session session(driver);
    session.start();
    for (ClientId peer = 10; peer < 34; ++peer) {
        session.client.addClient(peer, session.lobby);
    }
    session.startGame();
    for (ClientId peer = 10; peer < 34; ++peer) {
        session.client.addClient(peer, session.game);
    }
    driver.serveFor(700);
    EXPECT_TRUE(session.client.infoUpdateRequests().empty()) << "nothing asked before the client showed the panel";
    Lines shown = session.own();
    int answered = 0;
    auto answer = [&] {
        while (static_cast<size_t>(answered) < session.client.infoUpdateRequests().size()) {
            const sim::InfoUpdateRequest& request = session.client.infoUpdateRequests()[answered++];
            EXPECT_EQ(request.connection, kConnection);
            EXPECT_EQ(request.itemType, 2);
            EXPECT_EQ(request.itemId, kOwn);
            shown = session.own();
        }
    };
    const Clock::time_point begin = Clock::now();
    int round = 0;
    while (Clock::now() - begin < std::chrono::milliseconds(3000)) {
        // The short-range set's frequency moves with every record: the own lines change all the time.
        const std::string record = "[brix_ts3](" + std::to_string(round % 50) + ";0;0;0){" +
                                   std::to_string(100 + round) + ";32;1;0}[/brix_ts3]";
        driver.writeRecord(record);
        for (ClientId peer = 10; peer < 34; ++peer) {
            const bool transmits = (round + peer) % 3 == 0;
            session.command(peer, "KX::position{" + std::to_string(100 + peer) + ";0;0;0}" +
                                      (transmits ? "|KX::startTransmit{32,10000}" : "|KX::stopTransmit{}"));
        }
        driver.serveUntil([] { return false; }, 10);
        answer();
        ++round;
    }
    const double stormSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
    driver.serveFor(1200);  // the last change's request comes within the interval
    answer();
    const std::vector<sim::InfoUpdateRequest> requests = session.client.infoUpdateRequests();
    ASSERT_GE(requests.size(), 2u) << "the panel was kept fresh through " << round << " rounds";
    EXPECT_LE(static_cast<double>(requests.size()), 2 * (stormSeconds + 1.2) + 1) << round << " rounds";
    for (size_t i = 1; i < requests.size(); ++i) {
        // Twice a second at most; the platform's timers may fire a little early.
        EXPECT_GE(requests[i].atMs - requests[i - 1].atMs, 450) << "requests " << i - 1 << " and " << i;
    }
    // The last request showed the state now; only the record's age (whole seconds, no event of
    // its own) may have moved on since.
    Lines now = session.own();
    ASSERT_EQ(now.size(), shown.size());
    now[1] = shown[1];
    EXPECT_EQ(shown, now) << "the last request showed the state now";

    // The game stops writing: idle after 10 s, and the panel is asked for anew.
    const size_t beforeIdle = session.client.infoUpdateRequests().size();
    ASSERT_TRUE(driver.serveUntil([&] { return session.client.channelOf(kOwn) == session.lobby; }, 30000));
    ASSERT_TRUE(driver.serveUntil([&] { return session.client.infoUpdateRequests().size() > beforeIdle; }, 5000));
    answer();
    ASSERT_EQ(shown.size(), 7u) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown[1], "the game: gone idle, no record for 10 s");
    EXPECT_EQ(shown[3], "the game channel: not in it, no game running");
    EXPECT_EQ(shown[4], "radios: off until the game runs");
    EXPECT_EQ(session.panel->ledger().givenBack, session.panel->ledger().handedOut);
}

}  // namespace info_panel_cases
