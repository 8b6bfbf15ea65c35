#include "../news/NewsTestSupport.h"
#include "framework/BV_DesktopLauncher.h"
#include "framework/BV_DialogService.h"
#include "framework/BV_NewsFeedComponent.h"

#include <gtest/gtest.h>

#include <atomic>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brevane;
using namespace vessmor::test;

namespace
{

// The payload of the report, and one made only of characters RFC 3986 allows, which therefore
// reaches the opener unchanged and would run in any shell that saw it.
const char* const reportedLink = "https://brevane.example/a$(touch${IFS}pwned)";
const char* const plainCharacterLink = "https://brevane.example/a$(touch$IFS'pwned')";

// A stand-in xdg-open first on PATH. Each call leaves a folder holding its arguments (one file
// each, so any byte survives), its parent's pid and the files it had open; while "hold" exists
// it waits before it ends, for at most 20 s.
class StandInOpener : public ::testing::Test
{
protected:
    void SetUp() override
    {
        calls.createDirectory();
        work.createDirectory();

        const auto script = writeText (folder / "bin/xdg-open",
                                       "#!/bin/sh\n"
                                       "calls='" + calls.getFullPathName() + "'\n"
                                       "d=\"$calls/.$$\"\n"
                                       "mkdir \"$d\"\n"
                                       "echo $PPID > \"$d/parent\"\n"
                                       "read -r _ _ _ _ _ session _ < /proc/$$/stat; echo $session > \"$d/session\"\n"
                                       "streams=\"$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) $(readlink /proc/$$/fd/2)\"\n"
                                       "printf '%s' \"$streams\" > \"$d/streams\"\n"
                                       "for f in /proc/$$/fd/*; do readlink \"$f\"; done > \"$d/descriptors\"\n"
                                       "i=0\n"
                                       "for a in \"$@\"; do i=$((i+1)); printf '%s' \"$a\" > \"$d/arg$i\"; done\n"
                                       "mv \"$d\" \"$calls/$$\"\n"
                                       "n=0\n"
                                       "while [ -e \"$calls/hold\" ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n+1)); done\n"
                                       ": > \"$calls/$$.done\"\n");
        ASSERT_EQ (::chmod (script.getFullPathName().toRawUTF8(), 0755), 0);

        // A shell that ran the payload would leave "pwned" in the working folder.
        previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
        work.setAsCurrentWorkingDirectory();
    }

    void TearDown() override
    {
        previousWorkingFolder.setAsCurrentWorkingDirectory();
        EXPECT_EQ (work.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_TRUE (folder.root.findChildFiles (juce::File::findFilesAndDirectories, true, "pwned").isEmpty());
    }

    struct Call
    {
        juce::StringArray arguments;
        int parent = 0, session = 0;
        juce::String streams;
        juce::StringArray descriptors;
        juce::String pid;
    };

    // The calls recorded so far, waiting (20 s at most) until there are `count` of them.
    std::vector<Call> waitForCalls (size_t count) const
    {
        for (int waited = 0;; waited += 20)
        {
            const auto folders = calls.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, false);
            if ((size_t) folders.size() >= count || waited > 20000)
            {
                std::vector<Call> result;
                for (const auto& f : folders)
                {
                    Call call;
                    call.pid = f.getFileName();
                    call.parent = f.getChildFile ("parent").loadFileAsString().getIntValue();
                    call.session = f.getChildFile ("session").loadFileAsString().getIntValue();
                    call.streams = f.getChildFile ("streams").loadFileAsString();
                    call.descriptors = juce::StringArray::fromLines (f.getChildFile ("descriptors").loadFileAsString().trim());
                    for (int i = 1; f.getChildFile ("arg" + juce::String (i)).existsAsFile(); ++i)
                        call.arguments.add (f.getChildFile ("arg" + juce::String (i)).loadFileAsString());
                    result.push_back (call);
                }
                return result;
            }
            juce::Thread::sleep (20);
        }
    }

    // What reached the opener, one entry per call: its arguments joined by " | ".
    juce::StringArray argumentsOfCalls (size_t expected) const
    {
        juce::StringArray result;
        for (const auto& call : waitForCalls (expected))
            result.add (call.arguments.joinIntoString (" | "));
        return result;
    }

