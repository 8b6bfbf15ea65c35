// The engine as the processor drives it: controls in, blocks through, on every SIMD target.

#include "dsp/BV_ChorusEngine.h"
#include "dsp/BV_ControlMapping.h"
#include "dsp/BV_Random.h"
#include "dsp/BV_SimdTargets.h"

#include "DspTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace brevane;

namespace
{
    constexpr double rate = 48000.0;
    // 128-sample blocks at 48 kHz throughout.
    constexpr int block = 128;

    struct Stereo
    {
        std::vector<float> left, right;

        // Independent noise on each channel at half full scale, reproducible from the seed.
        explicit Stereo (int n, std::int64_t seed) : left ((size_t) n), right ((size_t) n)
        {
            BV_Random random (seed);
            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = 0.5f * (2.0f * random.nextFloat() - 1.0f);
                right[(size_t) i] = 0.5f * (2.0f * random.nextFloat() - 1.0f);
            }
        }

        float* io[2];
        // Fills the reused io array with both channels offset by start, so the pointers hold only
        // until the next call to at.
        float* const* at (int start) { io[0] = left.data() + start; io[1] = right.data() + start; return io; }
    };

    // Depth 0.8 and rate 0.7 are fixed; every other field keeps BV_EngineControls' default.
    BV_EngineControls controls (bool hq, bool power, float mix = 1.0f)
    {
        BV_EngineControls c;
        c.highQuality = hq;
        c.power = power;
        c.mix = mix;
        c.depth = 0.8f;
        c.rate = 0.7f;
        return c;
    }
} // namespace

TEST (ChorusEngine, SwitchedOffThePedalIsTheInputDelayedByTheLatencyOfTheMode)
{
    // The dry path through POWER off and through the host's bypass, in both modes: exactly the
    // input, late by the whole samples the host is told.
    dsp_test::onEveryTarget ([] {
        for (const bool hq : { false, true })
            for (const bool bypass : { false, true })
            {
                SCOPED_TRACE (std::string (hq ? "HQ" : "normal") + (bypass ? ", bypassed" : ", POWER off"));
                BV_ChorusEngine engine;
                // The power flag is tied to bypass: the bypassed run keeps POWER on and calls
                // processBypassed, the other turns POWER off and calls process.
                engine.setControls (controls (hq, bypass));
                engine.prepare (rate, block);
                EXPECT_EQ (engine.getLatencySamples(), hq ? BV_ChorusEngine::highQualityLatency() : 0);
                // High quality reports 4 whole samples of latency; normal mode reports none.
                EXPECT_EQ (engine.getLatencySamples(), hq ? 4 : 0);

                const Stereo input (20 * block, 3);
                Stereo io = input;
                for (int start = 0; start < (int) io.left.size(); start += block)
                {
                    if (bypass)
                        engine.processBypassed (io.at (start), 2, block);
                    else
                        engine.process (io.at (start), 2, block, false);
                }

                const int lag = engine.getLatencySamples();
                // The first lag samples are not compared, since the delayed input only arrives
                // after them.
                for (size_t i = (size_t) lag; i < io.left.size(); ++i)
                {
                    ASSERT_EQ (io.left[i], input.left[i - (size_t) lag]) << i;
                    ASSERT_EQ (io.right[i], input.right[i - (size_t) lag]) << i;
                }
            }
    });
}

TEST (ChorusEngine, ASwitchOfModeDerivesEverythingFromTheControlsAgain)
{
    // Preparing the channels for the other mode puts their sweeps back at 1 Hz; the controls
    // that asked for the switch set them again.
    BV_ChorusEngine engine;
    auto c = controls (false, true);
    engine.setControls (c);
    engine.prepare (rate, block);
    // The sweep rate the controls ask for; each mode switch must restore it on both channels.
    const auto expected = (double) freeRunningRateHz (c.rate, c.rateScale);

    // High quality, back, and high quality again, so both directions of the switch are exercised.
    for (const bool hq : { true, false, true })
    {
        c.highQuality = hq;
        engine.setControls (c);
        EXPECT_EQ (engine.isHighQuality(), hq);
        // High quality runs the channels at 4× oversampling.
        EXPECT_EQ (engine.getChannel (0).getOversampling(), hq ? 4 : 1);
        for (const int ch : { 0, 1 })
            EXPECT_DOUBLE_EQ (engine.getChannel (ch).oscillator.rateHz, expected);
    }
}

TEST (ChorusEngine, AnOutputThatOverflowsIsSilencedAndTheEngineStartsAfresh)
{
    BV_ChorusEngine engine;
    auto c = controls (false, true);
    c.inputGainDb = 24.0f;
    c.outputGainDb = 24.0f;
    engine.setControls (c);
    engine.prepare (rate, block);

    Stereo loud (block, 9);
    // At up to 1.5e37 and +24 dB (about ×15.85) on both input and output, the output overflows
    // float.
    for (auto* channel : { &loud.left, &loud.right })
        for (auto& x : *channel)
            x *= 3.0e37f;
    engine.process (loud.at (0), 2, block, false);
    // The whole block is zeroed, not passed on with infinities.
    for (const float x : loud.left)
        ASSERT_EQ (x, 0.0f);

    Stereo quiet (block, 10);
    // The next block must be finite, so the overflow leaves no state behind.
    engine.process (quiet.at (0), 2, block, false);
    for (const float x : quiet.left)
        ASSERT_TRUE (std::isfinite (x));
}
