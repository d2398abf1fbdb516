#pragma once
// A plugin file opened as the voice client opens it (entry_points.h), and its entry points
// looked up by name: what the loaders of both plugin interfaces share. Each loader names the
// entry points of its interface; a missing one makes the load fail, naming it.

#include "player/client/entry_points.h"

#include <string>

namespace sim {

class OpenedModule {
public:
    OpenedModule(const OpenedModule&) = delete;
    OpenedModule& operator=(const OpenedModule&) = delete;

    // Opened, and every entry point looked up found.
    bool loaded() const;
    // Why not: the platform's reason the file did not open, or the names of missing entry points.
    const std::string& error() const;

protected:
    explicit OpenedModule(const std::string& path);
    ~OpenedModule();  // closes the file

    // Looks the entry point up; a missing one stays null and is named in error(). Nothing is
    // looked up in a file that did not open.
    template <typename Entry>
    void resolve(Entry& entry, const char* symbol) {
        if (handle_ == nullptr) {
            return;
        }
        entry = reinterpret_cast<Entry>(findEntry(handle_, symbol));
        if (entry == nullptr) {
            noteMissing(symbol);
        }
    }

    // An entry point the client calls only where the plugin has it: a missing one stays null.
    template <typename Entry>
    void resolveOptional(Entry& entry, const char* symbol) {
        entry = handle_ != nullptr ? reinterpret_cast<Entry>(findEntry(handle_, symbol)) : nullptr;
    }

    // The entry points both interfaces begin with, by the same names and in the same order:
    // the plugin's description and its life cycle.
    template <typename Loader>
    void resolveDescriptionAndLifeCycle(Loader& loader) {
        resolve(loader.name, "ts3plugin_name");
        resolve(loader.version, "ts3plugin_version");
        resolve(loader.apiVersion, "ts3plugin_apiVersion");
        resolve(loader.author, "ts3plugin_author");
        resolve(loader.description, "ts3plugin_description");
        resolve(loader.setFunctionPointers, "ts3plugin_setFunctionPointers");
        resolve(loader.init, "ts3plugin_init");
        resolve(loader.shutdown, "ts3plugin_shutdown");
    }

private:
    void noteMissing(const char* symbol);

    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace sim
