// Two players, each with the built module loaded in a voice client of their own, meeting on
// one simulated server: what one plugin sends, the other places, mutes or drops.

#include "player/client/plugin_library.h"
#include "player/client/sim_audio.h"
#include "player/client/sim_client.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

constexpr ConnectionId kConnection = 1;
// How long a talker's unchanged state waits for its refresh; the module is loaded as the
// client loads it, so its own constant is out of reach here.
constexpr int kRefreshMs = 400;
const char kCommandId[] = "cmd-17";

// One player's voice client with its own copy of the module, so that its globals are its own.
struct Player {
    Player(const std::string& name, ClientId id)
        : id(id), audioSystem(sim::audio().createSystem()), library(sim::copyLibrary(VALDRA_MODULE_PATH, name)) {
        client.ownId = id;
        client.currentConnection = kConnection;
        client.setStatus(kConnection, 4);
        client.playbackSystem = audioSystem;
        client.setPreprocessor("vad", "false");
    }

    Calls takeCalls(const std::vector<std::string>& names) {
        Calls kept;
        for (const std::string& call : client.calls()) {
            for (const std::string& name : names) {
                if (call.compare(0, name.size() + 1, name + "(") == 0) {
                    kept.push_back(call);
                }
            }
        }
        client.clearCalls();
        return kept;
    }

    ClientId id;
    sim::SimClient client;
    FMOD::System* audioSystem;
    sim::PluginLibrary library;
};

const std::vector<std::string> kPlacement = {"hostMuteClients", "hostUnmuteClients", "hostSet3DPosition"};

// The server both clients sit on: a lobby and the game's channel, both players in the lobby.
// A move is seen by both clients; a command goes to the plugins of everybody in the
// sender's channel when deliver() runs.
class TwoPlayers {
public:
    TwoPlayers() {
        for (Player* player : players) {
            player->client.addChannel({"Lobby"});
            player->client.addChannel({"PvP_VYN", "RT"}, "7086");
            for (Player* member : players) {
                player->client.addClient(member->id, kLobby);
            }
            player->client.onMove = [this, player](ClientId client, ChannelId channel, const std::string& password) {
                return move(*player, client, channel, password);
            };
            player->client.onSend = [this, player](const sim::SentCommand& command) { send(*player, command.text); };
        }
        for (Player* player : players) {
            EXPECT_TRUE(player->library.loaded()) << player->library.error();
            player->library.setFunctionPointers(player->client.functions());
            player->library.init();
            player->library.registerPluginCommandID(kCommandId);
        }
    }

    ~TwoPlayers() {
        for (Player* player : players) {
            player->library.shutdown();
        }
        for (Player* player : players) {
            EXPECT_EQ(player->client.liveAllocations(), 0u);
            EXPECT_EQ(sim::audio().liveSounds(player->audioSystem), 0);
            EXPECT_EQ(sim::audio().liveDsps(player->audioSystem), 0);
            EXPECT_TRUE(player->client.faults().empty()) << player->client.faults().front();
        }
        EXPECT_TRUE(sim::audio().faults().empty()) << sim::audio().faults().front();
        sim::audio().reset();
    }

    // The game of one player writes its record. The clipboard is the one application
    // clipboard of this process, so the other player's client reports a connection not yet
    // established meanwhile, which makes its plugin pass the record over.
    void record(Player& player, const std::string& place, const std::string& radios) {
        Player& other = &player == &anna ? ben : anna;
        other.client.setStatus(kConnection, 3);
        QGuiApplication::clipboard()->setText(
            QString::fromStdString("[brix_ts3](" + place + "){" + radios + "}[/brix_ts3]"));
        QCoreApplication::processEvents();
        other.client.setStatus(kConnection, 4);
    }

    // Both clients see the player's talk status change.
    void talk(Player& player, bool talking) {
        player.client.setOwnTalking(talking);
        for (Player* listener : players) {
            listener->library.onTalkStatusChangeEvent(kConnection, talking ? 1 : 0, 0, player.id);
        }
    }

    // The speaker's voice starts or stops reaching one listener's client only, as when one of
    // them changes channel while the other talks.
    void voiceReaches(Player& listener, const Player& speaker, bool flowing) {
        listener.library.onTalkStatusChangeEvent(kConnection, flowing ? 1 : 0, 0, speaker.id);
    }

