#pragma once
// The client's events alike in every interface, each handed to the main thread and
// routed to the controller there. An interface's entry point passes them on as they came.

#include "host/voice_types.h"

#include <optional>

// The encoding in which an interface's client hands over a peer command's text.
enum class CommandEncoding { Latin1, Utf8 };

void deliverCommandId(const char* id);  // copied before the hand-over
void deliverConnectStatus(int status);
void deliverTalkStatus(ConnectionId connection, int status, ClientId client);
void deliverConnectionChange(ConnectionId connection, void (*use)(ConnectionId));
// A peer command's text, copied before the hand-over. A client that names the command's real
// sender passes it as invoker, and the command may speak only for that one; without it the
// text's own sender id is all there is, and only a client in our own channel may speak for
// itself. Our own broadcast, back from the server, is dropped.
void deliverPeerCommand(ConnectionId connection, const char* command, CommandEncoding encoding,
                        std::optional<ClientId> invoker);
