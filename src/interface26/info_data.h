#pragma once
// The client's info panel asks for an item's text: the own client's lines, what the plugin
// knows of another client, and nothing for a server, a channel, another connection or a
// client the plugin does not know. Main thread.

#include "host/voice_types.h"

#include <cstdint>

// A text handed out (handed_out_memory.h), or null to show nothing.
char* infoDataText(ConnectionId connection, uint64_t id, int type);
