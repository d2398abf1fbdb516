/*
 * Declares the host through which a player drives an interface-8 module by the same calls as any
 * other LoadedPlugin. It owns its library alone and is created only through open(), which can fail
 * where a constructor could not return null.
 */
#pragma once
// An interface-8 module held by an early 3.0 voice client.

#include "loaded_plugin.h"

namespace sim {

class PluginLibrary;

class Plugin8Host : public LoadedPlugin {
public:
    static std::unique_ptr<LoadedPlugin> open(const std::string& path, std::string* error);
    ~Plugin8Host() override;

    int api() const override;
    std::string name() const override;
    std::string version() const override;
    void start(SimClient& client, const std::string& commandId) override;
    void shutdown() override;
    void connectStatus(ConnectionId connection, int status) override;
    void talkStatus(ConnectionId connection, bool talking, ClientId client) override;
    void voiceChannelCreated(ConnectionId connection, ClientId client, FMOD::Channel* channel) override;
    void command(ConnectionId connection, const std::string& pluginName, const std::string& text,
                 ClientId invoker) override;

private:
    // Private and taking the library by value, so ownership moves in from open(), which has
    // checked that it loaded.
    explicit Plugin8Host(std::unique_ptr<PluginLibrary> library);
    std::unique_ptr<PluginLibrary> library_;
};

}  // namespace sim
