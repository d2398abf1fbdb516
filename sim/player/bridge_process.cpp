#include "player/bridge_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace sim {

namespace {

constexpr int kPollMs = 100;
constexpr int kQuitWaitMs = 10000;

void closeFd(int* fd) {
    if (*fd >= 0) {
        close(*fd);
        *fd = -1;
    }
}

// Whether an extra entry sets the same name as this "NAME=value" entry.
bool overridden(const char* entry, const std::vector<std::string>& extraEnvironment) {
    const char* equals = std::strchr(entry, '=');
    const size_t nameLength = equals != nullptr ? static_cast<size_t>(equals - entry) : std::strlen(entry);
    for (const std::string& extra : extraEnvironment) {
        if (extra.compare(0, nameLength + 1, std::string(entry, nameLength) + "=") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

BridgeProcess::BridgeProcess(SlotServer server, std::function<void()> wake)
    : server_(std::move(server)), wake_(std::move(wake)) {}

BridgeProcess::~BridgeProcess() {
    stop();
}

bool BridgeProcess::start(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                          std::string* error) {
    // A bridge that is gone must not end this process when it is written to.
    signal(SIGPIPE, SIG_IGN);
    int toBridge[2];
    int fromBridge[2];
    if (pipe2(toBridge, O_CLOEXEC) != 0) {
        *error = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(fromBridge, O_CLOEXEC) != 0) {
        *error = std::string("no pipe: ") + std::strerror(errno);
        close(toBridge[0]);
        close(toBridge[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toBridge[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromBridge[1], 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> environment;
    for (const std::string& entry : extraEnvironment) {
        environment.push_back(const_cast<char*>(entry.c_str()));
    }
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!overridden(*entry, extraEnvironment)) {
            environment.push_back(*entry);
        }
    }
    environment.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(toBridge[0]);
    close(fromBridge[1]);
    input_ = toBridge[1];
    output_ = fromBridge[0];
    if (spawned != 0) {
        pid_ = -1;
        *error = "cannot start " + arguments[0] + ": " + std::strerror(spawned);
        closeFd(&input_);
        closeFd(&output_);
        return false;
    }
    reader_ = std::thread([this] { readLoop(); });
    return true;
}

void BridgeProcess::send(bridge::Channel channel, const bridge::FrameWriter& frame) {
    const std::vector<uint8_t>& payload = frame.bytes();
    std::vector<uint8_t> bytes(5 + payload.size());
    const uint32_t length = static_cast<uint32_t>(payload.size());
    std::memcpy(bytes.data(), &length, sizeof length);
    bytes[4] = channel;
    std::memcpy(bytes.data() + 5, payload.data(), payload.size());
    std::lock_guard<std::mutex> lock(writeMutex_);
    size_t written = 0;
    while (written < bytes.size() && input_ >= 0) {
        const ssize_t done = write(input_, bytes.data() + written, bytes.size() - written);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return;  // gone: the reader sees the end too
        }
        written += static_cast<size_t>(done);
    }
}

bool BridgeProcess::request(bridge::Channel channel, const bridge::FrameWriter& frame, Frame* done) {
    send(channel, frame);
    Arrival arrival;
    while (take(waiterOf(channel), true, &arrival)) {
        const bool answer = !arrival.frame.empty() && arrival.frame.front() == bridge::kDone;
        if (answer && arrival.channel == channel) {
            *done = std::move(arrival.frame);
            return true;
        }
        if (!answer) {
            server_(arrival.channel, arrival.frame);
        }
    }
    return false;
}

bool BridgeProcess::serveWaiting() {
    bool served = false;
    Arrival arrival;
    while (take(kMainWaiter, false, &arrival)) {
        if (!arrival.frame.empty() && arrival.frame.front() != bridge::kDone) {
            server_(arrival.channel, arrival.frame);
            served = true;
        }
    }
    return served;
}

BridgeProcess::Waiter BridgeProcess::waiterOf(bridge::Channel channel) {
    return channel == bridge::kAudioChannel ? kAudioWaiter : kMainWaiter;
}

bool BridgeProcess::take(Waiter waiter, bool wait, Arrival* arrival) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wait) {
        arrived_.wait(lock, [&] { return gone_ || !queues_[waiter].empty(); });
    }
    if (queues_[waiter].empty()) {
        return false;
    }
    *arrival = std::move(queues_[waiter].front());
    queues_[waiter].pop_front();
    return true;
}

void BridgeProcess::readLoop() {
    while (!stopping_) {
        pollfd ready{output_, POLLIN, 0};
        const int polled = poll(&ready, 1, kPollMs);
        if (polled == 0 || (polled < 0 && errno == EINTR)) {
            continue;
        }
        uint8_t head[5];
        if (polled < 0 || !readExactly(head, sizeof head)) {
            break;
        }
        uint32_t length = 0;
        std::memcpy(&length, head, sizeof length);
        const auto channel = static_cast<bridge::Channel>(head[4]);
        if (length > bridge::kMaxFrameBytes || channel >= bridge::kChannelCount) {
            break;
        }
        Arrival arrival{channel, Frame(length)};
        if (length != 0 && !readExactly(arrival.frame.data(), length)) {
            break;
        }
        const Waiter waiter = waiterOf(channel);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queues_[waiter].push_back(std::move(arrival));
        }
        arrived_.notify_all();
        if (waiter == kMainWaiter && wake_) {
            wake_();
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        gone_ = true;
    }
    arrived_.notify_all();
}

bool BridgeProcess::readExactly(void* data, size_t size) {
    auto* bytes = static_cast<uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(output_, bytes + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

// The bridge ends when its input closes; one that does not is killed.
void BridgeProcess::stop() {
    {
        std::lock_guard<std::mutex> lock(writeMutex_);
        closeFd(&input_);
    }
    if (pid_ > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQuitWaitMs);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            usleep(10000);
        }
        pid_ = -1;
    }
    stopping_ = true;
    if (reader_.joinable()) {
        reader_.join();
    }
    closeFd(&output_);
}

}  // namespace sim
