/*
 * Tests a lock on a file that guards the settings file. Holders in one process must exclude each
 * other. A path taken by a link, folder or FIFO must be refused as unusable without touching what
 * it points at. BV_Plugin_Settings must save only once the lock is free. A BV_FileLock is built
 * from a path and a wait in milliseconds and reports isLocked or getState; destroying it releases
 * it, which is why the tests hold it in std::optional and reset it.
 */
#include "FrameworkTestSupport.h"
#include "framework/BV_FileLock.h"
#include "framework/BV_Plugin_Settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using brevane::BV_FileLock;
using brevane::BV_Plugin_Settings;
using vessmor::test::ScopedLogCapture;
using vessmor::test::TemporaryFolder;

namespace
{

using State = BV_FileLock::State;

// Two holders in one process stand for a host that loads the VST3 and the LV2: each copy of
// the code takes the lock through its own open file.
TEST (FileLock, TwoHoldersInOneProcessTakeTurns)
{
    TemporaryFolder folder;
    const auto lockFile = folder / ".Vessmor.bvs.lock";

    // std::optional lets the first holder be released at a chosen point with reset(), while each
    // second lock is built and dropped inside one EXPECT.
    std::optional<BV_FileLock> first;
    first.emplace (lockFile, 0);
    ASSERT_TRUE (first->isLocked());
    // A wait of 0 answers at once, and the answer is timedOut rather than unusable because the
    // file is a plain one held by the first holder.
    EXPECT_EQ (BV_FileLock (lockFile, 0).getState(), State::timedOut);

    // Some other descriptor of the file, opened and closed meanwhile, releases nothing.
    {
        juce::FileInputStream reader (lockFile);
        ASSERT_TRUE (reader.openedOk());
    }
    // Waiting 50 ms rather than 0 shows the lock stays held after the reader closed, not just busy
    // at one instant.
    EXPECT_EQ (BV_FileLock (lockFile, 50).getState(), State::timedOut);

    first.reset();
    // Once the first holder is destroyed, a fresh lock with no wait succeeds at once.
    EXPECT_TRUE (BV_FileLock (lockFile, 0).isLocked());
}

TEST (ConcurrentFileLock, HoldersOnSeveralThreadsNeverOverlap)
{
    TemporaryFolder folder;
    const auto lockFile = folder / ".lock";
    std::atomic<int> inside { 0 }, overlaps { 0 }, notLocked { 0 };

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&]
        {
            for (int i = 0; i < 50; ++i)
            {
                // A 10 s wait is long enough for every turn to get the lock; notLocked counts the
                // turns that did not.
                const BV_FileLock lock (lockFile, 10000);
                if (! lock.isLocked())
                    ++notLocked;
                // inside counts current holders, so any value other than 1 after the increment
                // means two threads held the lock together; 4 threads by 50 turns gives 200
                // checks.
                if (++inside != 1)
                    ++overlaps;
                // Yielding while holding gives other threads the chance to enter if the lock did
                // not exclude them.
                std::this_thread::yield();
                --inside;
            }
        });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (notLocked.load(), 0);
    EXPECT_EQ (overlaps.load(), 0);
}

//==============================================================================
// Whatever sits where the lock file belongs, it is neither followed, created elsewhere, nor
// waited on.
enum class Squatter { danglingLink, linkToAFileOutside, folder, fifo };

struct SquatterCase
{
    const char* label;
    Squatter squatter;
};

class FileLockSquatter : public ::testing::TestWithParam<SquatterCase>
{
protected:
    void SetUp() override
    {
        // Both parent folders must exist for symlink and mkfifo to succeed.
        outside.getParentDirectory().createDirectory();
        lockFile.getParentDirectory().createDirectory();
        switch (GetParam().squatter)
        {
            // Points at outside, which does not exist yet, so a lock that followed the link would
            // create it.
            case Squatter::danglingLink:
                ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), lockFile.getFullPathName().toRawUTF8()), 0);
                break;
            case Squatter::linkToAFileOutside:
                // outside holds known text, so any write through the link changes what outsideText
                // reports.
                ASSERT_TRUE (outside.replaceWithText ("someone else's"));
                ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), lockFile.getFullPathName().toRawUTF8()), 0);
                break;
            case Squatter::folder:
                ASSERT_TRUE (lockFile.createDirectory());
                break;
            case Squatter::fifo:
                ASSERT_EQ (::mkfifo (lockFile.getFullPathName().toRawUTF8(), 0600), 0);
                break;
        }
    }

    // "(none)" stands for no file, so creating outside counts as a change just as writing to it
    // does.
    juce::String outsideText() const { return outside.existsAsFile() ? outside.loadFileAsString() : "(none)"; }

    TemporaryFolder folder;
    const juce::File lockFile = folder / "Settings/.Vessmor.bvs.lock";
    const juce::File outside = folder / "elsewhere/target";
};

