/*
 * Tests that a timer held by an object can be closed on a thread other than the message thread, or
 * from inside its own callback, without a callback running against a freed owner. Each test builds
 * a TimedOwner whose callback touches the owner's own vector, starts its timer, then closes it on
 * a host thread or on the message thread. The test thread pumps the message loop while that
 * happens and afterwards checks the recorded event order or the count of calls after close.
 */
#include "MessageLoop.h"
#include "framework/BV_DetachableTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace brevane;

namespace
{

// Runs the message loop on this (the message) thread until the worker is done.
void dispatchUntilDone (std::thread& worker, const std::atomic<bool>& done)
{
    // Polls in 5 ms slices so timer callbacks keep being dispatched on this thread while the
    // worker runs.
    while (! done.load())
        vessmor::test::runMessageLoop (5);
    worker.join();
    // Drains what is left in the queue before the test reads its results.
    vessmor::test::runMessageLoop (20);
}

// An owner as a host would have it: made on one thread, freed on another, read by its timer.
struct TimedOwner
{
    explicit TimedOwner (std::function<void (TimedOwner&)> onTick)
        : tick (std::move (onTick)) {}

    // The destructor body runs before any member is destroyed, so close() happens while tick and
    // values are still alive for a callback in flight.
    ~TimedOwner() { timer.close(); }

    std::function<void (TimedOwner&)> tick;
    std::vector<int> values { 1, 2, 3 };
    // Declared last, so it is built after tick and values, which its callback reads, and destroyed
    // before them.
    BV_DetachableTimer timer { [this] { tick (*this); } };
};

} // namespace

TEST (TimerTeardown, ClosingOnAnotherThreadWaitsForTheCallbackInFlight)
{
    std::mutex eventsLock;
    std::vector<juce::String> events;
    auto record = [&] (const juce::String& e) { const std::lock_guard<std::mutex> g (eventsLock); events.push_back (e); };

    std::atomic<bool> entered { false }, done { false };

    auto* owner = new TimedOwner ([&] (TimedOwner& self)
    {
        // Stopping from inside the callback keeps it to one call, so exactly two events get
        // recorded.
        self.timer.stop();
        entered = true;
        // Holds the callback in flight while the host thread, released by entered, deletes the
        // owner.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        self.values.push_back (4); // still alive: the close waits for this
        record ("callback finished");
    });
    owner->timer.start (5);

    std::thread host ([&]
    {
        while (! entered.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        delete owner;
        record ("owner deleted");
        done = true;
    });

    dispatchUntilDone (host, done);

    // The order shows the delete waited: otherwise "owner deleted" would be recorded during the
    // callback's sleep.
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0], "callback finished");
    EXPECT_EQ (events[1], "owner deleted");
}

TEST (TimerTeardown, NoCallbackAfterCloseOnAnyThread)
{
    std::atomic<int> callsAfterClose { 0 };
    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        for (int i = 0; i < 200; ++i)
        {
            std::atomic<bool> closed { false };
            {
                TimedOwner owner ([&] (TimedOwner& self)
                {
                    if (closed.load())
                        ++callsAfterClose;
                    self.values.push_back ((int) self.values.size());
                });
                owner.timer.start (1);
                // i % 7 spreads the wait before close over 0 to 3 ms in 0.5 ms steps, so closes
                // land before, between and during ticks.
                std::this_thread::sleep_for (std::chrono::microseconds (500 * (i % 7)));
                owner.timer.close();
                closed = true;
                // Gives a late callback 200 microseconds to show itself while the owner is still
                // in scope.
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        }
        done = true;
    });

    dispatchUntilDone (host, done);
    EXPECT_EQ (callsAfterClose.load(), 0);
}

TEST (TimerTeardown, ClosingOnTheMessageThreadAndInsideItsOwnCallback)
{
    int calls = 0;
    auto owner = std::make_unique<TimedOwner> ([&] (TimedOwner& self)
    {
        ++calls;
        self.timer.close(); // deletes the timer it is called from
    });
    owner->timer.start (1);

    // Up to 100 rounds of 5 ms, stopping at the first tick.
    for (int i = 0; i < 100 && calls == 0; ++i)
        vessmor::test::runMessageLoop (5);

    vessmor::test::runMessageLoop (20);
    // One call only: the close inside the callback stops later ticks, and owner.reset() then
    // closes again in the destructor.
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (owner->timer.isRunning());
    owner.reset();
}