    // Runs the event loop, as the clients do, until a command is on its way; the time it took
    // in milliseconds, or -1 when none came within the limit.
    qint64 awaitCommand(int limitMs) {
        QElapsedTimer clock;
        clock.start();
        while (inFlight.empty() && clock.elapsed() < limitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return inFlight.empty() ? -1 : clock.elapsed();
    }

    // Hands the commands sent so far to their receivers' plugins; returns their texts.
    std::vector<std::string> deliver() {
        std::vector<std::string> texts;
        while (!inFlight.empty()) {
            const Command command = inFlight.front();
            inFlight.pop_front();
            texts.push_back(command.text);
            for (Player* receiver : command.receivers) {
                receiver->library.onPluginCommandEvent(kConnection, "valdra_radio", command.text.c_str());
            }
        }
        return texts;
    }

    static constexpr ChannelId kLobby = 1;
    static constexpr ChannelId kGame = 2;

    Player anna{"anna", 1};
    Player ben{"ben", 2};

private:
    struct Command {
        std::vector<Player*> receivers;
        std::string text;
    };

    // The server passes a command to the other clients in the sender's channel at the time.
    void send(Player& sender, const std::string& text) {
        Command command{{}, text};
        for (Player* player : players) {
            if (player != &sender && sender.client.channelOf(player->id) == sender.client.channelOf(sender.id)) {
                command.receivers.push_back(player);
            }
        }
        inFlight.push_back(command);
    }

    unsigned int move(Player& asking, ClientId client, ChannelId channel, const std::string& password) {
        const sim::Channel* target = asking.client.channel(channel);
        if (target == nullptr) {
            return sim::kErrNoSuchChannel;
        }
        if (!target->password.empty() && target->password != password) {
            return sim::kErrBadPassword;
        }
        for (Player* player : players) {
            player->client.addClient(client, channel);
        }
        return sim::kOk;
    }

    Player* const players[2] = {&anna, &ben};
    std::deque<Command> inFlight;
};

TEST(TwoPlayers, GameDataMovesBothIntoTheGameChannel) {
    TwoPlayers server;
    server.record(server.anna, "0;0;0;0", "45;32;2;0");
    server.record(server.ben, "30;0;0;270", "45;32;2;0");
    EXPECT_EQ(server.anna.client.channelOf(1), TwoPlayers::kGame);
    EXPECT_EQ(server.ben.client.channelOf(1), TwoPlayers::kGame);
    EXPECT_EQ(server.anna.client.channelOf(2), TwoPlayers::kGame);
    // Anna's stop-talk went out while Ben was still in the lobby; Ben's reaches Anna.
    EXPECT_EQ(server.deliver(), (std::vector<std::string>{"1:KX::stopTalk{}", "2:KX::stopTalk{}"}));
    EXPECT_EQ(server.anna.takeCalls(kPlacement), (Calls{"hostMuteClients(1, [2])"}));
    EXPECT_EQ(server.ben.takeCalls(kPlacement), Calls{});
}

// Anna stands still at the origin and talks, Ben 30 units east facing her: her next refresh,
// within a refresh period, unmutes her at Ben's client and places her 8 units before him.
void expectAnnasRefreshPlacesHerBeforeBen(TwoPlayers& server) {
    ASSERT_NE(server.awaitCommand(20 * kRefreshMs), -1) << "no refresh";
    EXPECT_EQ(server.deliver(), (std::vector<std::string>{"1:KX::position{0;0;0;2}"}));
    EXPECT_EQ(server.ben.takeCalls(kPlacement),
              (Calls{"hostUnmuteClients(1, [1])", "hostSet3DPosition(1, 1, (0, 8, 0))"}));
    EXPECT_FALSE(server.ben.client.muted(1));
}

// Each silent player's stop-talk reaches the other, and neither answers it: the stop-talks of
// the game's start are all they send, however many records follow and however long.
TEST(TwoPlayers, TwoSilentPlayersSendNothingAfterTheirFirstStopTalks) {
    TwoPlayers server;
    server.record(server.anna, "0;0;0;0", "45;32;2;0");
    server.record(server.ben, "30;0;0;270", "45;32;2;0");
    EXPECT_EQ(server.deliver(), (std::vector<std::string>{"1:KX::stopTalk{}", "2:KX::stopTalk{}"}));
    // Anna's first went to nobody; another of hers would reach Ben now.
    for (int heading = 1; heading <= 5; ++heading) {
        server.record(server.anna, "0;0;0;" + std::to_string(heading), "45;32;2;0");
        server.record(server.ben, "30;0;0;" + std::to_string(270 + heading), "45;32;2;0");
        EXPECT_EQ(server.deliver(), std::vector<std::string>{}) << "after record " << heading;
    }
    EXPECT_EQ(server.awaitCommand(3 * kRefreshMs), -1);
    EXPECT_EQ(server.deliver(), std::vector<std::string>{});
}

// A player whose microphone is open stands still, so its state never changes; the listener
// starts its game later and joins the channel after that state went out, to nobody. The
// talker's refresh brings it: within a refresh period, the listener hears the talker where
// it stands.
TEST(TwoPlayers, ALateListenerHearsAStillTalkerWithinARefreshPeriod) {
    TwoPlayers server;
    server.record(server.anna, "0;0;0;0", "45;32;2;0");
    server.talk(server.anna, true);
    EXPECT_EQ(server.deliver(), (std::vector<std::string>{"1:KX::stopTalk{}", "1:KX::position{0;0;0;2}"}));

    server.record(server.ben, "30;0;0;270", "45;32;2;0");  // facing west, towards Anna
    server.voiceReaches(server.ben, server.anna, true);
    EXPECT_EQ(server.ben.takeCalls(kPlacement), (Calls{"hostMuteClients(1, [1])"})) << "unknown yet: muted";
    EXPECT_EQ(server.deliver(), (std::vector<std::string>{"2:KX::stopTalk{}"})) << "and Anna does not answer it";

    expectAnnasRefreshPlacesHerBeforeBen(server);
}

// The listener's client stops hearing a still talker for a moment (a channel move on either
// side) and so forgets the talker's position; when the voice comes back it is muted as an
// unknown peer's, until the talker's next refresh places it again where it was.
TEST(TwoPlayers, AListenerWhoDroppedAStillTalkerPlacesItAgainWithinARefreshPeriod) {
    TwoPlayers server;
    server.record(server.anna, "0;0;0;0", "45;32;2;0");
    server.record(server.ben, "30;0;0;270", "45;32;2;0");
    server.talk(server.anna, true);
    server.deliver();
    ASSERT_FALSE(server.ben.client.muted(1));
    server.ben.takeCalls(kPlacement);

    server.voiceReaches(server.ben, server.anna, false);
    server.voiceReaches(server.ben, server.anna, true);
    EXPECT_EQ(server.ben.takeCalls(kPlacement), (Calls{"hostMuteClients(1, [1])", "hostMuteClients(1, [1])"}));
    EXPECT_TRUE(server.ben.client.muted(1));

    expectAnnasRefreshPlacesHerBeforeBen(server);
}

TEST(TwoPlayers, TalkerIsPlacedMutedBeyondEarshotAndDroppedWhenSilent) {
    TwoPlayers server;
    server.record(server.anna, "0;0;0;0", "45;32;2;0");
    server.record(server.ben, "30;0;0;270", "45;32;2;0");  // facing west, towards Anna
    server.deliver();
    server.ben.client.clearCalls();

    // Ben's client hears Anna before her position arrives: muted until it does.
    server.talk(server.anna, true);
    EXPECT_EQ(server.ben.takeCalls(kPlacement), (Calls{"hostMuteClients(1, [1])"}));
    EXPECT_EQ(server.deliver(), (std::vector<std::string>{"1:KX::position{0;0;0;2}"}));
    EXPECT_EQ(server.ben.takeCalls(kPlacement),
              (Calls{"hostUnmuteClients(1, [1])", "hostSet3DPosition(1, 1, (0, 8, 0))"}));
    EXPECT_FALSE(server.ben.client.muted(1));

    // Anna walks east past Ben and out of earshot.
    server.record(server.anna, "331;0;0;90", "45;32;2;0");
    EXPECT_EQ(server.deliver(), (std::vector<std::string>{"1:KX::position{331;0;0;2}"}));
    EXPECT_EQ(server.ben.takeCalls(kPlacement), (Calls{"hostMuteClients(1, [1])"}));
    EXPECT_TRUE(server.ben.client.muted(1));

    // Ben turns round: he places Anna where she was last heard, still muted.
    server.record(server.ben, "30;0;0;90", "45;32;2;0");
    EXPECT_EQ(server.ben.takeCalls(kPlacement), (Calls{"hostSet3DPosition(1, 1, (0, 80.2667, 0))"}));
    EXPECT_TRUE(server.ben.client.muted(1));

    // She comes back within earshot, behind him now.
    server.record(server.anna, "20;0;0;90", "45;32;2;0");
    server.deliver();
    EXPECT_EQ(server.ben.takeCalls(kPlacement),
              (Calls{"hostUnmuteClients(1, [1])", "hostSet3DPosition(1, 1, (0, -2.66667, 0))"}));

    // Silence: her stop-talk and Ben's client both drop her.
    server.talk(server.anna, false);
    EXPECT_EQ(server.deliver(), (std::vector<std::string>{"1:KX::stopTalk{}"}));
    EXPECT_EQ(server.ben.takeCalls(kPlacement), (Calls{"hostMuteClients(1, [1])", "hostMuteClients(1, [1])"}));
    // Forgotten: Ben moving places her no more, and talking without a position mutes her.
    server.record(server.ben, "30;0;0;270", "45;32;2;0");
    server.talk(server.anna, true);
    EXPECT_EQ(server.ben.takeCalls(kPlacement), (Calls{"hostMuteClients(1, [1])"}));
}

TEST(TwoPlayers, CommandsGoBothWays) {
    TwoPlayers server;
    server.record(server.anna, "0;0;0;180", "45;32;0;0");  // facing south
    server.record(server.ben, "0;-10;0;0", "45;32;0;0");
    server.deliver();
    server.anna.client.clearCalls();
    server.talk(server.ben, true);
    EXPECT_EQ(server.deliver(), (std::vector<std::string>{"2:KX::position{0;-10;0;0}"}));
    EXPECT_EQ(server.anna.takeCalls({"hostUnmuteClients", "hostSet3DPosition"}),
              (Calls{"hostUnmuteClients(1, [2])", "hostSet3DPosition(1, 2, (0, 28.5714, 0))"}));
    const Vector3 ben = server.anna.client.position(2);
    EXPECT_EQ(ben.x, 0.0f);
    EXPECT_EQ(ben.y, 28.571428f);
}

TEST(TwoPlayers, RadioCarriesAVoiceBeyondEarshot) {
    TwoPlayers server;
    server.record(server.anna, "0;0;0;0", "45;32;2;0");
    server.record(server.ben, "1500;0;0;0", "45;32;2;0");
    server.deliver();
    server.ben.client.clearCalls();

    // Anna keys her short-range radio on 45: Ben's radio on 45 takes her, 1500 units away.
    server.record(server.anna, "0;0;0;0", "45;32;2;1");
    server.talk(server.anna, true);
    EXPECT_EQ(server.deliver(),
              (std::vector<std::string>{"1:KX::position{0;0;0;2}|KX::startTransmit{45,2000}|KX::freq{45,2000}",
                                        "1:KX::position{0;0;0;2}|KX::freq{45,2000}"}));
    EXPECT_FALSE(server.ben.client.muted(1));
    EXPECT_EQ(server.ben.client.position(1).x, 0.0f);
    EXPECT_EQ(server.ben.client.position(1).y, 0.0f);
    EXPECT_EQ(sim::audio().noiseChannels(server.ben.audioSystem).size(), 1u) << "the hiss of a distant signal";
    EXPECT_TRUE(sim::audio().noiseChannels(server.anna.audioSystem).empty());

    // She releases it and falls silent: Ben's radio lets her go and Ben forgets her.
    server.record(server.anna, "0;0;0;0", "45;32;2;0");
    server.talk(server.anna, false);
    EXPECT_EQ(server.deliver(),
              (std::vector<std::string>{"1:KX::position{0;0;0;2}|KX::stopTransmit{}", "1:KX::stopTalk{}"}));
    EXPECT_TRUE(server.ben.client.muted(1));
    EXPECT_TRUE(sim::audio().noiseChannels(server.ben.audioSystem).empty());
}

TEST(TwoPlayers, PlayerOutsideTheGameChannelHearsNothing) {
    TwoPlayers server;
    server.record(server.anna, "0;0;0;0", "45;32;2;0");
    server.talk(server.anna, true);
    // Ben has no game running: he sits in the lobby and Anna's commands never reach him.
    EXPECT_EQ(server.deliver(), (std::vector<std::string>{"1:KX::stopTalk{}", "1:KX::position{0;0;0;2}"}));
    EXPECT_EQ(server.ben.takeCalls(kPlacement), (Calls{}));
    // A forged command naming her, arriving while they sit in different channels, is dropped.
    server.record(server.ben, "10;0;0;0", "45;32;2;0");
    server.anna.client.addClient(2, TwoPlayers::kLobby);
    server.ben.client.addClient(2, TwoPlayers::kLobby);
    server.ben.client.clearCalls();
    server.ben.library.onPluginCommandEvent(kConnection, "valdra_radio", "1:KX::position{0;0;0;2}");
    EXPECT_EQ(server.ben.takeCalls(kPlacement), (Calls{}));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
