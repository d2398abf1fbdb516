#pragma once
// What a player's plugin made of the sound, kept for rendering the session afterwards: the
// voices its playback callback changed and the noise its mixed-playback callback added, each
// a block of 16-bit samples at the sample the client's audio thread had reached.
//
// The file is written by the player's audio thread as it goes (no growing memory) and read by
// the coordinator once the session is over; both are processes of the same machine and build,
// so the numbers are in its own byte order.

#include "host/voice_types.h"

#include <QString>

#include <cstdio>
#include <vector>

namespace sim {

class AudioCapture {
public:
    static constexpr ClientId kMix = 0;  // the blocks of noise added to the mix

    struct Block {
        ClientId speaker = 0;
        int channels = 1;
        long long firstSample = 0;
        std::vector<short> samples;  // interleaved
    };

    // The monotonic time of sample 0 of the audio thread.
    static void writeHead(std::FILE* file, double startMs);
    static void writeBlock(std::FILE* file, ClientId speaker, int channels, long long firstSample,
                           const std::vector<short>& samples);

    // False when the file is missing or not such a file; a cut-off last block is left out.
    bool read(const QString& path);

    double startMs() const { return startMs_; }
    const std::vector<Block>& blocks() const { return blocks_; }

private:
    double startMs_ = 0;
    std::vector<Block> blocks_;
};

}  // namespace sim
