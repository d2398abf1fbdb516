#pragma once
// Runs actions at their scenario times, in the order they were scheduled within one time.

#include "common/lag_stats.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <queue>
#include <vector>

namespace sim {

class Scheduler : public QObject {
    Q_OBJECT

public:
    using Action = std::function<void()>;

    explicit Scheduler(QObject* parent = nullptr);

    void start(double epochMs);  // scenario time 0, on the monotonic clock
    void stop();
    void at(double scenarioMs, Action action);
    double now() const;  // scenario ms
    double epochMs() const { return epochMs_; }
    // How late the actions ran, by this process's own clock.
    const LagStats& lateness() const { return lateness_; }

private slots:
    void fire();

private:
    struct Item {
        double atMs;
        long long sequence;
        Action action;
    };
    struct Later {
        bool operator()(const Item& a, const Item& b) const {
            return a.atMs != b.atMs ? a.atMs > b.atMs : a.sequence > b.sequence;
        }
    };

    void arm();

    QTimer timer_;
    std::priority_queue<Item, std::vector<Item>, Later> queue_;
    LagStats lateness_;
    long long sequence_ = 0;
    double epochMs_ = 0;
    bool running_ = false;
};

}  // namespace sim
