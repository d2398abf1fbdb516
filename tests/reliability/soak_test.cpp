// A long session: 100 000 game records and 100 000 commands from 64 peers, in game rounds
// that end with the idle timeout. The plugin's invariants hold throughout, the audio ledger
// is back to zero after every round and at teardown, and the heap the process holds after a
// round (with the simulated world's records emptied) stays where it was after the first.
// VALDRA_SOAK_ROUNDS runs more rounds of 10 000 records and 10 000 commands each.
#include "memory_use.h"
#include "plugin_invariants.h"
#include "plugin_world.h"
#include "soak_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kEventsPerRound = 10000;
const int kCheckEvery = 500;
// Room for what the allocator and Qt keep between rounds; a plugin object lost per event
// would exceed it many times over.
const size_t kHeapTolerance = 256 * 1024;

int rounds() {
    const char* text = std::getenv("VALDRA_SOAK_ROUNDS");
    const int asked = text != nullptr ? std::atoi(text) : 0;
    return asked > 0 ? asked : 10;
}

// Sounds and hiss started since the last check, so that the figures show the radios at work.
size_t countedPlays() {
    return callsWith(sim::audio().calls(), {".playSound(", ".playDSP("}).size();
}

void expectInvariants(PluginWorld& world, const char* when) {
    const std::vector<std::string> violations =
        pluginInvariantViolations(world.client, AudioExpectation{world.audioSystem, true}, MicrophoneMode::PushToTalk);
    for (const std::string& violation : violations) {
        ADD_FAILURE() << when << ": " << violation;
    }
    for (const std::string& text : world.sentTexts()) {
        EXPECT_TRUE(isWellFormedBroadcast(text, PluginWorld::kOwnId)) << text;
    }
    EXPECT_TRUE(world.logMessages().empty()) << world.logMessages().front();
    world.takeCalls();
    world.client.clearSent();
    world.client.clearLog();
    sim::audio().clearCalls();
}

// Between rounds the plugin holds no audio object: the audio system starts afresh, as when
// the voice client reconnects, and its ledger of released objects is gone.
void freshAudioSystem(PluginWorld& world, SoakScript& script) {
    sim::audio().reset();
    world.audioSystem = sim::audio().createSystem();
    world.client.playbackSystem = world.audioSystem;
    script.forgetVoiceChannels();
}

TEST(Soak, InvariantsHoldLedgerEmptiesAndHeapStaysFlat) {
    PluginWorld world;
    world.client.setPreprocessor("vad", "false");
    world.client.setSelfInt(10, 1);
    SoakScript script(world, 20241218);
    script.addPeers();

    std::vector<size_t> heapAfterRound;
    for (int round = 0; round < rounds(); ++round) {
        size_t plays = 0;
        for (int event = 1; event <= kEventsPerRound; ++event) {
            script.record();
            script.command();
            if (event % kCheckEvery == 0) {
                plays += countedPlays();
                expectInvariants(world, "during a round");
            }
        }
        script.stopGame();
        plays += countedPlays();
        expectInvariants(world, "after the idle timeout");
        EXPECT_EQ(sim::audio().liveSounds(world.audioSystem), 0);
        EXPECT_EQ(sim::audio().liveDsps(world.audioSystem), 0);
        EXPECT_TRUE(sim::audio().playingChannels(world.audioSystem).empty());
        freshAudioSystem(world, script);
        heapAfterRound.push_back(heapInUse());
        std::printf(
            "round %2d: %6d records, %6d commands, %5zu beeps and hiss starts; heap in use %8zu bytes, "
            "resident %6zu KiB\n",
            round + 1, (round + 1) * kEventsPerRound, (round + 1) * kEventsPerRound, plays, heapAfterRound.back(),
            residentBytes() / 1024);
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    for (size_t round = 1; round < heapAfterRound.size(); ++round) {
        EXPECT_LE(heapAfterRound[round], heapAfterRound[0] + kHeapTolerance) << "after round " << round + 1;
    }
}

}  // namespace
