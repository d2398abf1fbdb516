#include "plugin/plugin_instance.h"

#include "host/host.h"
#include "plugin/plugin.h"
#include "plugin/plugin_status.h"

namespace {

Plugin* thePlugin = nullptr;

}  // namespace

Plugin* activePlugin() {
    return thePlugin;
}

void restartPlugin() {
    destroyPlugin();  // a second initialisation must not leak the first controller, nor its session
    if (currentConnection == 0 || !host::tableComplete()) {
        return;
    }
    int status = 0;
    host::getConnectionStatus(&status);
    if (status == kEstablished) {
        thePlugin = new Plugin();
        statusMayHaveChanged();
    }
}

void ensurePlugin() {
    if (thePlugin == nullptr && host::tableComplete()) {
        thePlugin = new Plugin();
        statusMayHaveChanged();
    }
}

void destroyPlugin() {
    Plugin* going = thePlugin;
    thePlugin = nullptr;
    delete going;
    if (going != nullptr) {
        statusMayHaveChanged();
    }
}

bool pluginAccepts(ConnectionId connection) {
    return thePlugin != nullptr && connection == currentConnection;
}
