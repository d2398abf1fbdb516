#pragma once
// A voice client whose every slot succeeds at once and does nothing else, so that a
// benchmark measures the plugin's own work. Each call is counted, to show that the plugin
// and its floor make the same calls.

#include "host_functions.h"

#include <cstdint>
#include <string>

namespace bench {

constexpr ConnectionId kConnection = 1;
constexpr ClientId kOwnId = 1;
constexpr ChannelId kGameChannel = 7;
constexpr const char* kCommandId = "bench";

// The table handed to the plugin (and used by the floors): every slot the plugin calls is filled.
HostFunctions nullHostTable();
// The audio system that table hands out; its operations succeed and do nothing.
FMOD::System* nullAudioSystem();

// While a text is given, the commands sent are appended to it, one a line (outside timing only).
void recordSentCommands(std::string* into);

// Host and audio calls made since the program started.
uint64_t hostCallCount();
void countHostCall();

}  // namespace bench
