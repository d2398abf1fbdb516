/*
 * Resolves the entry points of an interface-26 plugin, and reads the interface number from a file
 * before a loader is chosen. Required names go through resolve, which makes the load fail when one
 * is missing; optional ones merely stay null.
 */
#include "player/client/plugin_library26.h"

#include "player/client/entry_points.h"

namespace sim {

PluginLibrary26::PluginLibrary26(const std::string& path) : OpenedModule(path) {
    resolveDescriptionAndLifeCycle(*this);
    resolve(registerPluginID, "ts3plugin_registerPluginID");
    resolve(currentServerConnectionChanged, "ts3plugin_currentServerConnectionChanged");
    resolve(onConnectStatusChangeEvent, "ts3plugin_onConnectStatusChangeEvent");
    resolve(onTalkStatusChangeEvent, "ts3plugin_onTalkStatusChangeEvent");
    resolve(onPluginCommandEvent, "ts3plugin_onPluginCommandEvent");
    resolve(onEditPlaybackVoiceDataEvent, "ts3plugin_onEditPlaybackVoiceDataEvent");
    resolve(onEditMixedPlaybackVoiceDataEvent, "ts3plugin_onEditMixedPlaybackVoiceDataEvent");
    // From here on a missing name is no error, so callers must test these pointers before use.
    resolveOptional(infoTitle, "ts3plugin_infoTitle");
    resolveOptional(infoData, "ts3plugin_infoData");
    resolveOptional(freeMemory, "ts3plugin_freeMemory");
    resolveOptional(initMenus, "ts3plugin_initMenus");
    resolveOptional(onMenuItemEvent, "ts3plugin_onMenuItemEvent");
    resolveOptional(offersConfigure, "ts3plugin_offersConfigure");
    resolveOptional(configure, "ts3plugin_configure");
}

int apiVersionOf(const std::string& path) {
    void* handle = openPluginLazily(path);
    if (handle == nullptr) {
        return 0;
    }
    auto apiVersion = reinterpret_cast<valdra26::ApiVersionFn>(findEntry(handle, "ts3plugin_apiVersion"));
    // The function's code lives in the module, so it must be called before the module is closed. A
    // file without this entry point yields 0, like one that does not open.
    const int version = apiVersion != nullptr ? apiVersion() : 0;
    closePlugin(handle);
    return version;
}

}  // namespace sim
