// A stand-in plugin for the loader tests: it keeps what it is given in globals, so a test
// can tell two loaded copies apart, and it uses the host table and the audio library the
// way the real plugin does, so a test sees both resolve against the loading program.

#include "fmod_audio.h"
#include "plugin_exports.h"

#include <string>

namespace {
HostFunctions host;
std::string commandId = "none";
FMOD::DSP* noise = nullptr;
}  // namespace

extern "C" {
const char* ts3plugin_name() {
    return commandId.c_str();
}
const char* ts3plugin_version() {
    return "1";
}
int ts3plugin_apiVersion() {
    return 8;
}
#ifndef PROBE_INCOMPLETE
const char* ts3plugin_author() {
    return "probe";
}
#endif
const char* ts3plugin_description() {
    return "probe";
}
void ts3plugin_setFunctionPointers(const HostFunctions functions) {
    host = functions;
}

int ts3plugin_init() {
    FMOD::System* system = nullptr;
    if (host.hostPlaybackSystem(1, &system) == 0) {
        system->createDSPByType(FMOD_DSP_TYPE_OSCILLATOR, &noise);
    }
    return 0;
}

void ts3plugin_shutdown() {
    if (noise != nullptr) {
        noise->release();
        noise = nullptr;
    }
}

void ts3plugin_currentServerConnectionChanged(uint64_t) {}
void ts3plugin_registerPluginCommandID(const char* id) {
    commandId = id;
}
void ts3plugin_onConnectStatusChangeEvent(uint64_t, int, unsigned int) {}
void ts3plugin_onTalkStatusChangeEvent(uint64_t, int, int, uint16_t) {}
void ts3plugin_onFMODChannelCreatedEvent(uint64_t, uint16_t, FMOD::Channel*) {}
#ifndef PROBE_INCOMPLETE
void ts3plugin_onPluginCommandEvent(uint64_t, const char*, const char*) {}
#endif
}
