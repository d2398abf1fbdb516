/*
 * Declares the host through which a player drives an interface-26 module without knowing its
 * version. The host is the sole owner of the library, and instances come from the static open(),
 * since the constructor is private.
 */
#pragma once
// An interface-26 module held by a current voice client.

#include "loaded_plugin.h"

namespace sim {

class PluginLibrary26;

class Plugin26Host : public LoadedPlugin {
public:
    static std::unique_ptr<LoadedPlugin> open(const std::string& path, std::string* error);
    ~Plugin26Host() override;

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
    // Hands out the library for audio calls that LoadedPlugin does not cover. The host keeps
    // ownership, so the pointer must not be used after the host is destroyed.
    PluginLibrary26* audio26() override { return library_.get(); }

private:
    explicit Plugin26Host(std::unique_ptr<PluginLibrary26> library);
    std::unique_ptr<PluginLibrary26> library_;
};

}  // namespace sim
