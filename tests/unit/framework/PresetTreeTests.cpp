#include "MessageLoop.h"
#include "FakePresetTarget.h"
#include "FrameworkTestSupport.h"
#include "framework/BV_PresetLibrary.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using brevane::BV_PresetLibrary;
using vessmor::test::ScopedLogCapture;
using vessmor::test::TemporaryFolder;
using vessmor::test::writeText;

namespace
{

// Presets folders that are large, deep or tied up in links, as a user's (or a prank's) may be.
class PresetTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.initialise();
        presets = juce::File (settings.presetsPath);
        presets.createDirectory();
    }

    juce::File addPreset (const juce::File& file, float depth = 0.5f)
    {
        return writeText (file, "<Vessmor_Preset presetName=\"" + file.getFileNameWithoutExtension()
                                    + "\" Depth=\"" + juce::String (depth) + "\"/>");
    }

    // Folders d0 … dn outside the presets folder, each holding the preset p<i> and two links to
    // the next, and the link "pack" in the presets folder to d0: 2^n paths lead to dn.
    void linkChain (int n)
    {
        const auto outside = folder / "linked";
        for (int i = 0; i <= n; ++i)
            addPreset (outside.getChildFile ("d" + juce::String (i) + "/p" + juce::String (i) + ".bvp"));

        for (int i = 0; i < n; ++i)
            for (const auto* link : { "a", "b" })
                ASSERT_EQ (::symlink (outside.getChildFile ("d" + juce::String (i + 1)).getFullPathName().toRawUTF8(),
                                      outside.getChildFile ("d" + juce::String (i) + "/" + link).getFullPathName().toRawUTF8()), 0);

        ASSERT_EQ (::symlink (outside.getChildFile ("d0").getFullPathName().toRawUTF8(),
                              presets.getChildFile ("pack").getFullPathName().toRawUTF8()), 0);
    }

    // Empty preset files, made the quick way.
    void addEmptyPresets (const juce::File& inFolder, int count)
    {
        inFolder.createDirectory();
        for (int i = 0; i < count; ++i)
        {
            const auto fd = ::open (inFolder.getChildFile ("p" + juce::String (i) + ".bvp").getFullPathName().toRawUTF8(),
                                    O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE (fd, 0);
            ::close (fd);
        }
    }

    juce::StringArray logLinesAbout (const juce::String& what) const
    {
        return log.linesWith ({ "Presets:", presets.getFullPathName(), what });
    }

    ScopedLogCapture log;
    TemporaryFolder folder;
    brevane::BV_Plugin_Settings settings { folder.root };
    vessmor::test::FakePresetTarget target;
    BV_PresetLibrary library { target, settings };
    juce::File presets;
};

TEST_F (PresetTree, EachRealFolderIsListedOnceHoweverManyLinksLeadToIt)
{
    linkChain (12);

    library.rescan (settings.presetsPath);
    const auto entries = library.scanForPopup();

    juce::StringArray expected;
    for (int i = 12; i >= 0; --i)
        expected.add ("p" + juce::String (i));
    EXPECT_EQ (library.getPresetNames(), expected);

    // pack holds a (d1, entered), b (d1 again: an empty, disabled sub-menu) and p0.
    ASSERT_EQ (entries.size(), 1u);
    const auto& pack = entries[0].subMenu;
    ASSERT_EQ (pack.size(), 3u);
    EXPECT_TRUE (pack[0].enabled);
    EXPECT_EQ (pack[1].text, "b");
    EXPECT_FALSE (pack[1].enabled);
    EXPECT_TRUE (pack[1].subMenu.empty());
    EXPECT_EQ (pack[2].text, "p0");

    // One line for the lot, and not again at the next popup.
    EXPECT_EQ (logLinesAbout ("links").size(), 1) << log.getLines().joinIntoString ("\n");
    library.scanForPopup();
    EXPECT_EQ (log.getLines().size(), 1);
}

