#pragma once
// Which beeps each radio set plays, named by the module's sound files: every set ends a
// transmission with a beep of its own; the long-range set alone also beeps at its start. Each
// interface plays them its own way (radio_audio.h).

#include "radio/radio_set.h"

struct RadioBeeps {
    const char* endBeep;
    const char* startBeep;  // null for a set without one
};

constexpr RadioBeeps beepsOf(RadioSet set) {
    return set == RadioSet::LongRange ? RadioBeeps{"rbt_long.wav", "beep_in_long.wav"}
                                      : RadioBeeps{"rbt_short.wav", nullptr};
}
