#include "plugin/client_events.h"

#include "host/host.h"
#include "host/main_thread.h"
#include "plugin/plugin.h"
#include "plugin/plugin_instance.h"

#include <string>

void deliverCommandId(const char* id) {
    if (id == nullptr) {
        runOnMainThread([] { setPluginCommandId(nullptr); });
        return;
    }
    runOnMainThreadWithText(id, [](std::string_view text) { setPluginCommandId(std::string(text).c_str()); });
}

void deliverConnectStatus(int status) {
    runOnMainThread([status] {
        if (status == kEstablished) {
            ensurePlugin();
        } else if (status == kDisconnected) {
            destroyPlugin();
        }
    });
}

// Not talking, and talking while the input is off, both end a spurt.
void deliverTalkStatus(ConnectionId connection, int status, ClientId client) {
    runOnMainThread([=] {
        if (!pluginAccepts(connection)) {
            return;
        }
        if (status == kTalking) {
            activePlugin()->onTalkStarted(client);
        } else {
            activePlugin()->onTalkStopped(client);
        }
    });
}

void deliverConnectionChange(ConnectionId connection, void (*use)(ConnectionId)) {
    runOnMainThread([connection, use] { use(connection); });
}
