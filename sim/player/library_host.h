#pragma once
// A module loaded into this player's process with its interface's loader (PluginLibrary,
// PluginLibrary26), as opposed to one held through the bridge: the entry points both
// interfaces call alike. The two loaders' headers declare the same entry points differently,
// so only each interface's own source file names its loader in full and instantiates this.

#include "player/loaded_plugin.h"

#include <memory>
#include <string>
#include <utility>

namespace sim {

template <typename Library>
class LibraryHost : public LoadedPlugin {
public:
    explicit LibraryHost(std::unique_ptr<Library> library) : library_(std::move(library)) {}

    int api() const override { return library_->apiVersion(); }
    std::string name() const override { return library_->name(); }
    std::string version() const override { return library_->version(); }
    void shutdown() override { library_->shutdown(); }
    void connectStatus(ConnectionId connection, int status) override {
        library_->onConnectStatusChangeEvent(connection, status, 0);
    }
    void talkStatus(ConnectionId connection, bool talking, ClientId client) override {
        library_->onTalkStatusChangeEvent(connection, talking ? 1 : 0, 0, client);
    }

protected:
    // Loads the file with Library into a Host; null with *error set when it does not load.
    template <typename Host>
    static std::unique_ptr<LoadedPlugin> openAs(const std::string& path, std::string* error) {
        auto library = std::make_unique<Library>(path);
        if (!library->loaded()) {
            *error = library->error();
            return nullptr;
        }
        return std::make_unique<Host>(std::move(library));
    }

    Library& library() const { return *library_; }

private:
    std::unique_ptr<Library> library_;
};

}  // namespace sim
