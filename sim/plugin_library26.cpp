/*
 * Loads a plugin of the second interface with the same open-then-resolve steps as PluginLibrary,
 * but against the types in valdra26. The constructor's outcome rests in handle_ and error_, and
 * the function pointers may be called while loaded() is true and the object lives. apiVersionOf
 * needs no such object: it opens the file briefly, asks for its version and closes it again.
 */
#include "plugin_library26.h"

#include "entry_points.h"

namespace sim {

PluginLibrary26::PluginLibrary26(const std::string& path) {
    handle_ = openPlugin(path, &error_);
    if (handle_ == nullptr) {
        return;
    }
    // Shared by the resolve calls below; if it ends up non-empty, loaded() is false although
    // handle_ is set.
    std::string missing;
    auto resolve = [this, &missing](auto& entry, const char* symbol) {
        resolveEntry(handle_, entry, symbol, &missing);
    };
    resolve(name, "ts3plugin_name");
    resolve(version, "ts3plugin_version");
    resolve(apiVersion, "ts3plugin_apiVersion");
    resolve(author, "ts3plugin_author");
    resolve(description, "ts3plugin_description");
    resolve(setFunctionPointers, "ts3plugin_setFunctionPointers");
    resolve(init, "ts3plugin_init");
    resolve(shutdown, "ts3plugin_shutdown");
    resolve(registerPluginID, "ts3plugin_registerPluginID");
    resolve(currentServerConnectionChanged, "ts3plugin_currentServerConnectionChanged");
    resolve(onConnectStatusChangeEvent, "ts3plugin_onConnectStatusChangeEvent");
    resolve(onTalkStatusChangeEvent, "ts3plugin_onTalkStatusChangeEvent");
    resolve(onPluginCommandEvent, "ts3plugin_onPluginCommandEvent");
    resolve(onEditPlaybackVoiceDataEvent, "ts3plugin_onEditPlaybackVoiceDataEvent");
    resolve(onEditMixedPlaybackVoiceDataEvent, "ts3plugin_onEditMixedPlaybackVoiceDataEvent");
    if (!missing.empty()) {
        error_ = "missing entry points: " + missing;
    }
}

PluginLibrary26::~PluginLibrary26() {
    if (handle_ != nullptr) {
        closePlugin(handle_);
    }
}

bool PluginLibrary26::loaded() const {
    // Both tests are needed: a file can open and still lack entry points.
    return handle_ != nullptr && error_.empty();
}

const std::string& PluginLibrary26::error() const {
    return error_;
}

// A file that does not open and one without the version symbol both give 0, so callers cannot tell
// these apart.
int apiVersionOf(const std::string& path) {
    void* handle = openPluginLazily(path);
    if (handle == nullptr) {
        return 0;
    }
    auto apiVersion = reinterpret_cast<valdra26::ApiVersionFn>(findEntry(handle, "ts3plugin_apiVersion"));
    // The call has to come before closePlugin, which may unmap the function's code.
    const int version = apiVersion != nullptr ? apiVersion() : 0;
    closePlugin(handle);
    return version;
}

}  // namespace sim
