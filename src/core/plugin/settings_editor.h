#pragma once
// The settings window's side in the core: the values in force, with the environment variables
// that set some of them; the check of what the player typed; and taking it: the settings file
// written, the channel taken from it at the next move into the game's channel, each radio
// set's ear and volume at once for the game running.

#include "settings_window.h"

#include <string>

// The values in force now: the running game's radios (else those a game would start with),
// the channel the next move goes to. Main thread.
services::SettingsForm settingsInForce();

// Why the form cannot be taken, one line per field that is wrong ("" when it can). Reads the
// form alone, so any thread may call it.
std::string settingsFormProblems(const services::SettingsForm& form);

// Writes the editable fields into the settings file and applies them; "" when done, else why
// not (the file then stays as it was). Main thread.
std::string saveSettingsForm(const services::SettingsForm& form);

// The window's actions: filled with settingsInForce, checked and saved by the two others;
// none lets an exception through.
services::SettingsActions settingsActions();
