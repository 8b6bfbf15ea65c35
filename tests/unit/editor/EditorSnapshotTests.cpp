/*
 * Renders the editor to images and judges them by pixel statistics over regions, which are given
 * in design coordinates and mapped through the current scale. The meter sources are fed a loud
 * block and the meters ticked before the timer callback, so there are bars to count. Snapshots are
 * written beside the test binary. The README picture is compared with the committed one, and the
 * about box is checked by probing two pixels.
 */
#include "EditorTestSupport.h"
#include "ReadmePictures.h"

#include <cstdlib>

using namespace brevane;
using namespace vessmor::test;

namespace
{
// Figures for one region: perceived brightness in 0–1, its standard deviation, mean saturation,
// and counts of pixels past fixed thresholds.
struct RegionStats
{
    double meanBrightness = 0.0;
    double brightnessDeviation = 0.0;
    double meanSaturation = 0.0;
    int lightPixels = 0; // cream knob discs, captions
    int greenPixels = 0; // meter bars
};

// Works in a single pass, and the area must hold at least one pixel, since every mean divides by
// the pixel count n.
RegionStats statsOf (const juce::Image& image, juce::Rectangle<int> area)
{
    RegionStats s;
    double sum = 0.0, sumSquares = 0.0, saturation = 0.0;
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const double b = c.getPerceivedBrightness();
            sum += b;
            saturation += c.getSaturation();
            sumSquares += b * b;
            ++n;
            if (b > 0.8)
                ++s.lightPixels;
            // A pixel counts as green only when green exceeds both red and blue by more than 40
            // out of 255.
            if (c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 40)
                ++s.greenPixels;
        }

    s.meanBrightness = sum / n;
    s.meanSaturation = saturation / n;
    // The variance is E[b²] − mean², clamped at 0 because rounding can make it slightly negative
    // on a flat region.
    s.brightnessDeviation = std::sqrt (std::max (0.0, sumSquares / n - s.meanBrightness * s.meanBrightness));
    return s;
}

class EditorSnapshot : public EditorFixture, public ::testing::WithParamInterface<int>
{
protected:
    // A loud input so the meters have bars to draw.
    void feedMeters()
    {
        juce::AudioBuffer<float> block (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (ch, i, 0.7f * std::sin ((float) i * 0.05f));

        for (auto* source : { &processor->inputMeter, &processor->outputMeter })
        {
            // Each source is set up for two channels before it measures the stereo block.
            source->resize (2, 1);
            source->measureBlock (block);
        }

        // One 0.05 tick lets each meter take in the measured level, so its bar gets drawn.
        for (auto* meter : { &window().getInputMeter(), &window().getOutputMeter() })
            static_cast<LevelMeter*> (meter)->tick (0.05f);
    }
};

TEST_P (EditorSnapshot, RendersPedalStripAndMeters)
{
    const int width = GetParam();
    // Keeps the 700 × 540 proportions: a width of 1050 gives 1050 × 540 / 700 = 810.
    const int height = width * 540 / 700;
    editor->setSize (width, height);
    feedMeters();
    // Called directly so the window takes in the fed meter levels before the snapshot.
    editor->timerCallback();

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (image.getWidth(), width);
    ASSERT_EQ (image.getHeight(), height);

    const auto out = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory()
                         .getChildFile ("snapshots/editor-" + juce::String (width) + "x" + juce::String (height) + ".png");
    EXPECT_TRUE (writePng (image, out)) << out.getFullPathName();

    // Regions in design coordinates, scaled as the window is.
    const float scale = editor->getScale();
    auto region = [scale] (int x, int y, int w, int h)
    {
        // At 700 wide (scale 0.5), the pedal region (441, 84, 519, 912) becomes (220.5, 42, 259.5,
        // 456). It is then widened to the integer rectangle (220, 42, 260, 456).
        return juce::Rectangle<int> (x, y, w, h).toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
    };

    const auto whole = statsOf (image, image.getBounds());
    EXPECT_GT (whole.brightnessDeviation, 0.03) << "blank render";

    const auto background = statsOf (image, region (20, 300, 100, 400));
    const auto pedal = statsOf (image, region (441, 84, 519, 912));
    EXPECT_GT (pedal.brightnessDeviation, 0.05);
    EXPECT_GT (pedal.meanSaturation, background.meanSaturation + 0.2) << "the coloured pedal face";

    const auto strip = statsOf (image, region (190, 996, 930, 64));
    // Pixel-count thresholds grow with area, hence the scale squared: at 700 wide, 200 becomes 50
    // and 1000 becomes 250.
    EXPECT_GT (strip.lightPixels, (int) (200 * scale * scale)) << "captions and knob discs";

    const auto inputMeter = statsOf (image, region (140, 110, 40, 800));
    const auto outputMeter = statsOf (image, region (1230, 110, 40, 800));
    EXPECT_GT (inputMeter.greenPixels, (int) (1000 * scale * scale));
    EXPECT_GT (outputMeter.greenPixels, (int) (1000 * scale * scale));
    // The plain background must show none of the meters' green.
    EXPECT_EQ (background.greenPixels, 0);
}

INSTANTIATE_TEST_SUITE_P (EditorSnapshot, EditorSnapshot, ::testing::Values (700, 1050));

TEST (ReadmePictures, TheWindowAsInstalled)
{
    const InstalledFactoryBank bank;
    ASSERT_TRUE (bank.installed);
    VessmorAudioProcessor processor;
    // With the factory bank copied into the presets folder, the processor starts on "00 - INIT".
    ASSERT_EQ (processor.getCurrentPresetName(), juce::String ("00 - INIT"));
    std::unique_ptr<VessmorAudioProcessorEditor> editor (static_cast<VessmorAudioProcessorEditor*> (processor.createEditor()));
    editor->setSize (700, 540); // whatever size an earlier test saved
    showSignalOnMeters (processor, editor->getWindow());
    editor->timerCallback();
    checkReadmePicture (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), "docs/screenshot.png");
}

TEST_F (EditorFixture, AboutBoxRendersOverTheEditor)
{
    window().performLogoMenuItem (BV_Plugin_Window::about);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    writePng (image, juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory()
                         .getChildFile ("snapshots/about-700x540.png"));

    // The panel's fill shows in the middle, at half scale: (415, 200, 570, 680) in the design.
    EXPECT_EQ (image.getPixelAt (350, 400), juce::Colour (0xff393a3c));
    // A pixel near the left edge lies outside the panel's half-scale span (207.5 to 492.5 across),
    // so it must differ from the panel fill.
    EXPECT_NE (image.getPixelAt (5, 270), juce::Colour (0xff393a3c));
}
} // namespace
