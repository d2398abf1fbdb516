/*
 * A signal's number travels through a pipe: the handler writes one byte, the event loop's notifier
 * sees the read end become ready, and onSignal emits interrupted outside signal context.
 */
#include "session/interrupt_watch.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>

namespace sim {

namespace {

int pipeEnds[2] = {-1, -1};

// Only what a signal handler may do: write the signal's number down.
void onSignalRaised(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    const ssize_t written = write(pipeEnds[1], &number, 1);
    (void)written;
}

}  // namespace

InterruptWatch::InterruptWatch(QObject* parent) : QObject(parent) {
    if (pipe(pipeEnds) != 0) {
        return;
    }
    // With the pipe full, write then fails at once instead of blocking inside the handler, and the
    // byte is dropped.
    fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InterruptWatch::onSignal);
    std::signal(SIGINT, onSignalRaised);
    std::signal(SIGTERM, onSignalRaised);
}

void InterruptWatch::onSignal() {
    unsigned char number = 0;
    if (read(pipeEnds[0], &number, 1) == 1) {
        emit interrupted(number);
    }
}

}  // namespace sim
