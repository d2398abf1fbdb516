#pragma once
// The interface-26 client plays beeps from files: the compiled-in sounds are kept as files in
// the plugin's own folder under the user's configuration folder.

#include <QString>

// Writes ":/sound/NAME" to "<config>valdra_radio/sounds/NAME" for each beep, where missing or
// different, and checks each byte for byte; false (logged once) when the folder cannot hold
// them, and the radios then play no beeps.
bool installBeepFiles(const QString& configFolder);
void forgetBeepFiles();

// The file of a beep ("rbt_short.wav", "rbt_long.wav", "beep_in_long.wav"); "" when there is none.
QByteArray beepFilePath(const char* name);
