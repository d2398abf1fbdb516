#include "player/audio_capture.h"

#include <QFile>

#include <cstdint>
#include <cstring>

namespace sim {

namespace {

const char kMagic[8] = {'V', 'A', 'L', 'C', 'A', 'P', '1', '\n'};

struct BlockHead {
    uint16_t speaker;
    uint16_t channels;
    uint32_t frames;
    int64_t firstSample;
};

}  // namespace

void AudioCapture::writeHead(std::FILE* file, double startMs) {
    std::fwrite(kMagic, 1, sizeof kMagic, file);
    std::fwrite(&startMs, sizeof startMs, 1, file);
}

void AudioCapture::writeBlock(std::FILE* file, ClientId speaker, int channels, long long firstSample,
                              const std::vector<short>& samples) {
    const BlockHead head{speaker, static_cast<uint16_t>(channels), static_cast<uint32_t>(samples.size() / channels),
                         firstSample};
    std::fwrite(&head, sizeof head, 1, file);
    std::fwrite(samples.data(), sizeof(short), samples.size(), file);
}

bool AudioCapture::read(const QString& path) {
    blocks_.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    const char* at = bytes.constData();
    const char* end = at + bytes.size();
    if (end - at < static_cast<long>(sizeof kMagic + sizeof startMs_) || std::memcmp(at, kMagic, sizeof kMagic) != 0) {
        return false;
    }
    std::memcpy(&startMs_, at + sizeof kMagic, sizeof startMs_);
    at += sizeof kMagic + sizeof startMs_;
    while (end - at >= static_cast<long>(sizeof(BlockHead))) {
        BlockHead head;
        std::memcpy(&head, at, sizeof head);
        at += sizeof head;
        const size_t count = static_cast<size_t>(head.frames) * head.channels;
        if (head.channels == 0 || static_cast<size_t>(end - at) < count * sizeof(short)) {
            break;
        }
        Block block;
        block.speaker = head.speaker;
        block.channels = head.channels;
        block.firstSample = head.firstSample;
        block.samples.resize(count);
        std::memcpy(block.samples.data(), at, count * sizeof(short));
        at += count * sizeof(short);
        blocks_.push_back(std::move(block));
    }
    return true;
}

}  // namespace sim
