/*
 * Runs one plugin per process on the null host and passes it events through its exported functions
 * and PluginDriver. The constructor starts the plugin, which needs a QGuiApplication to exist
 * already; reset() then builds the local player and its peers, and has to come before self() is
 * used. A setup step that does not take effect aborts the program, so no benchmark times a
 * half-built world.
 */
#include "bench_world.h"

#include "bench_inputs.h"
#include "listener/self.h"
#include "null_host.h"
#include "plugin/plugin.h"
#include "plugin/plugin_driver.h"
#include "plugin/plugin_instance.h"
#include "plugin_exports.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "benchmark world: %s\n", what);
    std::abort();
}

}  // namespace

BenchWorld& BenchWorld::instance() {
    // Built on the first call and not during static initialisation, so main can create the
    // QGuiApplication first.
    static BenchWorld world;
    return world;
}

BenchWorld::BenchWorld() {
    if (QGuiApplication::clipboard() == nullptr) {
        fail("no application clipboard");
    }
    // The benchmarks call the plugin's slot themselves, so that writing the clipboard stays
    // outside the measured time.
    QGuiApplication::clipboard()->blockSignals(true);
    ts3plugin_setFunctionPointers(benchHostTable());
    ts3plugin_registerPluginCommandID(kCommandId);
    ts3plugin_init();
    if (activePlugin() == nullptr) {
        fail("the plugin did not start on the null host");
    }
}

void BenchWorld::reset(const WorldSetup& setup) {
    PluginDriver::endSession(*activePlugin());
    writeClipboard(QString::fromStdString(listenerRecord(0, setup.ownTransmitState)));
    applyClipboard();
    // The old session was ended above, so a player found here must come from the record just
    // applied.
    if (activePlugin()->localPlayer() == nullptr) {
        fail("the first record did not start the local player");
    }
    ts3plugin_onTalkStatusChangeEvent(kConnection, 1, 0, kOwnId);
    for (const std::string& command : setupCommands(setup)) {
        receive(command);
    }
    // Peers are numbered across both kinds: a setup of 4 positional and 4 radio peers checks
    // indexes 0 to 7.
    for (int i = 0; i < setup.positionalPeers + setup.radioPeers; ++i) {
        if (!self().knowsPeer(peerId(i))) {
            fail("a peer's position was not taken");
        }
    }
}

void BenchWorld::writeClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void BenchWorld::applyClipboard() {
    PluginDriver::readClipboard(*activePlugin());
}

void BenchWorld::receive(const std::string& command) {
    receive(command.c_str());
}

void BenchWorld::receive(const char* command) {
    ts3plugin_onPluginCommandEvent(kConnection, "bench", command);
}

void BenchWorld::talkStatus(ClientId client, bool talks) {
    ts3plugin_onTalkStatusChangeEvent(kConnection, talks ? 1 : 0, 0, client);
}

void BenchWorld::voiceChannelCreated(ClientId client, FMOD::Channel* channel) {
    ts3plugin_onFMODChannelCreatedEvent(kConnection, client, channel);
}

void BenchWorld::goIdle() {
    PluginDriver::endSession(*activePlugin());
}

// Dereferences the player without a check, so reset() must have succeeded first. Fetch the
// reference again after each reset(), which starts a new player.
Self& BenchWorld::self() {
    // The controller hands its player out read-only; the benchmarks drive two of its
    // operations directly.
    return const_cast<Self&>(*activePlugin()->localPlayer());
}

}  // namespace bench
