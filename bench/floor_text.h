#pragma once
// The least reading the events need, without Qt and without allocation: one pass over the
// input that finds exactly what the plugin's patterns find.

#include "host_functions.h"

#include <cstddef>

namespace bench {

struct RawRecord {
    float x = 0, y = 0, z = 0;
    int heading = 0;
    int shortFrequency = 0;
    int longFrequency = 0;
    int voiceLevel = 0;
    int transmitState = 0;
};

struct RawAnnouncement {
    bool found = false;
    int frequency = 0;
    int range = 0;
};

struct RawMessages {
    bool hasPosition = false;
    float x = 0, y = 0, z = 0;
    int voiceLevel = 0;
    bool stopTransmit = false;
    RawAnnouncement startTransmit;
    RawAnnouncement frequency;
};

// The leftmost game record in the text.
bool scanRecord(const char* text, size_t size, RawRecord* record);
// The leftmost "<digits>:"; the message part is the rest of the text.
bool scanSender(const char* text, size_t size, ClientId* sender, size_t* payloadStart);
// The first message of each kind in the message part.
void scanMessages(const char* text, size_t size, RawMessages* messages);

}  // namespace bench
