#pragma once
// The interface-26 client plays beeps from files: the compiled-in sounds are kept as files in
// the plugin's own folder under the user's configuration folder.

#include "mixer/ear.h"

#include <string>

// Writes each beep's compiled-in bytes to "<config>valdra_radio/sounds/NAME", where missing or
// different, and checks each byte for byte; false (logged once) when the folder cannot hold
// them, and the radios then play no beeps.
bool installBeepFiles(const std::string& configFolder);
void forgetBeepFiles();

// The file of a beep ("rbt_short.wav", "rbt_long.wav", "beep_in_long.wav") as the client takes
// it; "" when there is none.
std::string beepFilePath(const char* name);

// The file of a beep made for a radio that plays in one ear or at another volume (placedBeep),
// "<name>_<ear>_<volume>.wav" beside the others, written where missing or different; "" when
// it cannot be (logged), and that radio then plays no such beep.
std::string placedBeepFilePath(const char* name, Ear ear, int volumePercent);
