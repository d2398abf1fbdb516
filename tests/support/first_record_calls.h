#pragma once
// What the voice client sees on the first game record in the standard test world: the radios
// ask for the audio system and "vad", the user is moved from Lobby (1) into PvP_VYN/RT (2),
// and the local player announces that it does not talk. Then what it sees when that
// controller goes idle while connected.

#include <string>
#include <vector>

// Interface 26 hands out no audio system: its radios make their sound themselves.
#if defined(VALDRA_API26)
#define VALDRA_PLAYBACK_SYSTEM_QUERY
#else
#define VALDRA_PLAYBACK_SYSTEM_QUERY "hostPlaybackSystem(1)",
#endif

// A macro stands for one call of the list, or none: kept one call a line.
// clang-format off
inline const std::vector<std::string> kFirstRecordCalls = {
    "hostConnectionStatus(1)",
    VALDRA_PLAYBACK_SYSTEM_QUERY
    "hostGetPreprocessorValue(1, vad)",
    "hostFree(text)",
    VALDRA_PLAYBACK_SYSTEM_QUERY
    "hostGetPreprocessorValue(1, vad)",
    "hostFree(text)",
    "hostGetSelfInt(1, 4)",
    "hostChannelIdByPath(1, [PvP_VYN, RT])",
    "hostOwnClientId(1)",
    "hostChannelOfClient(1, 1)",
    "hostMoveClient(1, 1, 2, \"7086\")",
    "hostOwnClientId(1)",
    "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)",
};
// clang-format on

// The Self says goodbye and moves back to Lobby, then the one client's voice is restored.
inline const std::vector<std::string> kGoingIdleCalls = {
    "hostConnectionStatus(1)",
    "hostOwnClientId(1)",
    "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)",
    "hostOwnClientId(1)",
    "hostMoveClient(1, 1, 1, \"\")",
    "hostConnectionStatus(1)",
    "hostListClients(1)",
    "hostUnmuteClients(1, [1])",
    "hostSet3DPosition(1, 1, (0, 0, 0))",
    "hostFree(clients)",
};
