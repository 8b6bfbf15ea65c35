#include "BV_DesktopLauncher.h"
#include "BV_WebAddress.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <csignal>
 #include <fcntl.h>
 #include <string>
 #include <sys/resource.h>
 #include <sys/stat.h>
 #include <sys/wait.h>
 #include <unistd.h>
 #include <vector>
#endif

namespace brevane::desktop
{

#if JUCE_LINUX || JUCE_BSD
namespace
{
    constexpr const char* opener = "xdg-open";

    // Where execvp would find the program, but only in absolute PATH entries: the working
    // folder of a host is anybody's guess.
    juce::String findOnPath (const juce::String& program)
    {
        const auto searchPath = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");

        for (const auto& folder : juce::StringArray::fromTokens (searchPath, ":", {}))
        {
            if (! folder.startsWithChar ('/'))
                continue;

            const auto candidate = folder + "/" + program;
            struct stat info {};
            if (::stat (candidate.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode)
                && ::access (candidate.toRawUTF8(), X_OK) == 0)
                return candidate;
        }

        return {};
    }

    // In the forked child: async-signal-safe calls only.
    void closeDescriptorsAbove (int lowest, int keep, int limit)
    {
       #if JUCE_LINUX
        if ((keep <= lowest || ::close_range ((unsigned) lowest, (unsigned) keep - 1, 0) == 0)
            && ::close_range ((unsigned) juce::jmax (lowest, keep + 1), ~0u, 0) == 0)
            return;
       #endif

        for (int fd = lowest; fd < limit; ++fd)
            if (fd != keep)
                ::close (fd);
    }

    [[noreturn]] void execInGrandchild (const char* path, char* const* argv, int devNull, int report, int descriptorLimit)
    {
        if (devNull >= 0)
        {
            ::dup2 (devNull, STDIN_FILENO);
            ::dup2 (devNull, STDOUT_FILENO);
            ::dup2 (devNull, STDERR_FILENO);
        }

        // The host's sockets, devices and files are none of the browser's business. The report
        // pipe stays: exec closes it, which tells the parent that the program is running.
        closeDescriptorsAbove (STDERR_FILENO + 1, report, descriptorLimit);

        // Signals the host blocks or ignores would stay blocked or ignored in the program.
        sigset_t none;
        sigemptyset (&none);
        ::sigprocmask (SIG_SETMASK, &none, nullptr);
        for (int s = 1; s < NSIG; ++s)
            ::signal (s, SIG_DFL);

        ::execv (path, argv);

        const int error = errno;
        [[maybe_unused]] const auto ignored = ::write (report, &error, sizeof (error));
        ::_exit (127);
    }
}

bool startDetached (const juce::String& program, const juce::StringArray& arguments)
{
    const auto executable = findOnPath (program);
    if (executable.isEmpty())
        return false;

    // Everything the children need is made before the fork: a forked copy of a process with
    // other threads may not allocate.
    const std::string path = executable.toStdString();
    std::vector<std::string> strings { program.toStdString() };
    for (const auto& argument : arguments)
        strings.push_back (argument.toStdString());

    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    rlimit files {};
    const int descriptorLimit = ::getrlimit (RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                                    ? (int) juce::jmin<rlim_t> (files.rlim_cur, 1 << 16) : 1 << 16;

    int report[2] = { -1, -1 };
    if (::pipe2 (report, O_CLOEXEC) != 0)
        return false;

    const int devNull = ::open ("/dev/null", O_RDWR | O_CLOEXEC);

    const auto child = ::fork();
    if (child == 0)
    {
        ::close (report[0]);
        ::setsid();

        const auto grandchild = ::fork();
        if (grandchild == 0)
            execInGrandchild (path.c_str(), argv.data(), devNull, report[1], descriptorLimit);

        ::_exit (grandchild < 0 ? 1 : 0);
    }

    ::close (report[1]);
    if (devNull >= 0)
        ::close (devNull);

    bool started = false;

    if (child > 0)
    {
        // The middle process ends at once; reaping it is the only wait.
        int status = 0;
        while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}

        // End of file: exec closed the pipe. Four bytes: exec failed with that errno.
        int error = 0;
        ssize_t n = 0;
        do { n = ::read (report[0], &error, sizeof (error)); } while (n < 0 && errno == EINTR);

        started = n == 0 && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    ::close (report[0]);
    return started;
}
#endif

bool openWebPage (const juce::String& url)
{
    const auto address = BV_WebAddress::parse (url);
    if (! address.has_value())
        return false;

   #if JUCE_LINUX || JUCE_BSD
    return startDetached (opener, { address->toString() });
   #else
    return juce::URL::createWithoutParsing (address->toString()).launchInDefaultBrowser();
   #endif
}

bool openFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

   #if JUCE_LINUX || JUCE_BSD
    return startDetached (opener, { folder.getFullPathName() });
   #else
    return folder.startAsProcess();
   #endif
}

} // namespace brevane::desktop
