#pragma once
// The fourteen entry points the voice client looks up by name in the plugin library.

#include "api8/host_functions.h"

#if defined(VALDRA_BUILDING_PLUGIN)
#define VALDRA_EXPORT __attribute__((visibility("default")))
#else
#define VALDRA_EXPORT
#endif

// Which of the client's threads calls each one. The plugin's objects live on the main thread;
// an entry point that may come on another hands its work over there (host/main_thread.h).
extern "C" {
// Any thread, any time, before init too: constant texts and numbers.
VALDRA_EXPORT const char* ts3plugin_name();
VALDRA_EXPORT const char* ts3plugin_version();
VALDRA_EXPORT int ts3plugin_apiVersion();
VALDRA_EXPORT const char* ts3plugin_author();
VALDRA_EXPORT const char* ts3plugin_description();
// Main thread, once, before init.
VALDRA_EXPORT void ts3plugin_setFunctionPointers(const HostFunctions functions);
// Main thread: init first of all the events, shutdown last; both run their work before they
// return.
VALDRA_EXPORT int ts3plugin_init();
VALDRA_EXPORT void ts3plugin_shutdown();
// Main thread as the client calls them; another thread's call is handed over.
VALDRA_EXPORT void ts3plugin_currentServerConnectionChanged(uint64_t connection);
VALDRA_EXPORT void ts3plugin_registerPluginCommandID(const char* commandId);
// Any thread: the client's network and audio threads raise these; handed over to the main
// thread, with copies of the texts.
VALDRA_EXPORT void ts3plugin_onConnectStatusChangeEvent(uint64_t connection, int status, unsigned int error);
VALDRA_EXPORT void ts3plugin_onTalkStatusChangeEvent(uint64_t connection, int status, int whisper, uint16_t client);
VALDRA_EXPORT void ts3plugin_onFMODChannelCreatedEvent(uint64_t connection, uint16_t client, FMOD::Channel* channel);
VALDRA_EXPORT void ts3plugin_onPluginCommandEvent(uint64_t connection, const char* pluginName, const char* command);
}

// Function pointer types of the entry points, for loaders that resolve them by name.
namespace valdra {
using NameFn = const char* (*)();
using ApiVersionFn = int (*)();
using SetFunctionPointersFn = void (*)(const HostFunctions);
using InitFn = int (*)();
using ShutdownFn = void (*)();
using ConnectionChangedFn = void (*)(uint64_t);
using RegisterCommandIdFn = void (*)(const char*);
using ConnectStatusFn = void (*)(uint64_t, int, unsigned int);
using TalkStatusFn = void (*)(uint64_t, int, int, uint16_t);
using ChannelCreatedFn = void (*)(uint64_t, uint16_t, FMOD::Channel*);
using PluginCommandFn = void (*)(uint64_t, const char*, const char*);
}  // namespace valdra
