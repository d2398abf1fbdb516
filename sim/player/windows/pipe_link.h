#pragma once
// The bridge's end of the frames over its standard input and output: a reader thread sorts
// what arrives by channel, each channel's thread takes its own. Slot calls wait for their
// answer on their channel; a request that arrives on the main channel meanwhile (the client
// asked before it saw the call) is kept for the main thread's next turn.

#include "player/windows/bridge_protocol.h"

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class PipeLink {
public:
    using Frame = std::vector<uint8_t>;

    // wake: called on the reader thread when a frame for the main channel arrived or the
    // client is gone.
    PipeLink(HANDLE input, HANDLE output, std::function<void()> wake);
    ~PipeLink();
    PipeLink(const PipeLink&) = delete;
    PipeLink& operator=(const PipeLink&) = delete;

    void start();
    void send(bridge::Channel channel, const bridge::FrameWriter& frame);
    // The next request on the channel; false when the client is gone. Waits when asked to.
    bool nextRequest(bridge::Channel channel, bool wait, Frame* request);
    // Sends a slot call and waits for its answer; false when the client is gone.
    bool call(bridge::Channel channel, const bridge::FrameWriter& frame, Frame* answer);
    bool closed() const;

private:
    void readLoop();
    bool readExactly(void* data, DWORD size);
    bool takeFrame(bridge::Channel channel, bool wait, Frame* frame, std::unique_lock<std::mutex>& lock);

    HANDLE input_;
    HANDLE output_;
    std::function<void()> wake_;
    std::thread reader_;
    std::mutex writeMutex_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Frame> queues_[bridge::kChannelCount];
    std::deque<Frame> deferred_[bridge::kChannelCount];
    bool closed_ = false;
};
