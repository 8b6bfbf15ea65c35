// The product's file readers, the processor's preset loading among them, handed files that
// would make a plain reader wait or read without end.

#include "../news/NewsTestSupport.h"
#include "framework/BV_FrameworkFiles.h"
#include "framework/BV_Plugin_Settings.h"
#include "processor/VessmorAudioProcessor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace brevane;
using namespace vessmor::test;

namespace
{

// The product's readers, handed such files where they expect theirs.
TEST (OurFileReaders, SettingsPresetAndNewsGiveUpAtOnceOnAFifoOrAnEndlessDevice)
{
    TemporaryFolder folder;
    BV_Plugin_Settings settings { folder.root };
    settings.initialise();
    const auto settingsFile = settings.getSettingsFileToRead();
    const auto newsFile = juce::File (settings.settingsPath).getChildFile ("newsfeed.xml");
    ASSERT_TRUE (settingsFile.deleteFile());
    ASSERT_EQ (::mkfifo (settingsFile.getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (::symlink ("/dev/zero", newsFile.getFullPathName().toRawUTF8()), 0);

    const auto presets = folder / "Presets";
    presets.createDirectory();
    ASSERT_EQ (::mkfifo (presets.getChildFile ("fifo.bvp").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (::symlink ("/dev/zero", presets.getChildFile ("zero.bvp").getFullPathName().toRawUTF8()), 0);

    VessmorAudioProcessor processor;
    processor.parameters[kDepth]->setValueNotifyingHost (0.25f);
    const auto depth = processor.parameters[kDepth]->getValue();

    EXPECT_TRUE (holdsInABoundedChild ([&]
    {
        // The settings file is then somebody else's: defaults, and left as it is.
        BV_Plugin_Settings again { folder.root };
        again.initialise();

        const auto newsEntries = newsfeed::readNewsFile (newsFile);

        processor.loadPresetFile (presets.getChildFile ("fifo.bvp").getFullPathName());
        processor.loadPresetFile (presets.getChildFile ("zero.bvp").getFullPathName());

        return again.savedWidth == 960 && newsEntries.has_value() && newsEntries->isEmpty()
               && processor.parameters[kDepth]->getValue() == depth;
    }));

    struct stat info {};
    ASSERT_EQ (::lstat (settingsFile.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
}

} // namespace