TEST_F (PresetTree, FoldersBelowTheDepthCapAreShownButNotEntered)
{
    auto inner = presets;
    for (int level = 1; level <= 20; ++level)
    {
        inner = inner.getChildFile ("L" + juce::String (level));
        addPreset (inner.getChildFile ("p" + juce::String (level) + ".bvp"));
    }

    library.rescan (settings.presetsPath);
    const auto entries = library.scanForPopup();

    // Depth-first, folders before the presets beside them: the deepest comes first.
    EXPECT_EQ (library.getPresetNames().size(), 16);
    EXPECT_EQ (library.getPresetNames()[0], "p16");
    EXPECT_EQ (library.getPresetNames()[15], "p1");

    // Down the menu to the seventeenth level: a disabled folder with nothing in it.
    const auto* lines = &entries;
    for (int level = 1; level <= 16; ++level)
    {
        ASSERT_FALSE (lines->empty());
        ASSERT_TRUE (lines->front().isFolder) << level;
        lines = &lines->front().subMenu;
    }
    ASSERT_FALSE (lines->empty());
    EXPECT_EQ (lines->front().text, "L17");
    EXPECT_FALSE (lines->front().enabled);
    EXPECT_TRUE (lines->front().subMenu.empty());

    EXPECT_EQ (logLinesAbout ("16 levels").size(), 1) << log.getLines().joinIntoString ("\n");
}

TEST_F (PresetTree, AScanStopsAtTheEntryCap)
{
    addEmptyPresets (presets.getChildFile ("Huge"), 10050);

    library.rescan (settings.presetsPath);

    // The folder itself is one of the 10000 entries looked at.
    EXPECT_EQ (library.getPresetNames().size(), 9999);
    EXPECT_EQ (logLinesAbout ("10000 entries").size(), 1) << log.getLines().joinIntoString ("\n");
}

//==============================================================================
// The editor's first scan runs on a thread of its own; the window does not wait for it.
class PresetScanThread : public PresetTree
{
protected:
    bool waitForTheList()
    {
        for (int i = 0; i < 500 && library.isFirstScanPending(); ++i)
            vessmor::test::runMessageLoop (10);
        return ! library.isFirstScanPending();
    }

    float depth() const { return target.depth; }
};

TEST_F (PresetScanThread, ThePresetNameShowsAtOnceAndTheListFollows)
{
    addPreset (presets.getChildFile ("a.bvp"), 0.1f);
    addPreset (presets.getChildFile ("b.bvp"), 0.2f);
    target.name = "b";
    target.depth = 0.8f;
    target.modified = true;

    library.startFirstScan();

    // The result can only come through the message loop, which has not run yet.
    EXPECT_TRUE (library.isFirstScanPending());
    EXPECT_TRUE (library.getPresetNames().isEmpty());
    EXPECT_EQ (library.getShownText(), "b*");

    ASSERT_TRUE (waitForTheList());
    EXPECT_EQ (library.getPresetNames(), (juce::StringArray { "a", "b" }));
    EXPECT_EQ (library.getCurrentIndex(), 1);
    EXPECT_EQ (library.getShownText(), "b*");
    EXPECT_FLOAT_EQ (depth(), 0.8f);
}

TEST_F (PresetScanThread, ThePopupBeforeTheListComesScansForItselfAndKeepsTheChoice)
{
    addPreset (presets.getChildFile ("a.bvp"), 0.1f);
    addPreset (presets.getChildFile ("b.bvp"), 0.2f);
    target.name = "b";

    library.startFirstScan();
    const auto entries = library.scanForPopup();

    EXPECT_FALSE (library.isFirstScanPending());
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_TRUE (entries[1].ticked);

    library.handlePopupResult (1);
    EXPECT_FLOAT_EQ (depth(), 0.1f);

    // The thread's own result, should it still arrive, changes nothing.
    vessmor::test::runMessageLoop (200);
    EXPECT_EQ (library.getShownText(), "a");
    EXPECT_EQ (library.getCurrentIndex(), 0);
    EXPECT_FLOAT_EQ (depth(), 0.1f);
}

TEST_F (PresetScanThread, AnEditorClosedDuringTheScanIsNeverCalledBack)
{
    linkChain (12);
    addEmptyPresets (presets.getChildFile ("Many"), 2000);

    for (int i = 0; i < 20; ++i)
    {
        BV_PresetLibrary closing { target, settings };
        closing.startFirstScan();
        if (i % 2 == 1)
            vessmor::test::runMessageLoop (1);
    }

    vessmor::test::runMessageLoop (300);
    EXPECT_TRUE (target.name.isEmpty());
}

TEST_F (PresetScanThread, AHugeLinkedTreeKeepsNobodyWaiting)
{
    // Before each folder was entered once, this took minutes: 2^20 paths to one preset.
    linkChain (20);

    const auto started = juce::Time::getMillisecondCounter();
    library.startFirstScan();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u);

    // d0 is the first level: d16 lies below the depth cap.
    ASSERT_TRUE (waitForTheList());
    EXPECT_EQ (library.getPresetNames().size(), 16);
    EXPECT_EQ (logLinesAbout ("links").size(), 1);
    EXPECT_EQ (logLinesAbout ("16 levels").size(), 1);
}

} // namespace
