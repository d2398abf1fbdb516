// The main thread is the application object's, where the clipboard and the timers work.

#include "platform_services.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace services {

// The client's application object is all the Qt services need.
void startServices() {}
void stopServices() {}

bool onMainThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

bool dispatchToMainThread(std::function<void()> work, bool wait) {
    if (onMainThread()) {
        work();
        return true;
    }
    return QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work),
                                     wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

}  // namespace services
