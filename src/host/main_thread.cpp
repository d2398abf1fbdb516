/*
 * Runs work on the thread of the Qt application object, directly or through its event loop.
 */
#include "host/main_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

void dispatchToMainThread(std::function<void()> work, bool wait) {
    QCoreApplication* application = QCoreApplication::instance();
    // A blocking queued call to the thread's own loop would deadlock.
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        guarded(work);
        return;
    }
    auto guardedWork = [work = std::move(work)] { guarded(work); };
    QMetaObject::invokeMethod(application, guardedWork, wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}
