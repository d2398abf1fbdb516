#pragma once
// The client's events alike in every interface, each handed to the main thread and
// routed to the controller there. An interface's entry point passes them on as they came.

#include "host/voice_types.h"

void deliverCommandId(const char* id);  // copied before the hand-over
void deliverConnectStatus(int status);
void deliverTalkStatus(ConnectionId connection, int status, ClientId client);
void deliverConnectionChange(ConnectionId connection, void (*use)(ConnectionId));
