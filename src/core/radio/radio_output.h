#pragma once
// Where and how loud a radio set plays, as the player set it: everything the set makes (the
// voices heard over it, its hiss, its beeps) comes from its ear at its volume.

enum class RadioEar { Both, Left, Right };

struct RadioOutput {
    static constexpr int kMaxVolumePercent = 200;

    RadioEar ear = RadioEar::Both;
    int volumePercent = 100;  // 0..kMaxVolumePercent; 100 is the set's own level

    // Both ears at 100 %: the sound of a set nobody set up.
    bool isDefault() const { return ear == RadioEar::Both && volumePercent == 100; }
    bool operator==(const RadioOutput& other) const { return ear == other.ear && volumePercent == other.volumePercent; }
    bool operator!=(const RadioOutput& other) const { return !(*this == other); }
};