TEST_P (FileLockSquatter, IsLeftAloneAndNotLocked)
{
    const auto before = outsideText();

    // Expects unusable, not timedOut after the 3 s wait, and outside unchanged.
    EXPECT_EQ (BV_FileLock (lockFile, 3000).getState(), State::unusable);
    EXPECT_EQ (outsideText(), before);
}

INSTANTIATE_TEST_SUITE_P (FileLock, FileLockSquatter,
                          ::testing::Values (SquatterCase { "DanglingLink", Squatter::danglingLink },
                                             SquatterCase { "LinkToAFileOutside", Squatter::linkToAFileOutside },
                                             SquatterCase { "Folder", Squatter::folder },
                                             SquatterCase { "Fifo", Squatter::fifo }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

//==============================================================================
class SettingsLock : public ::testing::Test
{
protected:
    juce::File settingsFile() const { return folder / "Brevane/Settings/Vessmor.bvs"; }
    juce::File lockFile() const { return folder / "Brevane/Settings/.Vessmor.bvs.lock"; }

    // Reads what a new settings object loads at start, through a second BV_Plugin_Settings on the
    // same root, so the check goes by the file and not by this object's memory.
    int nextStartWidth() const
    {
        BV_Plugin_Settings next { folder.root };
        next.initialise();
        return next.savedWidth;
    }

    TemporaryFolder folder;
    BV_Plugin_Settings settings { folder.root };
    ScopedLogCapture log;
};

TEST_F (SettingsLock, SaveWaitsForAnotherCopyOfThePlugInInThisProcess)
{
    settings.initialise();
    const auto before = settingsFile().loadFileAsString();

    std::optional<BV_FileLock> otherCopy;
    // A lock taken with no wait on the settings lock file stands for the other copy of the
    // plug-in.
    otherCopy.emplace (lockFile(), 0);
    ASSERT_TRUE (otherCopy->isLocked());

    settings.savedWidth = 1500;
    // save runs on its own thread because it is expected to block until otherCopy is released.
    std::thread saver ([this] { settings.save (BV_Plugin_Settings::savedWidthField); });

    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    // After 300 ms the file is unchanged, so save is still waiting.
    EXPECT_EQ (settingsFile().loadFileAsString(), before);

    otherCopy.reset();
    saver.join();
    // 1500 reaching a fresh load shows the save went through once the lock was free; the empty log
    // shows it did so without complaint.
    EXPECT_EQ (nextStartWidth(), 1500);
    EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");
}

TEST_F (SettingsLock, ALinkInPlaceOfTheLockFileCreatesNothingAndTheSettingsStillSave)
{
    const auto outside = folder / "outside/created-through-the-link";
    outside.getParentDirectory().createDirectory();
    lockFile().getParentDirectory().createDirectory();
    // The lock file's place is taken by a link to a file that does not exist yet, in a folder that
    // does.
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), lockFile().getFullPathName().toRawUTF8()), 0);

    settings.initialise();
    settings.savedWidth = 1234;
    // The save must still succeed though the lock cannot be used.
    EXPECT_TRUE (settings.save (BV_Plugin_Settings::savedWidthField));

    EXPECT_FALSE (outside.exists());
    EXPECT_TRUE (lockFile().isSymbolicLink());
    EXPECT_EQ (nextStartWidth(), 1234);
    // One log line must name the lock file and hold "not a plain file"; on failure every captured
    // line is printed.
    EXPECT_FALSE (log.linesWith ({ lockFile().getFullPathName(), "not a plain file" }).isEmpty())
        << log.getLines().joinIntoString ("\n");
}

} // namespace
