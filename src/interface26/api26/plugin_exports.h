#pragma once
// The entry points the current voice client looks up by name in the plugin library.

#include "api26/host_table.h"

#if defined(VALDRA_BUILDING_PLUGIN) && defined(_WIN32)
#define VALDRA_EXPORT26 __declspec(dllexport)
#elif defined(VALDRA_BUILDING_PLUGIN)
#define VALDRA_EXPORT26 __attribute__((visibility("default")))
#else
#define VALDRA_EXPORT26
#endif

// Which of the client's threads calls each one. The plugin's objects live on the main thread;
// an entry point that may come on another hands its work over there (host/main_thread.h),
// except the two voice callbacks, which stay on the audio thread.
extern "C" {
// Any thread, any time, before init too: constant texts and numbers.
VALDRA_EXPORT26 const char* VALDRA_CDECL ts3plugin_name();
VALDRA_EXPORT26 const char* VALDRA_CDECL ts3plugin_version();
VALDRA_EXPORT26 int VALDRA_CDECL ts3plugin_apiVersion();
VALDRA_EXPORT26 const char* VALDRA_CDECL ts3plugin_author();
VALDRA_EXPORT26 const char* VALDRA_CDECL ts3plugin_description();
// Main thread, once, before init.
VALDRA_EXPORT26 void VALDRA_CDECL ts3plugin_setFunctionPointers(const api26::HostTable functions);
// Main thread: init first of all the events, shutdown last; both run their work before they
// return.
VALDRA_EXPORT26 int VALDRA_CDECL ts3plugin_init();
VALDRA_EXPORT26 void VALDRA_CDECL ts3plugin_shutdown();
// Main thread as the client calls them; another thread's call is handed over.
VALDRA_EXPORT26 void VALDRA_CDECL ts3plugin_registerPluginID(const char* id);
VALDRA_EXPORT26 void VALDRA_CDECL ts3plugin_currentServerConnectionChanged(uint64_t connection);
// Any thread: the client's network threads raise these; handed over to the main thread, with
// copies of the texts.
VALDRA_EXPORT26 void VALDRA_CDECL ts3plugin_onConnectStatusChangeEvent(uint64_t connection, int status,
                                                                       unsigned int error);
VALDRA_EXPORT26 void VALDRA_CDECL ts3plugin_onTalkStatusChangeEvent(uint64_t connection, int status, int whisper,
                                                                    uint16_t client);
VALDRA_EXPORT26 void VALDRA_CDECL ts3plugin_onPluginCommandEvent(uint64_t connection, const char* pluginName,
                                                                 const char* command, uint16_t invoker,
                                                                 const char* invokerName,
                                                                 const char* invokerUniqueIdentity);
// The client's audio thread, every 10 ms or so, while the main thread runs on: the mixer's
// callbacks alone, with no allocation, no lock and no call to the client.
VALDRA_EXPORT26 void VALDRA_CDECL ts3plugin_onEditPlaybackVoiceDataEvent(uint64_t connection, uint16_t client,
                                                                         short* samples, int sampleCount, int channels);
VALDRA_EXPORT26 void VALDRA_CDECL ts3plugin_onEditMixedPlaybackVoiceDataEvent(uint64_t connection, short* samples,
                                                                              int sampleCount, int channels,
                                                                              const unsigned int* channelSpeakerArray,
                                                                              unsigned int* channelFillMask);
}

// Function pointer types of the entry points, for loaders that resolve them by name.
namespace valdra26 {
using NameFn = const char*(VALDRA_CDECL*)();
using ApiVersionFn = int(VALDRA_CDECL*)();
using SetFunctionPointersFn = void(VALDRA_CDECL*)(const api26::HostTable);
using InitFn = int(VALDRA_CDECL*)();
using ShutdownFn = void(VALDRA_CDECL*)();
using RegisterPluginIdFn = void(VALDRA_CDECL*)(const char*);
using ConnectionChangedFn = void(VALDRA_CDECL*)(uint64_t);
using ConnectStatusFn = void(VALDRA_CDECL*)(uint64_t, int, unsigned int);
using TalkStatusFn = void(VALDRA_CDECL*)(uint64_t, int, int, uint16_t);
using PluginCommandFn = void(VALDRA_CDECL*)(uint64_t, const char*, const char*, uint16_t, const char*, const char*);
using PlaybackVoiceFn = void(VALDRA_CDECL*)(uint64_t, uint16_t, short*, int, int);
using MixedPlaybackFn = void(VALDRA_CDECL*)(uint64_t, short*, int, int, const unsigned int*, unsigned int*);
}  // namespace valdra26

// The settings window (settings_entry_points.cpp).
extern "C" {
// Any thread: where the client is to call configure; 2 on its Qt GUI thread (Linux), 1 in a
// new thread of its own (Windows).
VALDRA_EXPORT26 int VALDRA_CDECL ts3plugin_offersConfigure();
// The thread offersConfigure names, or the main thread (the Plugins menu's "Settings…"):
// opens the settings window, or brings the open one to the front. qParentWidget is the
// client's QWidget.
VALDRA_EXPORT26 void VALDRA_CDECL ts3plugin_configure(void* handle, void* qParentWidget);
}

namespace valdra26 {
using OffersConfigureFn = int(VALDRA_CDECL*)();
using ConfigureFn = void(VALDRA_CDECL*)(void*, void*);
}  // namespace valdra26
