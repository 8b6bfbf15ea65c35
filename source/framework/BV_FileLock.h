#pragma once

#include <juce_core/juce_core.h>

namespace brevane
{

// An exclusive lock on a lock file, held for the life of the object. The lock belongs to this
// object's own open file, not to the process: a host that loads two copies of the product (the
// VST3 and the LV2) gets one holder at a time, and closing some other descriptor of the file
// releases nothing. It also excludes programs that take a classic fcntl lock on the same file.
//
// The file is created when missing (empty, never written to), but never through a link: a
// link, a folder or anything else that is not a plain file is left alone and not locked.
class BV_FileLock
{
public:
    enum class State
    {
        locked,
        timedOut, // another holder kept it for the whole time
        unusable  // not a plain file, or it could not be opened or locked
    };

    BV_FileLock (const juce::File& lockFile, int timeoutMilliseconds);
    ~BV_FileLock();

    State getState() const noexcept { return state; }
    bool isLocked() const noexcept { return state == State::locked; }

private:
   #if JUCE_WINDOWS
    std::unique_ptr<juce::InterProcessLock> lock;
   #else
    int fd = -1;
   #endif
    State state = State::unusable;

    JUCE_DECLARE_NON_COPYABLE (BV_FileLock)
};

} // namespace brevane
