/*
 * Carries length-prefixed frames between the client's pipes and the bridge's threads. A reader
 * thread cuts the input into frames and queues them by channel; the threads that own the channels
 * take them from there, either as requests or as answers to a call of their own. One mutex guards
 * the queues, the deferred requests and the closed flag, and another keeps outgoing frames whole.
 * Once the input ends, waiting threads are released and take what is left in their queues before
 * they see the end.
 */
#include "player/windows/pipe_link.h"

PipeLink::PipeLink(HANDLE input, HANDLE output, std::function<void()> wake)
    : input_(input), output_(output), wake_(std::move(wake)) {}

PipeLink::~PipeLink() {
    // The reader blocks in ReadFile until the client closes its end; the process ends then.
    if (reader_.joinable()) {
        reader_.detach();
    }
}

void PipeLink::start() {
    reader_ = std::thread([this] { readLoop(); });
}

// The header is four length bytes and the channel: a payload of 3 bytes on channel 1 goes out as 3
// 0 0 0 1 and then the payload, 8 bytes in all.
void PipeLink::send(bridge::Channel channel, const bridge::FrameWriter& frame) {
    const std::vector<uint8_t>& payload = frame.bytes();
    std::vector<uint8_t> bytes(5 + payload.size());
    const uint32_t length = static_cast<uint32_t>(payload.size());
    std::memcpy(bytes.data(), &length, sizeof length);
    bytes[4] = channel;
    std::memcpy(bytes.data() + 5, payload.data(), payload.size());
    // Held until the whole frame is out, since WriteFile may take it in pieces and another
    // thread's frame must not land in between.
    std::lock_guard<std::mutex> lock(writeMutex_);
    size_t written = 0;
    while (written < bytes.size()) {
        DWORD done = 0;
        if (!WriteFile(output_, bytes.data() + written, static_cast<DWORD>(bytes.size() - written), &done, nullptr) ||
            done == 0) {
            return;  // the client is gone; the reader finds out too
        }
        written += done;
    }
}

bool PipeLink::nextRequest(bridge::Channel channel, bool wait, Frame* request) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Deferred requests came in before whatever is still queued, so they go first to keep the
    // client's order.
    if (!deferred_[channel].empty()) {
        *request = std::move(deferred_[channel].front());
        deferred_[channel].pop_front();
        return true;
    }
    // Without waiting, false can also mean that nothing has arrived yet; closed() tells the two
    // apart.
    return takeFrame(channel, wait, request, lock);
}

bool PipeLink::call(bridge::Channel channel, const bridge::FrameWriter& frame, Frame* answer) {
    send(channel, frame);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!takeFrame(channel, true, answer, lock)) {
            return false;
        }
        if (!answer->empty() && answer->front() == bridge::kSlotReturn) {
            return true;
        }
        // A request that crossed with the call is set aside rather than run here; nextRequest
        // hands it out later.
        deferred_[channel].push_back(std::move(*answer));
    }
}

bool PipeLink::closed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

bool PipeLink::takeFrame(bridge::Channel channel, bool wait, Frame* frame, std::unique_lock<std::mutex>& lock) {
    if (wait) {
        // The wait releases the mutex, so the reader can queue frames meanwhile. A closed link
        // ends the wait, but a frame already queued is still returned.
        arrived_.wait(lock, [&] { return closed_ || !queues_[channel].empty(); });
    }
    if (queues_[channel].empty()) {
        return false;
    }
    *frame = std::move(queues_[channel].front());
    queues_[channel].pop_front();
    return true;
}

void PipeLink::readLoop() {
    for (;;) {
        uint8_t head[5];
        if (!readExactly(head, sizeof head)) {
            break;
        }
        uint32_t length = 0;
        std::memcpy(&length, head, sizeof length);
        const uint8_t channel = head[4];
        // After a bad header the start of the next frame is unknown, so reading stops as if the
        // client had gone.
        if (length > bridge::kMaxFrameBytes || channel >= bridge::kChannelCount) {
            break;
        }
        Frame frame(length);
        if (length != 0 && !readExactly(frame.data(), length)) {
            break;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queues_[channel].push_back(std::move(frame));
        }
        arrived_.notify_all();
        if (channel == bridge::kMainChannel) {
            wake_();
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    arrived_.notify_all();
    // Comes after closed_ is set, so a main thread woken by it finds the link closed.
    wake_();
}

bool PipeLink::readExactly(void* data, DWORD size) {
    auto* bytes = static_cast<uint8_t*>(data);
    DWORD done = 0;
    while (done < size) {
        DWORD read = 0;
        // A pipe may deliver fewer bytes than asked for, hence the loop; zero bytes means the end
        // of the input.
        if (!ReadFile(input_, bytes + done, size - done, &read, nullptr) || read == 0) {
            return false;
        }
        done += read;
    }
    return true;
}
