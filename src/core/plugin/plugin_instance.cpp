#include "plugin/plugin_instance.h"

#include "host/host.h"
#include "plugin/plugin.h"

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
    }
}

void ensurePlugin() {
    if (thePlugin == nullptr && host::tableComplete()) {
        thePlugin = new Plugin();
    }
}

void destroyPlugin() {
    Plugin* going = thePlugin;
    thePlugin = nullptr;
    delete going;
}

bool pluginAccepts(ConnectionId connection) {
    return thePlugin != nullptr && connection == currentConnection;
}
