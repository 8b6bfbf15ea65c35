// The real Standalone app against files a user (or a prank) left in its folders, with a home of
// its own: HOME and the XDG folders point into a temporary folder, never at the real ones.
#include "../unit/framework/FrameworkTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef KeyPress

#include <sys/stat.h>
#include <unistd.h>

namespace
{

class StandaloneHome : public ::testing::Test
{
protected:
    juce::File dataHome() const { return folder / "home/.local/share"; }
    juce::File settingsFile() const { return dataHome().getChildFile ("Brevane/Settings/Vessmor.bvs"); }
    juce::File presetsFolder() const { return dataHome().getChildFile ("Brevane/Presets/Vessmor"); }

    struct Run
    {
        juce::uint32 exitCode = 1;
        int windowAfterMs = -1; // -1: never showed
        juce::String output;
    };

    // Runs the app for a few seconds, interrupts it as a user's Ctrl-C would and collects
    // what it wrote to its log.
    Run runApp()
    {
        const juce::File app (VESSMOR_STANDALONE_PATH);
        const auto home = folder / "home";
        home.createDirectory();

        Run run;
        juce::ChildProcess process;
        const auto started = juce::Time::getMillisecondCounter();
        if (! process.start (juce::StringArray { "env", "HOME=" + home.getFullPathName(),
                                                 "XDG_DATA_HOME=" + dataHome().getFullPathName(),
                                                 "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName(),
                                                 "timeout", "--preserve-status", "-s", "INT", juce::String (appSeconds),
                                                 app.getFullPathName() },
                             juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut))
            return run;

        while (process.isRunning() && run.windowAfterMs < 0)
        {
            if (appWindowShows())
                run.windowAfterMs = (int) (juce::Time::getMillisecondCounter() - started);
            else
                juce::Thread::sleep (20);
        }

        run.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);
        run.exitCode = process.getExitCode();
        return run;
    }

    static mode_t permissionsOf (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    static constexpr int appSeconds = 6;
    vessmor::test::TemporaryFolder folder;

private:
    // The app's own window, mapped at the editor's size: JUCE shows a small empty one first.
    static bool appWindowShows()
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;

        const auto pidAtom = XInternAtom (display, "_NET_WM_PID", True);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        bool shows = false;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count && ! shows; ++i)
            {
                // JUCE names the window in UTF-8, which XFetchName does not return; its class is plain.
                XClassHint hint {};
                const bool named = XGetClassHint (display, children[i], &hint) != 0 && hint.res_name != nullptr
                                   && juce::String (hint.res_name) == "Vessmor";
                if (hint.res_name != nullptr)
                    XFree (hint.res_name);
                if (hint.res_class != nullptr)
                    XFree (hint.res_class);

                XWindowAttributes attributes {};
                if (! named || XGetWindowAttributes (display, children[i], &attributes) == 0
                    || attributes.map_state != IsViewable || attributes.width <= 200)
                    continue;

                // Not a window of this test process.
                Atom type = 0;
                int format = 0;
                unsigned long items = 0, left = 0;
                unsigned char* data = nullptr;
                if (pidAtom != None
                    && XGetWindowProperty (display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &left, &data) == Success
                    && data != nullptr)
                {
                    shows = items == 1 && (pid_t) *reinterpret_cast<unsigned long*> (data) != ::getpid();
                    XFree (data);
                }
            }

            if (children != nullptr)
                XFree (children);
        }

        XCloseDisplay (display);
        return shows;
    }
};

// Folders d0 … d20, each holding two links to the next, and the presets folder's "pack" linked
// to d0: 2^20 paths to the last folder. The window must not wait for the presets list, and the
// scan enters each folder once, down to the depth cap (d15), and says so.
TEST_F (StandaloneHome, WindowShowsAtOnceOverLinkedPresetFolders)
{
    const auto linked = folder / "linked";
    for (int i = 0; i <= 20; ++i)
        linked.getChildFile ("d" + juce::String (i)).createDirectory();
    for (int i = 0; i < 20; ++i)
        for (const auto* link : { "a", "b" })
            ASSERT_EQ (::symlink (linked.getChildFile ("d" + juce::String (i + 1)).getFullPathName().toRawUTF8(),
                                  linked.getChildFile ("d" + juce::String (i) + "/" + link).getFullPathName().toRawUTF8()), 0);
    presetsFolder().createDirectory();
    ASSERT_EQ (::symlink (linked.getChildFile ("d0").getFullPathName().toRawUTF8(),
                          presetsFolder().getChildFile ("pack").getFullPathName().toRawUTF8()), 0);

    const auto run = runApp();

    // A bound against a hang, not a timing: before, this took minutes.
    EXPECT_GE (run.windowAfterMs, 0) << "no window within " << appSeconds << " s\n" << run.output;
    EXPECT_LT (run.windowAfterMs, appSeconds * 1000);
    EXPECT_EQ (run.exitCode, 0u) << run.output;
    const auto logged = "Presets: 15 links under " + presetsFolder().getFullPathName();
    EXPECT_TRUE (run.output.contains (logged)) << run.output;
    RecordProperty ("windowAfterMs", run.windowAfterMs);
}

TEST_F (StandaloneHome, SettingsFileIsOwnerOnlyAndAnOpenOneWithACredentialIsClosed)
{
    const vessmor::test::ScopedUsualUmask umask;

    // A first start writes the file for its owner only.
    const auto first = runApp();
    EXPECT_EQ (first.exitCode, 0u) << first.output;
    ASSERT_TRUE (settingsFile().existsAsFile()) << first.output;
    EXPECT_EQ (permissionsOf (settingsFile()), 0600u);

    // The credential added by hand, the way the README describes, in a file open to everybody;
    // no news address, so nothing is fetched.
    auto xml = juce::parseXML (settingsFile());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("newsfeedCredential", "user:secret");
    ASSERT_TRUE (settingsFile().replaceWithText (xml->toString()));
    ::chmod (settingsFile().getFullPathName().toRawUTF8(), 0644);

    const auto second = runApp();
    EXPECT_EQ (second.exitCode, 0u) << second.output;
    EXPECT_EQ (permissionsOf (settingsFile()), 0600u);
    EXPECT_TRUE (second.output.contains ("Settings: " + settingsFile().getFullPathName() + " holds the news credential"))
        << second.output;
    xml = juce::parseXML (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("newsfeedCredential"), "user:secret");
}

} // namespace
