#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>

namespace brevane
{

// A message-thread timer for objects that hosts may create and destroy on any thread (JUCE's
// LV2 wrapper does both on the host's thread). A plain juce::Timer member can be freed while
// the message thread is inside its callback; here the callback runs under a lock that close()
// takes, and the juce::Timer itself is only ever deleted on the message thread.
class BV_DetachableTimer
{
public:
    explicit BV_DetachableTimer (std::function<void()> callback);
    ~BV_DetachableTimer();

    // From any thread while open.
    void start (int intervalMs);
    void stop();
    bool isRunning() const noexcept;
    int getInterval() const noexcept;

    // After this returns the callback is not running and never runs again. Any thread.
    void close();

private:
    struct Ticker;
    std::unique_ptr<Ticker> ticker;

    JUCE_DECLARE_NON_COPYABLE (BV_DetachableTimer)
};

} // namespace brevane
