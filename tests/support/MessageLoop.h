#pragma once

#include <juce_events/juce_events.h>

// JUCE's own message dispatch, which its runDispatchLoopUntil uses; the product is built
// without modal loops, and so without that function.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace vessmor::test
{
// Runs the message loop on this (the message) thread for about this long.
inline void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace vessmor::test