    TemporaryFolder folder;
    const juce::File calls = folder / "calls";
    const juce::File work = folder / "work";
    ScopedEnvironment path { "PATH", (folder / "bin").getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin") };
    juce::File previousWorkingFolder;
    BV_NativeDialogService native;
};

//==============================================================================
struct LinkCase
{
    const char* label;
    const char* link;
    const char* argument; // nullptr: refused, the opener never runs
};

std::ostream& operator<< (std::ostream& os, const LinkCase& c) { return os << c.label; }

class DesktopLink : public StandInOpener, public ::testing::WithParamInterface<LinkCase> {};

TEST_P (DesktopLink, ReachesTheOpenerAsOneArgumentOrNotAtAll)
{
    const auto link = juce::String::fromUTF8 (GetParam().link);
    const bool opened = desktop::openWebPage (link);
    EXPECT_EQ (opened, GetParam().argument != nullptr);

    // Through the product's seam as well, in the form a feed link takes.
    native.openWebPage (juce::URL::createWithoutParsing (link));

    // A known page last, so that a call the refused link might have made has had its chance.
    native.openWebPage (juce::URL ("https://brevane.example/last"));

    juce::StringArray expected ("https://brevane.example/last");
    if (GetParam().argument != nullptr)
    {
        // Once opened directly, once through the seam.
        expected.add (juce::String::fromUTF8 (GetParam().argument));
        expected.add (juce::String::fromUTF8 (GetParam().argument));
    }

    auto seen = argumentsOfCalls ((size_t) expected.size());
    seen.sort (false);
    expected.sort (false);
    EXPECT_EQ (seen, expected);
}

INSTANTIATE_TEST_SUITE_P (
    Desktop, DesktopLink,
    ::testing::Values (
        LinkCase { "reported", reportedLink, "https://brevane.example/a$(touch$%7BIFS%7Dpwned)" },
        LinkCase { "rfc3986 characters only", plainCharacterLink, plainCharacterLink },
        LinkCase { "backticks", "https://brevane.example/`touch pwned`", "https://brevane.example/%60touch%20pwned%60" },
        LinkCase { "double quotes", "https://brevane.example/\"; touch pwned; \"", "https://brevane.example/%22;%20touch%20pwned;%20%22" },
        LinkCase { "single quotes", "https://brevane.example/';touch pwned;'", "https://brevane.example/';touch%20pwned;'" },
        LinkCase { "semicolon", "https://brevane.example/;touch${IFS}pwned", "https://brevane.example/;touch$%7BIFS%7Dpwned" },
        LinkCase { "pipe and ampersands", "https://brevane.example/a|touch pwned&&b", "https://brevane.example/a%7Ctouch%20pwned&&b" },
        LinkCase { "spaces", "https://brevane.example/a b --c", "https://brevane.example/a%20b%20--c" },
        LinkCase { "non-ASCII", "https://brevane.example/caf\xc3\xa9?q=\xe2\x80\xae", "https://brevane.example/caf%C3%A9?q=%E2%80%AE" },
        LinkCase { "newline", "https://brevane.example/a\ntouch pwned", nullptr },
        LinkCase { "leading option", "--help https://brevane.example/", nullptr },
        LinkCase { "semicolon in the host", "https://brevane.example;touch pwned/", nullptr },
        LinkCase { "command in the host", "https://$(touch${IFS}pwned).example/", nullptr },
        LinkCase { "userinfo", "https://brevane.example@evil.example/", nullptr },
        LinkCase { "userinfo with a password", "https://u:$(touch${IFS}pwned)@brevane.example/", nullptr },
        LinkCase { "file", "file:///etc/passwd", nullptr },
        LinkCase { "javascript", "javascript:alert(1)", nullptr }));

//==============================================================================
struct FolderCase
{
    const char* label;
    const char* name;
};

std::ostream& operator<< (std::ostream& os, const FolderCase& c) { return os << c.label; }

class DesktopFolder : public StandInOpener, public ::testing::WithParamInterface<FolderCase> {};

TEST_P (DesktopFolder, ReachesTheOpenerAsItsFullPathAlone)
{
    const auto presets = folder / ("presets/" + juce::String::fromUTF8 (GetParam().name));
    ASSERT_TRUE (presets.createDirectory());

    native.revealFolder (presets);

    const auto seen = waitForCalls (1);
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (seen[0].arguments, juce::StringArray (presets.getFullPathName()));
}

INSTANTIATE_TEST_SUITE_P (
    Desktop, DesktopFolder,
    ::testing::Values (FolderCase { "command", "$(touch pwned)" },
                       FolderCase { "backticks", "`touch pwned`" },
                       FolderCase { "quotes", "a\"b'c\" ; touch pwned" },
                       FolderCase { "pipe", "x | touch pwned" },
                       FolderCase { "newline", "x\ntouch pwned" },
                       FolderCase { "option", "-rf" },
                       FolderCase { "non-ASCII", "Pr\xc3\xa9r\xc3\xa9glages" }));

TEST_F (StandInOpener, OnlyExistingFoldersAreRevealed)
{
    const auto file = writeText (folder / "presets/a.bvp", "x");

    EXPECT_FALSE (desktop::openFolder (folder / "presets/missing"));
    EXPECT_FALSE (desktop::openFolder (file));
    EXPECT_FALSE (desktop::openFolder ({}));
    EXPECT_TRUE (desktop::openFolder (folder / "presets"));

    EXPECT_EQ (argumentsOfCalls (1), juce::StringArray ((folder / "presets").getFullPathName()));
}

//==============================================================================
// The plug-in does not wait for the opener, yet never leaves it behind as a zombie: a reaper
// thread collects it when it ends. It runs in a session of its own with its standard streams
// on /dev/null, and none of our other open files reach it.
TEST_F (StandInOpener, RunsInItsOwnSessionAndTheReaperThreadCollectsIt)
{
    const auto privateFile = writeText (folder / "private-descriptor", "x");
    const auto inherited = ::open (privateFile.getFullPathName().toRawUTF8(), O_RDONLY); // no O_CLOEXEC
    ASSERT_GE (inherited, 0);

    writeText (calls.getChildFile ("hold"), {});
    ASSERT_TRUE (desktop::openWebPage ("https://brevane.example/held"));

    // Back here while the opener is still held: nobody waited for it.
    const auto seen = waitForCalls (1);
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_FALSE (calls.getChildFile (seen[0].pid + ".done").exists());
    EXPECT_EQ (seen[0].parent, (int) ::getpid()) << "started by us, so ours to collect";
    EXPECT_GT (seen[0].session, 0);
    EXPECT_NE (seen[0].session, (int) ::getsid (0)) << "a session of its own";
    EXPECT_EQ (seen[0].streams, "/dev/null /dev/null /dev/null");
    EXPECT_FALSE (seen[0].descriptors.joinIntoString ("\n").contains ("private-descriptor")) << seen[0].descriptors.joinIntoString ("\n");

    // Once it ends it is collected, without this thread waiting for it.
    calls.getChildFile ("hold").deleteFile();
    const auto process = juce::File ("/proc/" + seen[0].pid);
    for (int waited = 0; process.exists() && waited < 20000; waited += 20)
        juce::Thread::sleep (20);
    EXPECT_TRUE (calls.getChildFile (seen[0].pid + ".done").exists());
    EXPECT_FALSE (process.exists()) << "left as a zombie";

    ::close (inherited);
}

// Starting the opener runs no fork handler: in a host full of threads and libraries, each
// library's handlers would run in a copy of the process that may not even allocate.
TEST_F (StandInOpener, StartsWithoutForking)
{
    static std::atomic<int> forks { 0 };
    static const bool registered = ::pthread_atfork ([] { ++forks; }, nullptr, nullptr) == 0;
    ASSERT_TRUE (registered);

    const auto before = forks.load();
    ASSERT_TRUE (desktop::openWebPage ("https://brevane.example/spawned"));
    ASSERT_TRUE (desktop::openFolder (folder.root));
    EXPECT_EQ (forks.load(), before);
    EXPECT_EQ (argumentsOfCalls (2).size(), 2);
}

TEST_F (StandInOpener, WithoutAnOpenerOnPathNothingStarts)
{
    ScopedEnvironment noOpener { "PATH", (folder / "empty").getFullPathName() };
    EXPECT_FALSE (desktop::openWebPage ("https://brevane.example/"));
    EXPECT_FALSE (desktop::openFolder (folder.root));
}

//==============================================================================
// The report end to end: a feed item with the payload, chosen in the bell's menu.
TEST_F (StandInOpener, ChoosingAHostileFeedLinkRunsNothing)
{
    LocalHttpServer server;
    ASSERT_TRUE (server.isRunning());
    server.setRoute ("/feed", { 200, std::string (R"([{"id": 2, "title": "a", "url": ")") + reportedLink + R"(", "tags": "news"},
                                                    {"id": 1, "title": "b", "url": ")" + plainCharacterLink + R"(", "tags": "news"}])" });
    (folder / "Settings").createDirectory();
    const auto service = runNewsService (server.getBaseUrl(), "/feed", folder / "Settings/newsfeed.xml");

    BV_NewsFeedComponent panel (*service);
    panel.refresh();
    panel.handleMenuResult (1);
    panel.handleMenuResult (2);

    auto seen = argumentsOfCalls (2);
    seen.sort (false);
    EXPECT_EQ (seen, juce::StringArray ("https://brevane.example/a$(touch$%7BIFS%7Dpwned)" + trackingSuffix(),
                                        juce::String (plainCharacterLink) + trackingSuffix()));
}

} // namespace
