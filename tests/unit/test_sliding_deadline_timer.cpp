// The services' timer logic that every platform shares, on a clock and a system timer of the
// test's own: a restart with a later deadline only moves it, the system timer coming early is
// armed again for what is left, a restart with an earlier deadline arms it at once. The
// Linux and the Windows timers are thin shells around it.
#include "sliding_deadline_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The system timer as the logic drives it: each arming and disarming recorded, the clock
// moved by hand, the system timer's coming called by hand.
class ScriptedTimer final : public SlidingDeadlineTimer {
public:
    explicit ScriptedTimer(std::function<void()> fired) : SlidingDeadlineTimer(std::move(fired)) {}

    void advance(Duration by) { clock += by; }
    // The system timer comes now.
    void come() { systemTimerCame(); }

    std::vector<int> armings;  // the milliseconds of each arming
    int disarmings = 0;

private:
    Duration now() const override { return clock; }
    void armSystemTimer(int milliseconds) override { armings.push_back(milliseconds); }
    void disarmSystemTimer() override { ++disarmings; }

    Duration clock = 1h;  // any fixed moment
};

TEST(SlidingDeadlineTimer, ALaterDeadlineOnlyMovesItAndTheSystemTimerIsArmedAgainForTheRest) {
    int fired = 0;
    ScriptedTimer timer([&] { ++fired; });
    EXPECT_FALSE(timer.active());
    EXPECT_EQ(timer.remainingMs(), -1);
    timer.start(200);
    EXPECT_EQ(timer.armings, std::vector<int>{200});
    timer.advance(50ms);
    timer.start(1000);
    EXPECT_EQ(timer.armings, std::vector<int>{200}) << "a later deadline arms nothing";
    EXPECT_EQ(timer.remainingMs(), 1000);
    timer.advance(150ms);
    timer.come();
    EXPECT_EQ(fired, 0) << "fired at the first deadline";
    EXPECT_TRUE(timer.active());
    EXPECT_EQ(timer.armings, (std::vector<int>{200, 850}));
    timer.advance(850ms);
    timer.come();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.active());
    EXPECT_EQ(timer.remainingMs(), -1);
    timer.come();
    EXPECT_EQ(fired, 1) << "a single-shot timer fires once";
    EXPECT_EQ(timer.armings.size(), 2u);
}

TEST(SlidingDeadlineTimer, ARestartWithAnEarlierDeadlineArmsAtOnce) {
    int fired = 0;
    ScriptedTimer timer([&] { ++fired; });
    timer.start(8000);
    timer.advance(10ms);
    timer.start(100);
    EXPECT_EQ(timer.armings, (std::vector<int>{8000, 100})) << "the system timer still comes at the first deadline";
    EXPECT_EQ(timer.remainingMs(), 100);
    timer.advance(100ms);
    timer.come();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.active());
}

TEST(SlidingDeadlineTimer, StoppedItDisarmsAndDoesNotFire) {
    int fired = 0;
    ScriptedTimer timer([&] { ++fired; });
    timer.start(50);
    timer.stop();
    EXPECT_EQ(timer.disarmings, 1);
    EXPECT_FALSE(timer.active());
    EXPECT_EQ(timer.remainingMs(), -1);
    timer.advance(50ms);
    timer.come();  // one that was on its way already
    EXPECT_EQ(fired, 0);
    timer.start(300);  // started again after a stop, it arms again, even for a later deadline
    EXPECT_EQ(timer.armings, (std::vector<int>{50, 300}));
    timer.advance(300ms);
    timer.come();
    EXPECT_EQ(fired, 1);
}

// The logic gives whole milliseconds, cut down; a platform that must not come early rounds
// its arming up itself (the Windows timer adds one).
TEST(SlidingDeadlineTimer, TheTimeLeftIsInWholeMillisecondsCutDown) {
    int fired = 0;
    ScriptedTimer timer([&] { ++fired; });
    timer.start(100);
    timer.advance(300us);
    EXPECT_EQ(timer.remainingMs(), 99);
    timer.advance(99ms);
    timer.come();  // 0.7 ms early
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(timer.armings, (std::vector<int>{100, 0}));
    EXPECT_EQ(timer.remainingMs(), 0);
    timer.advance(700us);
    timer.come();
    EXPECT_EQ(fired, 1);
}

TEST(SlidingDeadlineTimer, ANegativeTimeIsNoTimeAndALateSystemTimerFires) {
    int fired = 0;
    ScriptedTimer timer([&] { ++fired; });
    timer.start(-5);
    EXPECT_EQ(timer.armings, std::vector<int>{0});
    EXPECT_EQ(timer.remainingMs(), 0);
    timer.advance(3s);
    EXPECT_EQ(timer.remainingMs(), 0);
    timer.come();
    EXPECT_EQ(fired, 1);
}

// The idle timer's callback may start its timer again: it arms anew.
TEST(SlidingDeadlineTimer, StartedAgainFromItsOwnCallbackItArmsAgain) {
    int fired = 0;
    ScriptedTimer* self = nullptr;
    ScriptedTimer timer([&] {
        if (++fired == 1) {
            self->start(40);
        }
    });
    self = &timer;
    timer.start(20);
    timer.advance(20ms);
    timer.come();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(timer.active());
    EXPECT_EQ(timer.armings, (std::vector<int>{20, 40}));
    timer.advance(40ms);
    timer.come();
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(timer.active());
}

}  // namespace
