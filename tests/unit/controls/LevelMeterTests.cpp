/*
 * Tests the level meter's ballistics, dB scale, colour ids and drawing with a readout fed by hand.
 * FakeReadout keeps, for each channel, the last RMS, the peak since its last read, and a count of
 * blocks, which lets tests tell ticks that follow new audio from ticks that do not. Each test
 * drives meter.tick(0.05) directly as one 50 ms timer tick and then reads the displayed RMS and
 * peak hold. Expected values come from the meter's own ballistics constants, so the tests follow
 * those constants if they change.
 */
#include "controls/LevelMeter.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <utility>

using brevane::LevelMeter;

namespace
{
    // Levels as a meter source measures them, set by hand: a block at a level reads as that
    // RMS and peak on the left and half of it on the right.
    class FakeReadout final : public brevane::LevelReadout
    {
    public:
        // The channel count must not exceed maxChannels, the size of the level arrays.
        explicit FakeReadout (int channels) : numChannels (channels) {}

        // Channel 0 gets the level and every other channel half of it. For example, measure(0.5)
        // gives an RMS of 0.5 and 0.25, while the peaks keep their maxima until read.
        void measure (float level)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                const auto channelLevel = c == 0 ? level : level * 0.5f;
                rms[(size_t) c] = channelLevel;
                peak[(size_t) c] = juce::jmax (peak[(size_t) c], channelLevel);
            }
            ++blocks;
        }

        int getNumChannels() const noexcept override { return numChannels; }
        float getRMSLevel (int channel) const noexcept override { return rms[(size_t) channel]; }
        // Returns the peak gathered since the last read and resets it to zero, so each peak is
        // reported once.
        float takePeakSinceLastRead (int channel) noexcept override { return std::exchange (peak[(size_t) channel], 0.0f); }
        juce::uint32 getNumBlocksMeasured() const noexcept override { return blocks; }

    private:
        const int numChannels;
        std::array<float, maxChannels> rms {}, peak {};
        juce::uint32 blocks = 0;
    };

    // Converts gain to dB, as in db(0.5) ≈ −6.02 dB, so falls can be compared in dB.
    float db (float gain) { return juce::Decibels::gainToDecibels (gain); }
}

class LevelMeterBallistics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meter.setMeterSource (&source);
        meter.setSize (40, 800);
    }

    // One timer tick of 50 ms, with or without a block arriving first.
    void tick (bool withBlock, float level = 0.0f)
    {
        if (withBlock)
            source.measure (level);
        meter.tick (0.05f);
    }

    FakeReadout source { 2 };
    LevelMeter meter;
};

TEST_F (LevelMeterBallistics, PeakHoldsThenFallsAtItsRate)
{
    tick (true, 0.5f);
    const auto& b = meter.getBallistics();
    const int holdTicks = (int) std::round (b.holdSeconds / 0.05f);

    for (int i = 0; i < holdTicks; ++i)
        tick (true, 0.01f);
    EXPECT_NEAR (meter.getDisplayedPeakHold (0), 0.5f, 1e-6f) << "still holding";

    for (int i = 0; i < 20; ++i) // one second of falling
        tick (true, 0.01f);
    EXPECT_NEAR (db (meter.getDisplayedPeakHold (0)), db (0.5f) - b.peakFallDbPerSecond, 0.6f);
}

// After 40 ticks (2 s) the 0.2 peak is expected to have begun falling. A higher peak of 0.3 must
// then show at once rather than wait for the fall.
TEST_F (LevelMeterBallistics, ANewHigherPeakRestartsTheHold)
{
    tick (true, 0.2f);
    for (int i = 0; i < 40; ++i)
        tick (true, 0.01f);
    const auto fallen = meter.getDisplayedPeakHold (0);
    EXPECT_LT (fallen, 0.2f);

    tick (true, 0.3f);
    EXPECT_NEAR (meter.getDisplayedPeakHold (0), 0.3f, 1e-6f);
}

TEST_F (LevelMeterBallistics, RmsFallsSmoothlyRatherThanDropping)
{
    tick (true, 0.5f);
    tick (true, 0.0f);
    const auto expected = 0.5f * juce::Decibels::decibelsToGain (-meter.getBallistics().rmsFallDbPerSecond * 0.05f);
    EXPECT_NEAR (meter.getDisplayedRMS (0), expected, 1e-4f);
}

// 200 ticks with no block, ten seconds, must end at exactly 0, not merely near it.
TEST_F (LevelMeterBallistics, WhenBlocksStopTheMeterFallsToSilence)
{
    tick (true, 0.5f);
    for (int i = 0; i < 200; ++i) // ten seconds with no audio callbacks at all
        tick (false);
    EXPECT_EQ (meter.getDisplayedRMS (0), 0.0f);
    EXPECT_EQ (meter.getDisplayedPeakHold (0), 0.0f);
}

