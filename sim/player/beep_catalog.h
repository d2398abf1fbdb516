#pragma once
// Tells which beep a sound the plugin created is, by comparing its bytes with the
// project's beep files (compiled into the simulator as well), and in which ear and at what
// level a file made from one of them plays it.

#include <QString>

#include <vector>

namespace sim {

class BeepCatalog {
public:
    // A beep file as the player hears it.
    struct Heard {
        QString name = "unknown";  // as identify() names it
        QString ear = "both";      // "left", "right", "both"; "" for a silent copy
        double level = 1;          // against the beep's own file
    };

    BeepCatalog();

    // "long-start", "long-end", "short-end", or "unknown".
    QString identify(const std::vector<unsigned char>& bytes) const;
    // One of the beep files as it is, or a 16-bit stereo copy of one at its rate with the beep
    // times a gain (rounded, saturating) in one channel and silence in the other, or in both.
    Heard identifyPlaced(const std::vector<unsigned char>& bytes) const;

private:
    struct Entry {
        QString name;
        QByteArray bytes;
        std::vector<short> samples;  // mono
        int sampleRate = 0;
    };
    static bool placedCopyOf(const Entry& entry, const std::vector<short>& stereo, Heard* heard);

    std::vector<Entry> entries_;
};

}  // namespace sim
