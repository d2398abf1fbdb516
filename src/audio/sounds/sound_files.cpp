/*
 * Finds a built-in sound by exact, case-sensitive name, walking the table in order.
 */
#include "sounds/sound_files.h"

const SoundFile* findSoundFile(std::string_view name) {
    for (size_t i = 0; i < kSoundFileCount; ++i) {
        if (name == kSoundFiles[i].name) {
            return &kSoundFiles[i];
        }
    }
    return nullptr;
}
