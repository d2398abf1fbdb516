#pragma once
// An interface-26 module held by a current voice client.

#include "player/library_host.h"

namespace sim {

class PluginLibrary26;

class Plugin26Host : public LibraryHost<PluginLibrary26> {
public:
    static std::unique_ptr<LoadedPlugin> open(const std::string& path, std::string* error);
    using LibraryHost::LibraryHost;

    void start(SimClient& client, const std::string& commandId) override;
    void voiceChannelCreated(ConnectionId connection, ClientId client, FMOD::Channel* channel) override;
    void command(ConnectionId connection, const std::string& pluginName, const std::string& text,
                 ClientId invoker) override;
    PluginLibrary26* audio26() override;
};

}  // namespace sim
