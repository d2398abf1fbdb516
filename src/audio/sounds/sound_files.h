#pragma once
// The beep sounds the module carries: the WAV files of src/audio/sounds, byte for byte, compiled
// in as arrays generated at build time.

#include <cstddef>
#include <string_view>

struct SoundFile {
    const char* name;  // the file's name: "rbt_short.wav", "rbt_long.wav", "beep_in_long.wav"
    const unsigned char* bytes;
    size_t size;
};

// The generated table.
extern const SoundFile kSoundFiles[];
extern const size_t kSoundFileCount;

// The sound of that file name; null when the module carries none.
const SoundFile* findSoundFile(std::string_view name);
