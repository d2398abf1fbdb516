/*
 * Binds LibraryHost to PluginLibrary and overrides the calls whose form belongs to interface 8:
 * start-up, a new voice channel and a plugin command.
 */
#pragma once
// An interface-8 module held by an early 3.0 voice client.

#include "player/library_host.h"

namespace sim {

class PluginLibrary;

class Plugin8Host : public LibraryHost<PluginLibrary> {
public:
    static std::unique_ptr<LoadedPlugin> open(const std::string& path, std::string* error);
    using LibraryHost::LibraryHost;

    void start(SimClient& client, const std::string& commandId) override;
    void voiceChannelCreated(ConnectionId connection, ClientId client, FMOD::Channel* channel) override;
    void command(ConnectionId connection, const std::string& pluginName, const std::string& text,
                 ClientId invoker) override;
};

}  // namespace sim
