#include "BV_DesktopLauncher.h"
#include "BV_WebAddress.h"

#if JUCE_LINUX || JUCE_BSD
 #include <algorithm>
 #include <cerrno>
 #include <chrono>
 #include <condition_variable>
 #include <csignal>
 #include <fcntl.h>
 #include <mutex>
 #include <spawn.h>
 #include <string>
 #include <sys/stat.h>
 #include <sys/wait.h>
 #include <system_error>
 #include <thread>
 #include <unistd.h>
 #include <vector>

extern char** environ;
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

    // Collects the programs we started once they end, away from the thread that started them:
    // an opener may stay as long as the browser it started. It polls rather than blocking in
    // waitpid, so that it can be stopped and joined before the plug-in's code is unloaded; a
    // program still running then is left to the host.
    class ChildReaper
    {
    public:
        static ChildReaper& instance()
        {
            static ChildReaper reaper;
            return reaper;
        }

        void adopt (pid_t child)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            children.push_back (child);
            if (polling)
                return;

            if (worker.joinable())
                worker.join(); // it has finished: it stops polling only on its way out

            try
            {
                worker = std::thread ([this] { run(); });
                polling = true;
            }
            catch (const std::system_error&)
            {
                juce::Logger::writeToLog ("Desktop: no thread to collect the started program; it stays until the host ends");
                children.clear();
            }
        }

        ~ChildReaper()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                stopping = true;
            }
            wake.notify_all();
            if (worker.joinable())
                worker.join();
        }

    private:
        ChildReaper() = default;

        void run()
        {
            std::unique_lock<std::mutex> lock (mutex);
            while (! stopping)
            {
                // Done with a child once it is collected, or when it is no longer ours to
                // collect (a host's own SIGCHLD handler may have taken it).
                children.erase (std::remove_if (children.begin(), children.end(), [] (pid_t child)
                                                {
                                                    const auto result = ::waitpid (child, nullptr, WNOHANG);
                                                    return result == child || (result < 0 && errno != EINTR);
                                                }),
                                children.end());

                if (children.empty())
                    break;

                wake.wait_for (lock, std::chrono::milliseconds (100), [this] { return stopping; });
            }
            polling = false;
        }

        std::mutex mutex;
        std::condition_variable wake;
        std::vector<pid_t> children;
        bool polling = false, stopping = false;
        std::thread worker;
    };
}

bool startDetached (const juce::String& program, const juce::StringArray& arguments)
{
    const auto executable = findOnPath (program);
    if (executable.isEmpty())
        return false;

    const std::string path = executable.toStdString();
    std::vector<std::string> strings { program.toStdString() };
    for (const auto& argument : arguments)
        strings.push_back (argument.toStdString());

    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    // posix_spawn, not fork: a forked copy of a host full of threads runs every library's fork
    // handlers, and the call returns as soon as the program runs (or could not be started).
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (::posix_spawn_file_actions_init (&actions) != 0)
        return false;
    if (::posix_spawnattr_init (&attributes) != 0)
    {
        ::posix_spawn_file_actions_destroy (&actions);
        return false;
    }

    // Its standard streams on /dev/null and none of the host's other descriptors; a session
    // of its own; the signal mask and dispositions of a fresh program, not the ones the host
    // blocks or ignores.
    sigset_t noSignals, allSignals;
    sigemptyset (&noSignals);
    sigfillset (&allSignals);
    const bool prepared = ::posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDWR, 0) == 0
                          && ::posix_spawn_file_actions_adddup2 (&actions, STDIN_FILENO, STDOUT_FILENO) == 0
                          && ::posix_spawn_file_actions_adddup2 (&actions, STDIN_FILENO, STDERR_FILENO) == 0
                          && ::posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1) == 0
                          && ::posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK
                                                                          | POSIX_SPAWN_SETSIGDEF) == 0
                          && ::posix_spawnattr_setsigmask (&attributes, &noSignals) == 0
                          && ::posix_spawnattr_setsigdefault (&attributes, &allSignals) == 0;

    pid_t child = -1;
    const bool started = prepared && ::posix_spawn (&child, path.c_str(), &actions, &attributes, argv.data(), environ) == 0;

    ::posix_spawnattr_destroy (&attributes);
    ::posix_spawn_file_actions_destroy (&actions);

    if (started)
        ChildReaper::instance().adopt (child);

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