// A single tick without a block must leave RMS at 0.5, without applying the fall.
TEST_F (LevelMeterBallistics, AnOccasionalTickWithoutABlockKeepsTheLevel)
{
    tick (true, 0.5f);
    tick (false);
    EXPECT_NEAR (meter.getDisplayedRMS (0), 0.5f, 1e-5f);
}

// Removing the source must drop the channel count to 0 and the displayed RMS to 0, even after a
// 0.5 block.
TEST_F (LevelMeterBallistics, WithoutASourceItShowsNothing)
{
    tick (true, 0.5f);
    meter.setMeterSource (nullptr);
    meter.tick (0.05f);
    EXPECT_EQ (meter.getNumChannels(), 0);
    EXPECT_EQ (meter.getDisplayedRMS (0), 0.0f);
}

// The scale clamps at both ends: gain 0 and the floor both map to 0, while the top and gain 100
// (+40 dB) both map to 1.
TEST (LevelMeterScale, MapsTheFloorAndTopToTheBarEnds)
{
    LevelMeter meter;
    const auto& b = meter.getBallistics();
    EXPECT_FLOAT_EQ (meter.levelToProportion (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (meter.levelToProportion (juce::Decibels::decibelsToGain (b.floorDb)), 0.0f);
    EXPECT_FLOAT_EQ (meter.levelToProportion (juce::Decibels::decibelsToGain (b.topDb)), 1.0f);
    EXPECT_FLOAT_EQ (meter.levelToProportion (100.0f), 1.0f);
}

// The ids must keep these exact values. A colour set on the attached look-and-feel reaches
// getMeterColour, and with no look-and-feel the low gradient colour falls back to 0xff25a82c.
TEST (LevelMeterLook, CarriesTheMeterColourIds)
{
    brevane::LevelMeterLookAndFeel laf;
    EXPECT_EQ ((int) LevelMeter::lmTextColour, 0x2200001);
    EXPECT_EQ ((int) LevelMeter::lmTicksColour, 0x2200004);
    EXPECT_EQ ((int) LevelMeter::lmBackgroundColour, 0x2200006);
    EXPECT_EQ ((int) LevelMeter::lmBackgroundClipColour, 0x2200007);
    EXPECT_EQ ((int) LevelMeter::lmMeterOutlineColour, 0x2200009);
    EXPECT_EQ ((int) LevelMeter::lmMeterBackgroundColour, 0x220000a);
    EXPECT_EQ ((int) LevelMeter::lmMeterGradientLowColour, 0x220000e);
    EXPECT_EQ ((int) LevelMeter::lmMeterGradientMidColour, 0x220000f);
    EXPECT_EQ ((int) LevelMeter::lmMeterGradientMaxColour, 0x2200010);
    EXPECT_TRUE (laf.isColourSpecified (LevelMeter::lmMeterGradientMaxColour));

    LevelMeter meter;
    meter.setLookAndFeel (&laf);
    laf.setColour (LevelMeter::lmMeterBackgroundColour, juce::Colours::transparentBlack);
    EXPECT_TRUE (meter.getMeterColour (LevelMeter::lmMeterBackgroundColour).isTransparent());
    meter.setLookAndFeel (nullptr);
    EXPECT_EQ (meter.getMeterColour (LevelMeter::lmMeterGradientLowColour).getARGB(), 0xff25a82cu);
}

// With both backgrounds and the outline transparent, a one-channel bar at 0.5 leaves the top pixel
// fully clear and draws the bottom pixel opaque.
TEST (LevelMeterDrawing, OnlyTheBarShowsOnTransparentBackgrounds)
{
    FakeReadout source { 1 };
    LevelMeter meter;
    brevane::LevelMeterLookAndFeel laf;
    for (auto id : { LevelMeter::lmBackgroundColour, LevelMeter::lmMeterBackgroundColour, LevelMeter::lmMeterOutlineColour })
        laf.setColour (id, juce::Colours::transparentBlack);
    meter.setLookAndFeel (&laf);
    meter.setMeterSource (&source);
    meter.setSize (40, 800);

    source.measure (0.5f);
    meter.tick (0.05f);

    const auto shot = meter.createComponentSnapshot (meter.getLocalBounds(), false, 1.0f);
    EXPECT_EQ (shot.getPixelAt (20, 2).getAlpha(), 0);     // above the bar: nothing
    EXPECT_EQ (shot.getPixelAt (20, 795).getAlpha(), 255); // the bar's foot is drawn
    meter.setLookAndFeel (nullptr);
}
