#pragma once

// The README's pictures show the product as installed: the factory bank with "00 - INIT"
// loaded and signal on the meters. Tests render them; VESSMOR_UPDATE_SCREENSHOT=1 writes them
// into docs/, otherwise a render must match the committed picture.

#include "EditorTestSupport.h"

#include <cstdlib>

namespace vessmor::test
{

// The checkout the test binary was built from: the first folder above it holding the sources.
inline juce::File sourceTree()
{
    for (auto dir = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
         dir != dir.getParentDirectory(); dir = dir.getParentDirectory())
        if (dir.getChildFile ("source/editor/BV_Plugin_Window.h").existsAsFile())
            return dir;
    return {};
}

inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// The factory bank in this machine's (the test's own) presets folder while it lives.
struct InstalledFactoryBank
{
    InstalledFactoryBank()
    {
        const VessmorAudioProcessor probe;
        folder = juce::File (probe.settings->getDefaultPresetsFolder()).getChildFile ("Factory");
        installed = sourceTree().getChildFile ("resources/presets/Factory").copyDirectoryTo (folder);
    }

    ~InstalledFactoryBank() { folder.deleteRecursively(); }

    juce::File folder;
    bool installed = false;
};

// A loud block through both meter sources, taken in by the meters, so their bars show.
inline void showSignalOnMeters (VessmorAudioProcessor& processor, BV_Plugin_Window& window)
{
    juce::AudioBuffer<float> block (2, 512);
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        block.setSample (0, i, 0.6f * std::sin ((float) i * 0.05f));
        block.setSample (1, i, 0.4f * std::sin ((float) i * 0.07f));
    }
    for (auto* source : { &processor.inputMeter, &processor.outputMeter })
    {
        source->resize (2, 1);
        source->measureBlock (block);
    }
    for (auto* meter : { &window.getInputMeter(), &window.getOutputMeter() })
        static_cast<brevane::LevelMeter*> (meter)->tick (0.05f);
}

inline void checkReadmePicture (const juce::Image& image, const char* relativePath)
{
    const auto docs = sourceTree().getChildFile (relativePath);
    if (juce::String (std::getenv ("VESSMOR_UPDATE_SCREENSHOT")) == "1")
    {
        EXPECT_TRUE (writePng (image, docs)) << docs.getFullPathName();
        return;
    }

    const auto committed = juce::ImageFileFormat::loadFrom (docs);
    ASSERT_TRUE (committed.isValid()) << relativePath;
    ASSERT_EQ (committed.getBounds(), image.getBounds()) << relativePath;
    double difference = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            difference += std::abs (image.getPixelAt (x, y).getPerceivedBrightness()
                                    - committed.getPixelAt (x, y).getPerceivedBrightness());
    EXPECT_LT (difference / (image.getWidth() * image.getHeight()), 0.01)
        << relativePath << " is out of date: run the test with VESSMOR_UPDATE_SCREENSHOT=1";
}

} // namespace vessmor::test
