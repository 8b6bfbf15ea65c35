#include "BV_FileLock.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace brevane
{

#if JUCE_WINDOWS

BV_FileLock::BV_FileLock (const juce::File& lockFile, int timeoutMilliseconds)
    : lock (std::make_unique<juce::InterProcessLock> ("Brevane-" + juce::String::toHexString (lockFile.getFullPathName().hashCode64())))
{
    state = lock->enter (timeoutMilliseconds) ? State::locked : State::timedOut;
}

BV_FileLock::~BV_FileLock()
{
    if (state == State::locked)
        lock->exit();
}

#else

namespace
{
    enum class Attempt { locked, busy, failed };

    Attempt tryToLock (int fd)
    {
       #ifdef F_OFD_SETLK
        // Open-file-description locks: owned by this open file like flock's, and seen by the
        // classic fcntl locks that older copies of the product and other programs take.
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        if (::fcntl (fd, F_OFD_SETLK, &range) == 0)
            return Attempt::locked;
       #else
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            return Attempt::locked;
       #endif
        return errno == EAGAIN || errno == EACCES || errno == EWOULDBLOCK || errno == EINTR ? Attempt::busy : Attempt::failed;
    }
}

BV_FileLock::BV_FileLock (const juce::File& lockFile, int timeoutMilliseconds)
{
    // Non-blocking and without a controlling terminal, should a FIFO or a device sit there.
    fd = ::open (lockFile.getFullPathName().toRawUTF8(),
                 O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0)
        return;

    struct stat info {};
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        fd = -1;
        return;
    }

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, timeoutMilliseconds);

    for (;;)
    {
        const auto attempt = tryToLock (fd);
        if (attempt == Attempt::locked)
        {
            state = State::locked;
            return;
        }

        if (attempt == Attempt::failed || juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            state = attempt == Attempt::failed ? State::unusable : State::timedOut;
            ::close (fd);
            fd = -1;
            return;
        }

        juce::Thread::sleep (10);
    }
}

BV_FileLock::~BV_FileLock()
{
    // Closing the only descriptor of this open file releases its lock.
    if (fd >= 0)
        ::close (fd);
}

#endif

} // namespace brevane
