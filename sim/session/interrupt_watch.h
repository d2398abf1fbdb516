#pragma once
// Turns Ctrl-C and SIGTERM into an orderly end of the event loop, so that the player
// processes, their X servers and xclip are stopped by the objects that started them.

#include <QObject>

class QSocketNotifier;

namespace sim {

class InterruptWatch : public QObject {
    Q_OBJECT

public:
    explicit InterruptWatch(QObject* parent = nullptr);

signals:
    void interrupted(int signal);

private slots:
    void onSignal();

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace sim
