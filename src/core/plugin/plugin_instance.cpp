/*
 * Holds the one Plugin and creates or ends it as the connection comes and goes. Each creation or
 * destruction is followed by a status notice, and event code asks pluginAccepts() before it uses
 * activePlugin().
 */
#include "plugin/plugin_instance.h"

#include "host/host.h"
#include "plugin/plugin.h"
#include "plugin/plugin_status.h"

#include <memory>
#include <utility>

namespace {

std::unique_ptr<Plugin> thePlugin;

}  // namespace

Plugin* activePlugin() {
    return thePlugin.get();
}

void restartPlugin() {
    destroyPlugin();  // a second initialisation must not leak the first controller, nor its session
    if (host::currentConnection == 0 || !host::tableComplete()) {
        return;
    }
    int status = 0;
    host::getConnectionStatus(&status);
    if (status == kEstablished) {
        thePlugin = std::make_unique<Plugin>();
        statusMayHaveChanged();
    }
}

void ensurePlugin() {
    if (thePlugin == nullptr && host::tableComplete()) {
        thePlugin = std::make_unique<Plugin>();
        statusMayHaveChanged();
    }
}

void destroyPlugin() {
    std::unique_ptr<Plugin> going = std::move(thePlugin);  // leaves thePlugin null
    if (going != nullptr) {
        // Destroyed here and not at the end of the scope, so that the status watcher runs only
        // after the teardown is complete.
        going.reset();
        statusMayHaveChanged();
    }
}

bool pluginAccepts(ConnectionId connection) {
    return thePlugin != nullptr && connection == host::currentConnection;
}
