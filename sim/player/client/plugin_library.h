#pragma once
// Loads a built plugin library the way the voice client does: dlopen, then every entry
// point resolved by name.

#include "player/client/opened_module.h"
#include "plugin_exports.h"

#include <string>

namespace sim {

class PluginLibrary : public OpenedModule {
public:
    // Opens the file with RTLD_NOW | RTLD_LOCAL; check loaded() and error() (dlerror's text, or
    // the names of missing entry points). Closed with dlclose.
    explicit PluginLibrary(const std::string& path);

    valdra::NameFn name = nullptr;
    valdra::NameFn version = nullptr;
    valdra::ApiVersionFn apiVersion = nullptr;
    valdra::NameFn author = nullptr;
    valdra::NameFn description = nullptr;
    valdra::SetFunctionPointersFn setFunctionPointers = nullptr;
    valdra::InitFn init = nullptr;
    valdra::ShutdownFn shutdown = nullptr;
    valdra::ConnectionChangedFn currentServerConnectionChanged = nullptr;
    valdra::RegisterCommandIdFn registerPluginCommandID = nullptr;
    valdra::ConnectStatusFn onConnectStatusChangeEvent = nullptr;
    valdra::TalkStatusFn onTalkStatusChangeEvent = nullptr;
    valdra::ChannelCreatedFn onFMODChannelCreatedEvent = nullptr;
    valdra::PluginCommandFn onPluginCommandEvent = nullptr;
};

// Copies a library file to a fresh temporary path, so that a second dlopen of the same
// plugin gets its own globals. Returns the path, or "" on failure.
std::string copyLibrary(const std::string& path, const std::string& tag);

}  // namespace sim
