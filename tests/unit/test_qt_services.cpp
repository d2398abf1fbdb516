// The Linux platform's timer, its QTimer and clock under the logic every platform shares
// (test_sliding_deadline_timer.cpp holds that logic to its rules on a scripted clock): a
// restart with a later deadline only moves it, one with an earlier deadline fires then, and
// either way it fires once. Real time, with margins of seconds, so that a loaded machine
// cannot turn a late check into a failure.
#include "platform_services.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the event loop until the condition holds or the time is up; the time waited.
qint64 processEventsUntil(const std::function<bool()>& done, qint64 limitMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return waited.elapsed();
}

TEST(QtTimer, ALaterDeadlineMovesItAndItFiresOnceThen) {
    int fired = 0;
    const std::unique_ptr<services::Timer> timer = services::makeSingleShotTimer([&] { ++fired; });
    QElapsedTimer since;
    since.start();
    timer->start(200);
    timer->start(2500);  // moves the deadline: the QTimer armed for 200 ms arms itself again
    processEventsUntil([] { return false; }, 1000);
    EXPECT_EQ(fired, 0) << "fired before its moved deadline";
    EXPECT_TRUE(timer->active());
    EXPECT_GT(timer->remainingMs(), 0);
    EXPECT_LE(timer->remainingMs(), 1500);
    processEventsUntil([&] { return fired > 0; }, 10000);
    EXPECT_EQ(fired, 1);
    EXPECT_GE(since.elapsed(), 2490);
    EXPECT_FALSE(timer->active());
    EXPECT_EQ(timer->remainingMs(), -1);
    processEventsUntil([] { return false; }, 300);
    EXPECT_EQ(fired, 1) << "a single-shot timer fires once";
}

TEST(QtTimer, AnEarlierDeadlineFiresEarlier) {
    int fired = 0;
    const std::unique_ptr<services::Timer> timer = services::makeSingleShotTimer([&] { ++fired; });
    QElapsedTimer since;
    since.start();
    timer->start(8000);
    timer->start(100);
    processEventsUntil([&] { return fired > 0; }, 6000);
    EXPECT_EQ(fired, 1);
    EXPECT_LT(since.elapsed(), 6000) << "waited for the first, later deadline";
}

TEST(QtTimer, StoppedItDoesNotFire) {
    int fired = 0;
    const std::unique_ptr<services::Timer> timer = services::makeSingleShotTimer([&] { ++fired; });
    timer->start(50);
    timer->start(100);
    timer->stop();
    EXPECT_FALSE(timer->active());
    processEventsUntil([] { return false; }, 400);
    EXPECT_EQ(fired, 0);
    timer->start(50);  // and starts again after a stop
    processEventsUntil([&] { return fired > 0; }, 5000);
    EXPECT_EQ(fired, 1);
}

}  // namespace
