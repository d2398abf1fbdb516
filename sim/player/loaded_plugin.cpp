/*
 * Picks the host that opens a plugin by its interface version, 26 or 8, and hands out the voice
 * callbacks of an interface-26 library.
 */
#include "player/loaded_plugin.h"

#include "player/client/plugin_library26.h"
#include "player/plugin26_host.h"
#include "player/plugin8_host.h"

namespace sim {

std::unique_ptr<LoadedPlugin> LoadedPlugin::open(const std::string& path, std::string* error) {
    const int api = apiVersionOf(path);
    if (api == 26) {
        return Plugin26Host::open(path, error);
    }
    if (api == 8) {
        return Plugin8Host::open(path, error);
    }
    // Neither: the interface-8 loader tells why (cannot be opened, no entry points).
    std::unique_ptr<LoadedPlugin> plugin = Plugin8Host::open(path, error);
    // A plugin that opens but has version 20, say, is still refused: error, which must not be null
    // here, gets this text, and the plugin is destroyed on return.
    if (plugin) {
        *error = "it speaks plugin interface " + std::to_string(api) + ", the voice client 8 or 26";
    }
    return nullptr;
}

LoadedPlugin::VoiceCallbacks LoadedPlugin::voiceCallbacks() {
    PluginLibrary26* library = audio26();
    // Without an interface-26 library the caller gets value-initialised callbacks.
    if (library == nullptr) {
        return VoiceCallbacks{};
    }
    return VoiceCallbacks{library->onEditPlaybackVoiceDataEvent, library->onEditMixedPlaybackVoiceDataEvent};
}

}  // namespace sim
