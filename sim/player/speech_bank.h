#pragma once
// Spoken phrases for the simulated players: each player's words in a voice of its own,
// rendered once by espeak-ng and kept as 48 kHz mono WAV files in a cache folder.

#include "scenario/scenario.h"

#include <QString>

#include <vector>

namespace sim {

struct SpeechVoice {
    QString text;
    QString voice;   // an espeak-ng voice name with its variant, "en+m3"
    int pitch = 50;  // espeak-ng's 0 to 99
};

class SpeechBank {
public:
    // The player's "says" text, or its name and call sign; the voice and pitch follow the
    // player's index so that neighbours in the list sound different.
    static SpeechVoice voiceFor(const PlayerSetup& player, int index);
    // "alpha, call sign two one" for alpha with client id 21.
    static QString defaultPhrase(const PlayerSetup& player);

    // The WAV file of each voice, in order, rendered into cacheDir unless already there. A
    // voice that cannot be had (no espeak-ng or sox, a render that fails) answers no files at
    // all and one line in *note telling why and that the speech-like signal stands in.
    static std::vector<QString> prepare(const std::vector<SpeechVoice>& voices, const QString& cacheDir, QString* note);
    // Where the rendered phrases live.
    static QString cacheFileName(const SpeechVoice& voice);
    // VALDRA_SPEECH_CACHE when set, else valdra-sim/speech in the user's cache folder.
    static QString defaultCacheDir();

    // The samples of a 48 kHz mono 16-bit WAV file, the quiet ends cut off and scaled so that
    // the loudest is `peak`; empty when the file is unreadable, of another format, or silent.
    static std::vector<short> load(const QString& wavFile, short peak);

private:
    static bool render(const SpeechVoice& voice, const QString& cacheDir, const QString& file, QString* why);
    static bool isUsable(const QString& wavFile);
};

}  // namespace sim
