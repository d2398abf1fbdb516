#pragma once
// The one controller the entry points create, alike for every plugin interface: created
// while the current connection is established, destroyed when it ends or the plugin stops.

#include "host/voice_types.h"

class Plugin;

// The running controller; null while none runs. The client's events reach it here.
Plugin* activePlugin();

// Ends a controller still running, then starts one when the current connection is
// established and the client's table is complete.
void restartPlugin();
// Starts a controller when none runs and the table is complete.
void ensurePlugin();
// The pointer is cleared before the controller goes, so that an event arriving during its
// teardown finds no controller rather than half of one.
void destroyPlugin();
// Events of other connections, and events while no controller runs, are none of ours.
bool pluginAccepts(ConnectionId connection);
