#pragma once
// The player's end of a Windows player's bridge (sim/player/windows): the bridge runs under
// Wine as a child process whose standard input and output carry the frames of
// bridge_protocol.h. A reader thread sorts the frames by the thread that waits for them: the
// main thread (main and other channels) or the audio thread. A request waits for its answer
// and serves, meanwhile, the slot calls the module makes within it; slot calls the module
// makes on its own (a timer, its clipboard listener) are served on the main thread when it
// comes to them.

#include "player/windows/bridge_protocol.h"

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class BridgeProcess {
public:
    using Frame = std::vector<uint8_t>;
    // Serves one slot call or fault that arrived on the channel; answers with send().
    using SlotServer = std::function<void(bridge::Channel channel, const Frame& call)>;

    BridgeProcess(SlotServer server, std::function<void()> wake);
    ~BridgeProcess();  // ends the bridge: its input closed, then, if need be, killed
    BridgeProcess(const BridgeProcess&) = delete;
    BridgeProcess& operator=(const BridgeProcess&) = delete;

    // extraEnvironment: "NAME=value" entries over this process's environment.
    bool start(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
               std::string* error);
    void send(bridge::Channel channel, const bridge::FrameWriter& frame);
    // Sends the request and waits for its answer, serving slot calls meanwhile; false: the
    // bridge is gone.
    bool request(bridge::Channel channel, const bridge::FrameWriter& frame, Frame* done);
    // Main thread: serves the slot calls that are waiting; false when there were none.
    bool serveWaiting();
    bool gone() const { return gone_; }

private:
    enum Waiter { kMainWaiter = 0, kAudioWaiter = 1 };
    struct Arrival {
        bridge::Channel channel;
        Frame frame;
    };

    static Waiter waiterOf(bridge::Channel channel);
    void readLoop();
    bool readExactly(void* data, size_t size);
    bool take(Waiter waiter, bool wait, Arrival* arrival);
    void stop();

    SlotServer server_;
    std::function<void()> wake_;
    pid_t pid_ = -1;
    int input_ = -1;   // the bridge's standard input, written here
    int output_ = -1;  // its standard output, read here
    std::thread reader_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> gone_{false};
    std::mutex writeMutex_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Arrival> queues_[2];
};

}  // namespace sim
