#pragma once
// A beep as the player set its radio's output: the client plays the beeps from WAV files, in
// both ears at their own level, so a beep meant for one ear or at another volume needs a file
// of its own.

#include "mixer/ear.h"
#include "sounds/sound_files.h"

#include <string>

// The sound's WAV bytes for that ear at that gain (kept as keptEar and keptGain keep them).
// Both ears at gain 1: the bytes as they are. Otherwise a 16-bit PCM stereo WAV at the sound's
// rate, with the sound (a stereo sound mixed to mono first) times the gain, saturating, in the
// ear's channel and silence in the other, or in both channels for both ears. Empty when the
// sound is not a 16-bit PCM WAV of one or two channels.
std::string placedBeep(const SoundFile& sound, Ear ear, float gain);
