#pragma once
// What tests, benchmarks and fuzz targets read of a radio set beyond what the listener asks of
// it: the table of the peers it hears, with each one's voice channel, effect and signal, and
// its sound. Read only.

#include "radio/radio.h"

class RadioInspector {
public:
    explicit RadioInspector(const Radio& radio) : radio(radio) {}

    const ReceiverTable& heardPeers() const { return radio.receivers; }
    const RadioAudio& sound() const { return *radio.audio; }

private:
    const Radio& radio;
};
