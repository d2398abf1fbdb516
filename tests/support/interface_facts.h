#pragma once
// Where the two plugin interfaces differ as the behaviour tests see them: the error codes
// the client answers with, the sender check's queries, and the audio library that only
// interface 8 hands the plugin. Everything else the tests expect of both modules alike.

#include "listener/self.h"
#include "plugin/plugin.h"
#include "plugin_world.h"
#include "radio/radio_inspector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(VALDRA_API26)
constexpr bool kApi26 = true;
#else
constexpr bool kApi26 = false;
#endif

// The codes the client gives a refused move into a channel with a password, and a call
// while not connected, as decimal text.
inline const std::string kBadPasswordCode = kApi26 ? "781" : "769";
inline const std::string kNotConnectedCode = kApi26 ? "1794" : "1792";

// What initialisation asks before the current connection: interface 26 asks for the user's
// configuration folder, where its settings and beep files are.
inline const std::vector<std::string> kInitQueries =
    kApi26 ? std::vector<std::string>{"hostConfigPath(4096)"} : std::vector<std::string>{};

// The queries made before a peer's command is applied: interface 8 checks that the sender
// sits in the own channel; interface 26 names the real sender itself.
inline std::vector<std::string> acceptedCommandCalls(ClientId peer) {
    if (kApi26) {
        return {"hostOwnClientId(1)"};
    }
    return {"hostOwnClientId(1)", "hostChannelOfClient(1, " + std::to_string(peer) + ")", "hostChannelOfClient(1, 1)"};
}

// How many of the local player's radios hiss now.
inline int hissingRadios(const PluginWorld& world) {
    const Self* self = world.plugin() != nullptr ? world.plugin()->localPlayer() : nullptr;
    if (self == nullptr) {
        return 0;
    }
    return (RadioInspector(self->shortRange()).sound().hissing() ? 1 : 0) +
           (RadioInspector(self->longRange()).sound().hissing() ? 1 : 0);
}

// For a test of what the plugin asks of interface 8's audio library or channel check.
#define VALDRA_INTERFACE_8_ONLY(why) \
    do {                             \
        if (kApi26) {                \
            GTEST_SKIP() << why;     \
        }                            \
    } while (false)
