#pragma once
// Where each radio set plays and how loud, as the player set it up: for each set an ear
// (left, right or both) and a volume (0 to 200 %). Each key comes from the environment
// (VALDRA_SHORT_RADIO_EAR, VALDRA_SHORT_RADIO_VOLUME, VALDRA_LONG_RADIO_EAR,
// VALDRA_LONG_RADIO_VOLUME), else from the settings file (shortRadioEar, shortRadioVolume,
// longRadioEar, longRadioVolume), else it keeps its default: both ears at 100 %.

#include "radio/radio_output.h"

#include <optional>
#include <string_view>

struct RadioSettings {
    RadioOutput shortRange;
    RadioOutput longRange;
};

// The environment variables of each set's two keys, winning over the file.
inline constexpr char kShortRadioEarVariable[] = "VALDRA_SHORT_RADIO_EAR";
inline constexpr char kShortRadioVolumeVariable[] = "VALDRA_SHORT_RADIO_VOLUME";
inline constexpr char kLongRadioEarVariable[] = "VALDRA_LONG_RADIO_EAR";
inline constexpr char kLongRadioVolumeVariable[] = "VALDRA_LONG_RADIO_VOLUME";

// Read anew when a game starts, so that a change holds from the next game on, and when the
// settings window saves. A value that is none of the above is a warning in the client's log
// and its key keeps the default; when any key is set, an information line says what the
// radios play as. Unreported, nothing is logged: what the settings window shows.
RadioSettings readRadioSettings(bool reported = true);

// "left", "right" or "both".
const char* earName(RadioEar ear);
// Where a set plays, as the log line and the info panel say it: "the left ear", "the right
// ear" or "both ears".
const char* earText(RadioEar ear);

// The texts a key takes: "left", "right", "both" in any case; a whole number from 0 to 200,
// with or without a "%" after it, with or without a space before the "%" ("80 %", as the log
// line writes a volume).
std::optional<RadioEar> earFromText(std::string_view text);
std::optional<int> volumeFromText(std::string_view text);
