#include "BV_DetachableTimer.h"

namespace brevane
{

struct BV_DetachableTimer::Ticker final : juce::Timer
{
    explicit Ticker (std::function<void()> c) : callback (std::move (c)) {}

    void timerCallback() override
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (closed)
            return;

        inCallback = true;
        callback();
        inCallback = false;
    }

    const std::function<void()> callback;
    std::mutex lock;
    bool closed = false;     // under lock
    bool inCallback = false; // message thread only
};

BV_DetachableTimer::BV_DetachableTimer (std::function<void()> callback)
    : ticker (std::make_unique<Ticker> (std::move (callback)))
{
}

BV_DetachableTimer::~BV_DetachableTimer()
{
    close();
}

void BV_DetachableTimer::start (int intervalMs)
{
    if (ticker != nullptr)
        ticker->startTimer (intervalMs);
}

void BV_DetachableTimer::stop()
{
    if (ticker != nullptr)
        ticker->stopTimer();
}

bool BV_DetachableTimer::isRunning() const noexcept
{
    return ticker != nullptr && ticker->isTimerRunning();
}

int BV_DetachableTimer::getInterval() const noexcept
{
    return ticker != nullptr ? ticker->getTimerInterval() : 0;
}

void BV_DetachableTimer::close()
{
    if (ticker == nullptr)
        return;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    const auto onMessageThread = mm == nullptr || mm->isThisTheMessageThread();
    const auto fromOwnCallback = onMessageThread && ticker->inCallback;

    if (fromOwnCallback)
    {
        ticker->closed = true; // the callback holds the lock already
    }
    else
    {
        // Waits for a callback in flight on the message thread; later ones return at once.
        const std::lock_guard<std::mutex> guard (ticker->lock);
        ticker->closed = true;
    }

    ticker->stopTimer();

    if (onMessageThread && ! fromOwnCallback)
    {
        ticker.reset();
        return;
    }

    // The message thread may be about to call this timer, or be inside its callback now: it
    // deletes the timer once it is done with it. Without a message loop nothing calls it.
    auto* detached = ticker.release();
    if (mm == nullptr || ! juce::MessageManager::callAsync ([detached] { delete detached; }))
        delete detached;
}

} // namespace brevane
