/*
 * Puts the compiled-in beeps on disk and hands out their paths for the client to play.
 * installBeepFiles() has to succeed first: it sets beepFolder, and while that is empty both path
 * functions return "". Variants for one ear or another volume are made on request in the same
 * folder.
 */
#include "beep_files.h"

#include "host/host.h"
#include "platform_services.h"
#include "sounds/placed_beep.h"
#include "sounds/sound_files.h"

namespace {

const char* const kBeeps[] = {"rbt_short.wav", "rbt_long.wav", "beep_in_long.wav"};

std::string beepFolder;  // empty while the files are not in place

// An unknown name gives empty bytes, which installBeepFiles() counts as failure.
std::string soundBytes(const char* name) {
    const SoundFile* file = findSoundFile(name);
    return file != nullptr ? std::string(reinterpret_cast<const char*>(file->bytes), file->size) : std::string();
}

// Writes the file whole or not at all, so that the client never plays half a beep.
bool holdsOrWrites(const std::string& path, const std::string& bytes) {
    // Both callers refuse empty bytes first, so a file that reads as empty never passes for a
    // match.
    if (services::readFile(path) == bytes) {
        return true;
    }
    return services::writeFileAtomically(path, bytes) && services::readFile(path) == bytes;
}

}  // namespace

bool installBeepFiles(const std::string& configFolder) {
    // Cleared first, so that a failed install leaves no earlier folder in use.
    forgetBeepFiles();
    const std::string folder = services::childPath(configFolder, "valdra_radio/sounds");
    bool ok = !configFolder.empty() && services::makeFolders(folder);
    for (const char* name : kBeeps) {
        const std::string bytes = soundBytes(name);
        // After the first failure ok stays false and no further file is written.
        ok = ok && !bytes.empty() && holdsOrWrites(services::childPath(folder, name), bytes);
    }
    if (!ok) {
        logNotice("cannot write the beep sounds to " + services::clientPath(folder) + "; the radios work without beeps",
                  kLogWarning);
        return false;
    }
    beepFolder = folder;
    return true;
}

void forgetBeepFiles() {
    beepFolder.clear();
}

std::string beepFilePath(const char* name) {
    return beepFolder.empty() ? std::string() : services::clientPath(services::childPath(beepFolder, name));
}

std::string placedBeepFilePath(const char* name, Ear ear, int volumePercent) {
    const SoundFile* sound = findSoundFile(name);
    if (beepFolder.empty() || sound == nullptr) {
        return std::string();
    }
    const std::string stem = std::string(name).substr(0, std::string(name).rfind('.'));
    const char* side = ear == Ear::Left ? "left" : ear == Ear::Right ? "right" : "both";
    // "rbt_short.wav" for the left ear at 50 percent becomes "rbt_short_left_50.wav", made with a
    // volume of 0.5.
    const std::string file = stem + "_" + side + "_" + std::to_string(volumePercent) + ".wav";
    const std::string path = services::childPath(beepFolder, file);
    const std::string bytes = placedBeep(*sound, ear, static_cast<float>(volumePercent) / 100.0f);
    if (bytes.empty() || !holdsOrWrites(path, bytes)) {
        logNotice("cannot write the beep " + services::clientPath(path) + "; that radio plays it no more", kLogWarning);
        // Only this variant fails; beepFolder stays set for the others.
        return std::string();
    }
    return services::clientPath(path);
}
