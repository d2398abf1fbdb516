#pragma once
// The voice client's id types and 3D vector, alike in every plugin interface the plugin speaks.

#include <cstdint>

// The client calls and is called with the C calling convention, also on 32-bit Windows.
#if defined(_WIN32)
#define VALDRA_CDECL __cdecl
#else
#define VALDRA_CDECL
#endif

using ClientId = uint16_t;
using ConnectionId = uint64_t;
using ChannelId = uint64_t;

struct Vector3 {
    float x;
    float y;
    float z;
};

// A speaker's voice in the client's audio system, where the interface hands one out
// (interface 8: its audio library's channel); the core only passes it on.
using VoiceChannelHandle = void*;
