#pragma once

#include "framework/BV_DialogService.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vessmor::test
{

// A fresh folder under the system's temporary folder, deleted with everything in it.
class TemporaryFolder
{
public:
    TemporaryFolder()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("vessmor-framework-test", "", false))
    {
        root.createDirectory();
    }

    ~TemporaryFolder() { root.deleteRecursively(); }

    juce::File operator/ (const juce::String& relative) const { return root.getChildFile (relative); }

    const juce::File root;
};

inline juce::File writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text, false, false, nullptr);
    return file;
}

// Sets an environment variable for the lifetime of the object, then restores it.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameToSet, const std::optional<juce::String>& value) : name (nameToSet)
    {
        if (const char* old = std::getenv (name))
            previous = juce::String::fromUTF8 (old);

        if (value.has_value())
            setenv (name, value->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setenv (name, previous->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<juce::String> previous;
};

// Limits the size of files this process may write, as a full disk or a quota would.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;
};

// The usual umask (022) for the life of the object, whatever the one the tests run under: the
// product decides who may read its files, not the umask.
class ScopedUsualUmask
{
public:
    ScopedUsualUmask() : previous (::umask (022)) {}
    ~ScopedUsualUmask() { ::umask (previous); }

private:
    const mode_t previous;
};

// Collects the lines the product writes to the log while it exists.
class ScopedLogCapture final : public juce::Logger
{
public:
    ScopedLogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~ScopedLogCapture() override { juce::Logger::setCurrentLogger (previous); }

    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        lines.add (message);
    }

    juce::StringArray getLines() const
    {
        const juce::ScopedLock sl (lock);
        return lines;
    }

    // The lines that hold every one of the given pieces of text.
    juce::StringArray linesWith (const juce::StringArray& pieces) const
    {
        juce::StringArray found;
        for (const auto& line : getLines())
            if (std::all_of (pieces.begin(), pieces.end(), [&line] (const juce::String& piece) { return line.contains (piece); }))
                found.add (line);
        return found;
    }

private:
    juce::Logger* const previous;
    juce::CriticalSection lock;
    juce::StringArray lines;
};

// Answers the framework's dialogs for the user and records what was asked. Answers come at
// once, or with holdAnswers when the test calls answerHeld(), as a user who takes their time.
class ScriptedDialogs final : public brevane::BV_DialogService
{
public:
    ScriptedDialogs() : scope (*this) {}

    void chooseFileToSave (const juce::String& title, const juce::File& startingPoint, const juce::String& patterns, FileAnswer answer) override
    {
        asked.add ("save: " + title + " | " + startingPoint.getFullPathName() + " | " + patterns);
        give ([this, answer] { answer (next (fileAnswers, juce::File())); });
    }

    void chooseFolder (const juce::String& title, const juce::File&, FileAnswer answer) override
    {
        asked.add ("folder: " + title);
        give ([this, answer] { answer (next (fileAnswers, juce::File())); });
    }

    void askOkCancel (const juce::String& title, const juce::String& message, OkCancelAnswer answer) override
    {
        asked.add ("ask: " + title + " | " + message);
        give ([this, answer] { answer (next (okAnswers, false)); });
    }

    void showMessage (const juce::String& title, const juce::String& message) override
    {
        asked.add ("message: " + title + " | " + message);
    }

    void revealFolder (const juce::File& folder) override
    {
        asked.add ("reveal: " + folder.getFullPathName());
    }

    // Gives the held answers, oldest first (an answer may ask again).
    void answerHeld()
    {
        while (! held.empty())
        {
            auto answer = std::move (held.front());
            held.pop_front();
            answer();
        }
    }

    std::deque<juce::File> fileAnswers;
    std::deque<bool> okAnswers;
    juce::StringArray asked;
    bool holdAnswers = false;

private:
    void give (std::function<void()> answer)
    {
        if (holdAnswers)
            held.push_back (std::move (answer));
        else
            answer();
    }

    template <typename T>
    static T next (std::deque<T>& answers, T whenNone)
    {
        if (answers.empty())
            return whenNone;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<std::function<void()>> held;
    brevane::BV_ScopedDialogService scope;
};

// Runs the check in a forked child limited to 20 s and 256 MiB more memory than it starts with:
// a reader that waits on a FIFO or reads /dev/zero without end then fails the test, instead of
// hanging it or filling the machine's memory. True when the check ran to the end and held.
inline bool holdsInABoundedChild (const std::function<bool()>& check)
{
    long pages = 0;
    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose (statm);
    }
    const rlim_t memory = (rlim_t) pages * (rlim_t) ::sysconf (_SC_PAGESIZE) + (256u << 20);

    const auto child = ::fork();
    if (child == 0)
    {
        ::alarm (20);
        const rlimit limit { memory, memory };
        ::setrlimit (RLIMIT_AS, &limit);
        std::_Exit (check() ? 0 : 1);
    }

    int status = 0;
    return child > 0 && ::waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

// The source tree this test binary was built from: found above the executable, or through
// the CMake cache of the build folder it lives in.
inline juce::File findSourceTree()
{
    for (auto dir = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
         dir.getParentDirectory() != dir;
         dir = dir.getParentDirectory())
    {
        if (dir.getChildFile ("resources/presets/Factory").isDirectory() && dir.getChildFile ("CMakeLists.txt").existsAsFile())
            return dir;

        const auto cache = dir.getChildFile ("CMakeCache.txt");
        if (cache.existsAsFile())
        {
            juce::StringArray lines;
            cache.readLines (lines);
            for (const auto& line : lines)
                if (line.startsWith ("Vessmor_SOURCE_DIR:"))
                    return juce::File (line.fromFirstOccurrenceOf ("=", false, false).trim());
        }
    }

    return {};
}

} // namespace vessmor::test
