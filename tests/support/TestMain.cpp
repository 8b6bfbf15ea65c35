#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

// Every test binary runs with JUCE initialised, as a host would have it, and with the per-user
// data and home folders pointed at a fresh temporary root, so no test touches the real ones.
int main (int argc, char** argv)
{
    // mkdtemp, not a "non-existent" name: CTest starts many test processes at once.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("vessmor-test-root-XXXXXX").getFullPathName().toStdString();
    if (mkdtemp (pattern.data()) == nullptr)
        return 2;
    const juce::File root (pattern);
    root.getChildFile ("home").createDirectory();
    root.getChildFile ("data").createDirectory();
    setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", root.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", root.getChildFile ("home/.config").getFullPathName().toRawUTF8(), 1);
    // Temporary files of the tests (and of programs they start) stay inside this root too.
    root.getChildFile ("tmp").createDirectory();
    setenv ("TMPDIR", root.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    root.deleteRecursively();
    return result;
}
