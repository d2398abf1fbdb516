#pragma once
// Loads a built interface-26 plugin the way the current voice client does: dlopen (Linux) or
// LoadLibrary (Windows), then its fifteen entry points resolved by name, and the seven of the
// info panel, the menus and the settings window where the module has them. apiVersionOf tells
// which interface a file speaks.

#include "api26/plugin_exports.h"
#include "player/client/opened_module.h"

#include <string>

namespace sim {

class PluginLibrary26 : public OpenedModule {
public:
    // Opens the file (a UTF-8 path) with RTLD_NOW | RTLD_LOCAL, or LoadLibraryW; check
    // loaded() and error() (dlerror's text or "LoadLibrary error: N", or the names of missing
    // entry points). Closed with dlclose, FreeLibrary.
    explicit PluginLibrary26(const std::string& path);

    valdra26::NameFn name = nullptr;
    valdra26::NameFn version = nullptr;
    valdra26::ApiVersionFn apiVersion = nullptr;
    valdra26::NameFn author = nullptr;
    valdra26::NameFn description = nullptr;
    valdra26::SetFunctionPointersFn setFunctionPointers = nullptr;
    valdra26::InitFn init = nullptr;
    valdra26::ShutdownFn shutdown = nullptr;
    valdra26::RegisterPluginIdFn registerPluginID = nullptr;
    valdra26::ConnectionChangedFn currentServerConnectionChanged = nullptr;
    valdra26::ConnectStatusFn onConnectStatusChangeEvent = nullptr;
    valdra26::TalkStatusFn onTalkStatusChangeEvent = nullptr;
    valdra26::PluginCommandFn onPluginCommandEvent = nullptr;
    valdra26::PlaybackVoiceFn onEditPlaybackVoiceDataEvent = nullptr;
    valdra26::MixedPlaybackFn onEditMixedPlaybackVoiceDataEvent = nullptr;
    // Optional, as the client takes them: null where the module has none.
    valdra26::NameFn infoTitle = nullptr;
    valdra26::InfoDataFn infoData = nullptr;
    valdra26::FreeMemoryFn freeMemory = nullptr;
    valdra26::InitMenusFn initMenus = nullptr;
    valdra26::MenuItemEventFn onMenuItemEvent = nullptr;
    valdra26::OffersConfigureFn offersConfigure = nullptr;
    valdra26::ConfigureFn configure = nullptr;
};

// The interface a plugin file declares with ts3plugin_apiVersion, loaded lazily so that an
// unresolved symbol of another interface does not matter; 0 when it cannot be read.
int apiVersionOf(const std::string& path);

}  // namespace sim
