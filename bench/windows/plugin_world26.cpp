/*
 * Drives one plugin per process through its exported entry points and PluginDriver. The
 * constructor starts it on the null host's table; each reset() then ends the session, applies a
 * first record and replays the setup's commands. Records take two steps, writeClipboard() then
 * applyClipboard(), so that a benchmark can time the second alone. A failed check aborts the
 * program.
 */
#include "plugin_world26.h"

#include "api26/plugin_exports.h"
#include "clipboard_writer.h"
#include "listener/self.h"
#include "null_host.h"
#include "null_host26.h"
#include "plugin/plugin.h"
#include "plugin/plugin_driver.h"
#include "plugin/plugin_instance.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "benchmark world (interface 26): %s\n", what);
    std::abort();
}

// The client names the sender beside the text: the id the command begins with.
ClientId senderOf(const std::string& command) {
    // A command beginning "12 " gives 12; one without a leading number gives 0.
    unsigned long id = std::strtoul(command.c_str(), nullptr, 10);
    return static_cast<ClientId>(id);
}

}  // namespace

PluginWorld26& PluginWorld26::instance() {
    static PluginWorld26 world;
    return world;
}

PluginWorld26::PluginWorld26() {
    ts3plugin_setFunctionPointers(benchHostTable26());
    ts3plugin_registerPluginID(kCommandId);
    ts3plugin_init();
    if (activePlugin() == nullptr) {
        fail("the plugin did not start on the null host");
    }
}

void PluginWorld26::reset(const WorldSetup& setup) {
    PluginDriver::endSession(*activePlugin());
    writeClipboard(listenerRecord(0, setup.ownTransmitState));
    applyClipboard();
    const Self* self = activePlugin()->localPlayer();
    if (self == nullptr) {
        fail("the first record did not start the local player");
    }
    ts3plugin_onTalkStatusChangeEvent(kConnection, 1, 0, kOwnId);
    for (const std::string& command : setupCommands(setup)) {
        receive(command);
    }
    // With 4 positional and 4 radio peers, indices 0 to 7 are checked; a missing one would leave
    // the event less work than its count says.
    for (int i = 0; i < setup.positionalPeers + setup.radioPeers; ++i) {
        if (!self->knowsPeer(peerId(i))) {
            fail("a peer's position was not taken");
        }
    }
}

void PluginWorld26::writeClipboard(const std::string& text) {
    // Host calls made during the write betray a handler that ran early, outside the timed part.
    const uint64_t calls = hostCallCount();
    bench::writeClipboard(text);
    if (hostCallCount() != calls) {
        fail("the clipboard's change notice reached the plugin while it was written");
    }
}

void PluginWorld26::applyClipboard() {
    PluginDriver::readClipboard(*activePlugin());
}

void PluginWorld26::receive(const std::string& command) {
    ts3plugin_onPluginCommandEvent(kConnection, "bench", command.c_str(), senderOf(command), "peer", "");
}

}  // namespace bench
