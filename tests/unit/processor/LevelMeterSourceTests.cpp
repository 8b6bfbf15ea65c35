/*
 * Feeds blocks to LevelMeterSource as the audio thread would and reads them back through a
 * LevelMeter as the window does. The tests check each channel's RMS and peak hold after a tick,
 * that a loud block stays visible when a quieter one follows before the next tick, and that taking
 * a channel's peak resets it.
 */
#include "controls/LevelMeter.h"
#include "processor/LevelMeterSource.h"

#include <gtest/gtest.h>

using brevane::LevelMeter;
using brevane::LevelMeterSource;

namespace
{
    // Alternating the sign keeps every sample's magnitude equal, so RMS and peak both equal the
    // amplitude: 0.5 gives an RMS of 0.5 and a peak of 0.5.
    juce::AudioBuffer<float> constantBlock (float left, float right, int samples = 256)
    {
        juce::AudioBuffer<float> b (2, samples);
        for (int i = 0; i < samples; ++i)
        {
            b.setSample (0, i, (i % 2 == 0) ? left : -left);
            b.setSample (1, i, (i % 2 == 0) ? right : -right);
        }
        return b;
    }
}

// The audio thread's side of the meters, read the way the window's meters read it.
class LevelMeterSourceReadout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source.resize (2, 1);
        meter.setMeterSource (&source);
        meter.setSize (40, 800);
    }

    LevelMeterSource source;
    LevelMeter meter;
};

TEST_F (LevelMeterSourceReadout, ShowsTheRmsAndPeakOfEachChannel)
{
    source.measureBlock (constantBlock (0.5f, 0.25f));
    meter.tick (0.05f);
    EXPECT_EQ (meter.getNumChannels(), 2);
    EXPECT_NEAR (meter.getDisplayedRMS (0), 0.5f, 1e-5f);
    EXPECT_NEAR (meter.getDisplayedRMS (1), 0.25f, 1e-5f);
    EXPECT_NEAR (meter.getDisplayedPeakHold (0), 0.5f, 1e-6f);
    EXPECT_NEAR (meter.getDisplayedPeakHold (1), 0.25f, 1e-6f);
}

TEST_F (LevelMeterSourceReadout, PeaksBetweenTicksAreNotMissed)
{
    // Two blocks arrive before one tick; the hold must show the earlier 0.9, not the later 0.1.
    source.measureBlock (constantBlock (0.9f, 0.9f));
    source.measureBlock (constantBlock (0.1f, 0.1f));
    meter.tick (0.05f);
    EXPECT_NEAR (meter.getDisplayedPeakHold (0), 0.9f, 1e-6f);
}

TEST (LevelMeterSourcePeaks, TakingThePeakResetsIt)
{
    LevelMeterSource source;
    source.resize (1, 4);
    const auto before = source.getNumBlocksMeasured();
    juce::AudioBuffer<float> block (1, 64);
    block.clear();
    // A negative sample counts by its magnitude, and the later 0.2 does not lower the 0.7 already
    // held.
    block.setSample (0, 10, -0.7f);
    source.measureBlock (block);
    block.setSample (0, 10, 0.2f);
    source.measureBlock (block);

    EXPECT_EQ (source.getNumBlocksMeasured() - before, 2u);
    EXPECT_FLOAT_EQ (source.takePeakSinceLastRead (0), 0.7f);
    EXPECT_FLOAT_EQ (source.takePeakSinceLastRead (0), 0.0f);
    // A channel past the resized count gives 0 rather than failing.
    EXPECT_FLOAT_EQ (source.takePeakSinceLastRead (99), 0.0f);
}
