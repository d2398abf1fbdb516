#pragma once
// The entry points the current voice client looks up by name in the plugin library: fifteen
// it needs, and seven for the info panel, the Plugins menu and the settings window.

#include "api26/host_table.h"

namespace api26 {

// One entry of the plugin's menus, as the client reads it.
struct PluginMenuItem {
    int type;  // kMenuGlobal, or a channel's (1) or a client's (2) context menu
    int id;    // the plugin's own number, told back with onMenuItemEvent
    char text[128];
    char icon[128];  // a file name under the plugin's folder; "" for none
};
constexpr int kMenuGlobal = 0;  // the main window's Plugins menu

static_assert(sizeof(PluginMenuItem) == 264, "two ints and two texts of 128 bytes");

}  // namespace api26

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
// Main thread: the info panel asks for an item's text (type 0 a server, 1 a channel, 2 a
// client); *data is a text of ours, or null to show nothing. The client hands every block
// we give it (texts, the menu's items and array, the icon's name) back to freeMemory.
VALDRA_EXPORT26 const char* VALDRA_CDECL ts3plugin_infoTitle();
VALDRA_EXPORT26 void VALDRA_CDECL ts3plugin_infoData(uint64_t connection, uint64_t id, int type, char** data);
VALDRA_EXPORT26 void VALDRA_CDECL ts3plugin_freeMemory(void* data);
// Main thread: the menus, once after init; a chosen entry.
VALDRA_EXPORT26 void VALDRA_CDECL ts3plugin_initMenus(api26::PluginMenuItem*** menuItems, char** menuIcon);
VALDRA_EXPORT26 void VALDRA_CDECL ts3plugin_onMenuItemEvent(uint64_t connection, int type, int menuItemId,
                                                            uint64_t selectedItemId);
// The settings window (settings_entry_points.cpp). Any thread: where the client is to call
// configure; 2 on its Qt GUI thread (Linux), 1 in a new thread of its own (Windows).
VALDRA_EXPORT26 int VALDRA_CDECL ts3plugin_offersConfigure();
// The thread offersConfigure names, or the main thread (the Plugins menu's "Settings…"):
// opens the settings window, or brings the open one to the front. qParentWidget is the
// client's QWidget.
VALDRA_EXPORT26 void VALDRA_CDECL ts3plugin_configure(void* handle, void* qParentWidget);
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
using InfoDataFn = void(VALDRA_CDECL*)(uint64_t, uint64_t, int, char**);
using FreeMemoryFn = void(VALDRA_CDECL*)(void*);
using InitMenusFn = void(VALDRA_CDECL*)(api26::PluginMenuItem***, char**);
using MenuItemEventFn = void(VALDRA_CDECL*)(uint64_t, int, int, uint64_t);
using OffersConfigureFn = int(VALDRA_CDECL*)();
using ConfigureFn = void(VALDRA_CDECL*)(void*, void*);
}  // namespace valdra26
