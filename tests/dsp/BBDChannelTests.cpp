/*
 * Checks the bucket-brigade delay channel against its chip table. prepare derives buffer size,
 * clock, anti-alias corner and start delay from the sample rate and chip. setDelay and the
 * modulated sweep then move clock and corner together, while processSample runs the quantiser,
 * shelves and blend for each sample. Each test builds a channel through makeChannel, which
 * prepares it and fixes both random seeds so renders repeat. It sets smoother targets through
 * setControls the way the processor's control update would, and drives the channel one sample at a
 * time. roundHalfUp and quantise are static and are tested without a channel.
 */
#include "dsp/BV_BBDChannel.h"
#include "dsp/BV_ControlMapping.h"

#include "DspTestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace brevane;

namespace
{
    // Targets as the processor's control update gives them.
    void setControls (BV_BBDChannel& c, float depth, float blend, float depthScale = 1.0f, float rateHz = 1.0f)
    {
        // Depth and blend go through the mapping functions, so 0.5 here is a control position, not
        // a swing in kHz or a wet share; depthScale reaches its smoother as given.
        c.depthSmoother.setTarget (depthSwingKHz (depth));
        c.blendSmoother.setTarget (blendWetShare (blend));
        c.depthScaleSmoother.setTarget (depthScale);
        // The rate goes straight to the oscillator, with no smoother.
        c.oscillator.setRate (rateHz);
    }

    std::unique_ptr<BV_BBDChannel> makeChannel (double rate, std::int64_t seed = 1,
                                                const BV_ChipModel& chip = activeChipModel())
    {
        auto c = std::make_unique<BV_BBDChannel>();
        // prepare comes before seeding, and the oscillator's random source gets seed + 1, a
        // different seed from the dither's.
        c->prepare (rate, chip);
        c->setDitherSeed (seed);
        c->oscillator.random.setSeed (seed + 1);
        return c;
    }

    const BV_ChipModel& chipNamed (const char* name)
    {
        for (const auto& chip : chipModels())
            if (chip.name == name)
                return chip;
        // An unknown name falls back to the active chip, so a misspelt name in a case table
        // quietly tests the MN3007.
        return activeChipModel();
    }

    std::vector<float> run (BV_BBDChannel& c, const std::vector<float>& input, float inGain = 1.0f, float outGain = 1.0f)
    {
        std::vector<float> out (input.size());
        // One sample at a time with fixed gains; the block path is not used here.
        for (size_t i = 0; i < input.size(); ++i)
            out[i] = c.processSample (input[i], inGain, outGain);
        return out;
    }

    double rms (const std::vector<float>& x, size_t from = 0)
    {
        double sum = 0.0;
        // Accumulates in double and averages only from index from to the end, so settling samples
        // can be left out.
        for (size_t i = from; i < x.size(); ++i)
            sum += (double) x[i] * x[i];
        return std::sqrt (sum / (double) (x.size() - from));
    }
} // namespace

TEST (ChipModels, TableAndActiveModel)
{
    const auto& models = chipModels();
    // Twelve entries in this fixed order, checked name by name below.
    ASSERT_EQ (models.size(), 12u);

    const char* names[] = { "MN3002", "MN3002_CE1", "MN3005", "MN3005_EH7810", "MN3007", "MN3009",
                            "RD5106A", "RD5108A", "SAD512", "SAD1204", "TDA1097", "TDA1097_VRS" };
    for (size_t i = 0; i < models.size(); ++i)
        EXPECT_EQ (models[i].name, std::string_view (names[i])) << i;

    const auto& active = activeChipModel();
    EXPECT_EQ (active.name, std::string_view ("MN3007"));
    EXPECT_EQ (active.stages, 1024);
    // 5.12 ms is the 1024 stages at a 100 kHz clock, 1024 / (2 × 100000) s, as the prepare tests
    // below expect.
    EXPECT_EQ (active.minDelayMs, 5.12f);
    EXPECT_EQ (active.maxDelayMs, 51.2f);
    EXPECT_EQ (active.dynamicRangeDb, 80.0f);
    EXPECT_EQ (active.thdPercent, 0.5f);
    EXPECT_EQ (active.cutoffHz, 12000.0f);

    // Spot checks on other rows, looked up by name so that a change of order shows only in the
    // loop above.
    EXPECT_EQ (chipNamed ("RD5108A").maxDelayMs, 4096.0f);
    EXPECT_EQ (chipNamed ("TDA1097").cutoffHz, 25000.0f);
    EXPECT_EQ (chipNamed ("MN3005").maxDelayMs, 208.42f);
}

TEST (BBDChannelPrepare, ChipDerivedQuantities)
{
    struct Case { double rate; std::uint32_t bufferSize; };
    // The expected sizes match twice the 51.2 ms maximum in samples, rounded down: 2 × 51.2 × 44.1
    // = 4515.84 gives 4515, and at 48 kHz 4915.2 gives 4915.
    const Case cases[] = { { 44100.0, 4515 }, { 48000.0, 4915 }, { 96000.0, 9830 }, { 176400.0, 18063 }, { 192000.0, 19660 } };

    for (const auto& c : cases)
    {
        auto ch = makeChannel (c.rate);
        EXPECT_EQ (ch->getBufferSize(), c.bufferSize) << c.rate;
        EXPECT_EQ (ch->getDelayLine().size(), (size_t) c.bufferSize);
        // prepare starts the write position at the head of a zeroed line.
        EXPECT_EQ (ch->getWriteIndex(), 0u);
        EXPECT_EQ (ch->getLevels(), 8192);
        EXPECT_EQ (ch->getStages(), 1024);
        EXPECT_FLOAT_EQ (ch->getDistortion(), 0.005f);
        EXPECT_FLOAT_EQ (ch->getStartDelayMs(), 5.12f);
        // Exact comparison: the quantise tests below assume this quarter weight.
        EXPECT_EQ (ch->getQuantiserMix(), 0.25f);

        // The start delay: 100 kHz clock, 13605.44 Hz anti-alias corner.
        EXPECT_NEAR (ch->getClockHz(), 100000.0f, 0.01f);
        EXPECT_NEAR (ch->getAntiAliasCornerHz(), 13605.44f, 0.01f);
        EXPECT_NEAR (ch->getAntiAliasSection (3).frequency, 13605.44, 0.01);
        // The delay smoother aims at the start delay in samples, e.g. 5.12 ms at 44.1 kHz is
        // 225.792 samples.
        EXPECT_NEAR (ch->delaySmoother.target, 5.12 * c.rate * 0.001, 1e-3);
    }
}

TEST (BBDChannelPrepare, OtherChipsUseTheirOwnClockAndCornerRules)
{
    struct Case { const char* chip; float startMs, clockHz, cornerHz; double designedHz; int levels; std::uint32_t bufferSize; };
    // RD5108A's designed frequency is held at 19000 Hz, the same ceiling the delay test shows at
    // 44.1 kHz, below its 33333.3 Hz corner; its 4096 ms maximum gives a buffer of 2 × 4096 × 44.1
    // = 361267.2, rounded down.
    const Case cases[] = {
        { "MN3007", 5.12f, 100000.0f, 13605.44f, 13605.44, 8192, 4515 },
        { "RD5106A", 5.12f, 100000.0f, 16666.667f, 16666.667, 4096, 14994 },
        { "RD5108A", 5.12f, 100000.0f, 33333.3f, 19000.0, 1024, 361267 },
        { "MN3009", 1.28f, 100000.0f, 15873.01f, 15873.01, 32768, 1128 },
    };

    for (const auto& c : cases)
    {
        auto ch = makeChannel (44100.0, 1, chipNamed (c.chip));
        EXPECT_FLOAT_EQ (ch->getStartDelayMs(), c.startMs) << c.chip;
        EXPECT_NEAR (ch->getClockHz(), c.clockHz, 0.05f) << c.chip;
        EXPECT_NEAR (ch->getAntiAliasCornerHz(), c.cornerHz, 0.05f) << c.chip;
        // Every section carries the same designed frequency, as the delay test checks for all of
        // them, so section 0 stands for the rest.
        EXPECT_NEAR (ch->getAntiAliasSection (0).frequency, c.designedHz, 0.05) << c.chip;
        EXPECT_EQ (ch->getLevels(), c.levels) << c.chip;
        EXPECT_EQ (ch->getBufferSize(), c.bufferSize) << c.chip;
    }
}

TEST (BBDChannelDelay, ClockDelayAndCorner)
{
    // The delays at which the 1024 stages run at 54 kHz and 146 kHz: 1024 / 108 ≈ 9.481 ms and
    // 1024 / 292 ≈ 3.507 ms.
    const float widestLow = 1024.0f / (2.0f * 54.0f), widestHigh = 1024.0f / (2.0f * 146.0f);

    struct Case { double rate; float ms, clockHz, cornerHz; double designedHz; };
    // The corner keeps the ratio 13605.44 / 100000 to the clock, so 54 kHz gives 7346.94 Hz. The
    // designed frequency is capped at 19000 Hz at 44.1 and 176.4 kHz, and at 0.43 of the rate at
    // 32 kHz (13760) and 22.05 kHz (9481.5). For 0.01 ms the clock is 1024 / (2 × 0.1 ms) = 5.12
    // MHz.
    const Case cases[] = {
        { 44100.0, 5.12f, 100000.0f, 13605.44f, 13605.44 },
        { 44100.0, widestLow, 54000.0f, 7346.94f, 7346.94 },
        { 44100.0, widestHigh, 146000.0f, 19863.94f, 19000.0 },
        { 176400.0, widestHigh, 146000.0f, 19863.94f, 19000.0 },
        { 32000.0, 5.12f, 100000.0f, 13605.44f, 13605.44 },
        { 32000.0, widestHigh, 146000.0f, 19863.94f, 13760.0 },
        { 22050.0, 5.12f, 100000.0f, 13605.44f, 9481.5 },
        { 44100.0, 0.01f, 5120000.0f, 696598.6f, 19000.0 }, // below 0.1 ms the delay is held at 0.1 ms
    };

    for (const auto& c : cases)
    {
        auto ch = makeChannel (c.rate);
        ch->setDelay (c.ms);
        EXPECT_NEAR (ch->getClockHz(), c.clockHz, 1e-5 * c.clockHz) << c.ms << " ms at " << c.rate;
        EXPECT_NEAR (ch->getAntiAliasCornerHz(), c.cornerHz, 1e-5 * c.cornerHz) << c.ms << " ms at " << c.rate;
        for (int s = 0; s < BV_BBDChannel::numAntiAliasSections; ++s)
        {
            EXPECT_NEAR (ch->getAntiAliasSection (s).frequency, c.designedHz, 1e-5 * c.designedHz) << c.ms << " ms at " << c.rate;
            // Each section's Q comes from antiAliasQ and does not move with the delay.
            EXPECT_EQ (ch->getAntiAliasSection (s).q, BV_BBDChannel::antiAliasQ[(size_t) s]);
        }
        // std::max mirrors the 0.1 ms floor, so 0.01 ms at 44.1 kHz expects 4.41 samples.
        EXPECT_NEAR (ch->delaySmoother.target, std::max (0.1f, c.ms) * c.rate * 0.001, 1e-4) << c.ms << " ms at " << c.rate;
    }
}

TEST (BBDChannelDelay, ModulationLawSweepsTheClock)
{
    struct Case { float depth, depthScale; float lowKHz, highKHz, longMs, shortMs; };
    // The clock spans 100 kHz ± half the depth swing times the scale: depth 1 swings 46 kHz,
    // doubled to 92, giving 54 to 146 kHz, and depth 0 gives 98.3 to 101.7. The delays are 1024 /
    // (2 × clock), so 54 kHz gives 9.48 ms.
    const Case cases[] = {
        { 1.0f, 2.0f, 54.0f, 146.0f, 9.48f, 3.51f },
        { 0.0f, 1.0f, 98.3f, 101.7f, 5.21f, 5.03f },
        { 0.5f, 1.0f, 89.3f, 110.7f, 5.73f, 4.63f },
    };

    for (const auto& c : cases)
    {
        constexpr double rate = 44100.0;
        auto ch = makeChannel (rate);
        // Full blend and a 5 Hz sweep, so the one-second run covers five cycles and reaches both
        // extremes.
        setControls (*ch, c.depth, 1.0f, c.depthScale, 5.0f);

        float lowClock = 1e9f, highClock = 0.0f, longest = 0.0f, shortest = 1e9f;
        for (int i = 0; i < (int) rate; ++i)
        {
            ch->processSample (0.0f, 1.0f, 1.0f);
            if (i < 4410)
                continue; // smoothers settle

            lowClock = std::min (lowClock, ch->getClockHz());
            highClock = std::max (highClock, ch->getClockHz());
            // The delay is read from the delay smoother's target, in samples, and turned back into
            // milliseconds.
            const float ms = (float) (ch->delaySmoother.target * 1000.0 / rate);
            longest = std::max (longest, ms);
            shortest = std::min (shortest, ms);
        }

        EXPECT_NEAR (lowClock / 1000.0f, c.lowKHz, 0.05f) << "depth " << c.depth;
        EXPECT_NEAR (highClock / 1000.0f, c.highKHz, 0.05f) << "depth " << c.depth;
        EXPECT_NEAR (longest, c.longMs, 0.006f) << "depth " << c.depth;
        EXPECT_NEAR (shortest, c.shortMs, 0.006f) << "depth " << c.depth;
    }
}

TEST (BBDQuantiser, RoundsHalfUp)
{
    struct Case { float x, expected; };
    // Halves go toward plus infinity, so 2.5 gives 3 but −2.5 gives −2, and just past −0.5 goes to
    // −1; 8388609 lies above 2^23, where floats have no fraction, and must come back unchanged.
    const Case cases[] = {
        { 0.0f, 0.0f }, { 0.49999997f, 0.0f }, { 0.5f, 1.0f }, { 1.4999999f, 1.0f }, { 2.5f, 3.0f },
        { -0.5f, 0.0f }, { -0.50000006f, -1.0f }, { -2.5f, -2.0f }, { -2.6f, -3.0f }, { 8388609.0f, 8388609.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BV_BBDChannel::roundHalfUp (c.x), c.expected) << c.x;
}

TEST (BBDQuantiser, ClampsBeyondFullScale)
{
    // Beyond full scale the coarse quarter is held at +-0.25 while the clean three quarters follow.
    struct Case { float r, expected; };
    // Three quarters of r plus a quarter of r clamped to ±1: 1.5 gives 1.125 + 0.25 = 1.375, −3
    // gives −2.25 − 0.25 = −2.5, and 1e6 gives 750000.25.
    const Case cases[] = { { 1.0f, 1.0f }, { 1.5f, 1.375f }, { -3.0f, -2.5f }, { 1e6f, 750000.25f }, { -1e6f, -750000.25f } };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (BV_BBDChannel::quantise (c.r, 0.0f, 8192, 0.25f), c.expected) << c.r;
}

TEST (BBDQuantiser, ErrorStaysWithinHalfAStepOfTheQuarter)
{
    // With only the quarter path quantised, the error bound is a quarter of half this step.
    constexpr float step = 1.0f / 4095.0f;
    // r sweeps −1 to 1 in steps of 1e-4, all within full scale, so no clamping enters.
    for (int i = -10000; i <= 10000; ++i)
    {
        const float r = (float) i / 10000.0f;
        const float v = BV_BBDChannel::quantise (r, 0.0f, 8192, 0.25f);
        ASSERT_LE (std::abs (v - r), 0.25f * 0.5f * step * 1.0001f) << r;
    }

    // Silence: the dither alone gives U = 0, 1 or 2.
    for (int i = 0; i < 4000; ++i)
    {
        // The dither sweeps from 0 to just under 4/8192.
        const float e = 2.0f * ((float) i / 4000.0f * 2.0f) / 8192.0f;
        const float v = BV_BBDChannel::quantise (0.0f, e, 8192, 0.25f);
        // Dividing by a quarter step counts how many coarse steps the dither produced.
        const float units = v / (0.25f * step);
        ASSERT_TRUE (units == 0.0f || std::abs (units - 1.0f) < 1e-5f || std::abs (units - 2.0f) < 1e-5f) << e;
    }
}

TEST (BBDChannelBehaviour, SilenceGivesOnlyDither)
{
    auto ch = makeChannel (48000.0, 5);
    // Depth 0.5 with full blend, so the whole output is the wet path.
    setControls (*ch, 0.5f, 1.0f);

    const auto out = run (*ch, std::vector<float> (96000, 0.0f));
    // The first 9600 samples, 0.2 s at 48 kHz, are dropped while the smoothers settle.
    const auto tail = std::vector<float> (out.begin() + 9600, out.end());
    const float peak = *std::max_element (tail.begin(), tail.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });

    // The peak bound keeps the dither small and the RMS floor shows it is there; exact silence
    // would fail the second check.
    EXPECT_LT (std::abs (peak), 1e-3f);
    EXPECT_GT (rms (tail), 1e-7);
}

TEST (BBDChannelBehaviour, RightAfterPrepareTheOutputIsTwiceTheHighPassedInput)
{
    // With no wet share the two shelves cancel and the result is 2 x the input high-pass.
    auto ch = makeChannel (44100.0);
    setControls (*ch, 0.5f, 0.0f);
    // setControls gave blend 0 the 1 % share blendWetShare(0), so the target is forced to exactly
    // 0 for the wet path to drop out.
    ch->blendSmoother.setTarget (0.0f);

    // The expectation comes from a separate one-pole high-pass at 15.9 Hz.
    BV_OnePole reference;
    reference.setSampleRate (44100.0);
    reference.setCutoff (15.9f);

    BV_Random noise (3);
    double error = 0.0, signal = 0.0;
    for (int i = 0; i < 44100; ++i)
    {
        const float x = noise.nextFloat() * 2.0f - 1.0f;
        // Input gain 0.5 comes before the high-pass and output gain is 1, so the channel should
        // give 2 × HP(0.5 · x).
        const double expected = 2.0 * reference.processHighPass (x * 0.5f);
        const double got = ch->processSample (x, 0.5f, 1.0f);
        error += (got - expected) * (got - expected);
        signal += expected * expected;
    }
    // Relative RMS error, so the bound does not depend on the noise level.
    EXPECT_LT (std::sqrt (error / signal), 1e-4);
}

TEST (BBDChannelBehaviour, BlendAtZeroKeepsOnePercentWet)
{
    // The wet share only scales the wet-minus-dry difference, so its size shows W.
    BV_Random noise (11);
    std::vector<float> input (44100);
    for (auto& x : input)
        x = noise.nextFloat() - 0.5f;

    // Each render is a fresh channel with seed 21, so dither and sweep match and only the wet
    // share differs.
    auto outputFor = [&] (float wetShare) {
        auto ch = makeChannel (44100.0, 21);
        setControls (*ch, 0.5f, 0.0f);
        ch->blendSmoother.setTarget (wetShare);
        auto out = run (*ch, input);
        EXPECT_NEAR (ch->blendSmoother.state, wetShare, 1e-5f * wetShare); // float glide settles a hair short
        return out;
    };

    const auto dryOnly = outputFor (0.0f);
    const auto blendZero = outputFor (blendWetShare (0.0f));
    const auto fullWet = outputFor (1.0f);

    double zero = 0.0, full = 0.0;
    // The first 4410 samples are skipped while the blend smoother glides.
    for (size_t i = 4410; i < input.size(); ++i)
    {
        zero += std::pow ((double) blendZero[i] - dryOnly[i], 2.0);
        full += std::pow ((double) fullWet[i] - dryOnly[i], 2.0);
    }

    EXPECT_EQ (blendWetShare (0.0f), 0.01f);
    EXPECT_GT (full, 1e-3 * (double) input.size());
    // The difference from dry-only scales with W, so the RMS ratio should be W = 0.01; the
    // full-wet check keeps the ratio from being taken between near-zero sums.
    EXPECT_NEAR (std::sqrt (zero / full), 0.01, 1e-4);
}

TEST (BBDChannelBehaviour, DitherSeedMakesRendersReproducible)
{
    std::vector<float> silence (20000, 0.0f);

    auto a = std::make_unique<BV_BBDChannel>();
    auto b = std::make_unique<BV_BBDChannel>();
    // prepare without setDitherSeed, so each channel keeps its own random seeds.
    for (auto* c : { a.get(), b.get() })
    {
        c->prepare (48000.0);
        setControls (*c, 0.5f, 0.5f);
    }
    EXPECT_NE (run (*a, silence), run (*b, silence)) << "randomly seeded engines must differ";

    auto c = makeChannel (48000.0, 77);
    auto d = makeChannel (48000.0, 77);
    setControls (*c, 0.5f, 0.5f);
    setControls (*d, 0.5f, 0.5f);
    // Equal seeds must give sample-identical renders.
    EXPECT_EQ (run (*c, silence), run (*d, silence));
}

TEST (BBDChannelBehaviour, OutputStaysFiniteAndFreeOfDenormals)
{
    struct Case { const char* what; std::function<float (int)> input; float inGain, outGain; };
    BV_Random noise (8);
    // 15.848932 and 0.0630957 are +24 dB and −24 dB as gainToLinear gives them; the inputs run
    // from zero and the smallest normal float to far beyond full scale.
    const Case cases[] = {
        { "silence", [] (int) { return 0.0f; }, 1.0f, 1.0f },
        { "tiny constant", [] (int) { return 1e-30f; }, 1.0f, 1.0f },
        { "smallest normal, alternating", [] (int i) { return i % 2 ? 1.2e-38f : -1.2e-38f; }, 1.0f, 1.0f },
        { "burst then silence", [&] (int i) { return i < 2000 ? noise.nextFloat() - 0.5f : 0.0f; }, 1.0f, 1.0f },
        { "full-scale noise", [&] (int) { return noise.nextFloat() * 2.0f - 1.0f; }, 1.0f, 1.0f },
        { "full-scale square at Nyquist", [] (int i) { return i % 2 ? 1.0f : -1.0f; }, 15.848932f, 15.848932f },
        { "1e6 noise", [&] (int) { return (noise.nextFloat() * 2.0f - 1.0f) * 1e6f; }, 15.848932f, 15.848932f },
        { "1e6 step", [] (int) { return 1e6f; }, 1.0f, 0.0630957f },
    };

    for (const auto& c : cases)
    {
        auto ch = makeChannel (44100.0);
        // Widest and fastest sweep: depth 1 at scale 2 and 7.44 Hz, which is freeRunningRateHz(1,
        // 2); blend 0 still leaves 1 % wet.
        setControls (*ch, 1.0f, 0.0f, 2.0f, 7.44f);

        // Two seconds at 44.1 kHz, long enough for the burst to decay toward the denormal range.
        for (int i = 0; i < 88200; ++i)
        {
            const float y = ch->processSample (c.input (i), c.inGain, c.outGain);
            ASSERT_TRUE (std::isfinite (y)) << c.what << " at " << i;
            ASSERT_FALSE (dsp_test::isDenormal (y)) << c.what << " at " << i;
        }
    }
}

TEST (BBDChannelPrepare, ClearsLineShelvesAndSmoothersButKeepsPhaseAndTargets)
{
    auto ch = makeChannel (44100.0);
    setControls (*ch, 0.7f, 0.6f, 1.5f, 3.0f);
    // A distinctive phase, so that keeping it across prepare shows.
    ch->oscillator.phase = 1000.0f;

    BV_Random noise (2);
    for (int i = 0; i < 5000; ++i)
        ch->processSample (noise.nextFloat() - 0.5f, 1.0f, 1.0f);

    const double phase = ch->oscillator.phase;
    const float depthTarget = ch->depthSmoother.target, blendTarget = ch->blendSmoother.target;

    // A new rate, so coefficients and every filter's sample rate must change too.
    ch->prepare (176400.0);

    EXPECT_EQ (ch->oscillator.phase, phase);
    EXPECT_EQ (ch->depthSmoother.target, depthTarget);
    EXPECT_EQ (ch->blendSmoother.target, blendTarget);
    EXPECT_EQ (ch->depthScaleSmoother.target, 1.5f);
    for (const auto* s : { &ch->depthSmoother, &ch->blendSmoother, &ch->depthScaleSmoother, &ch->delaySmoother })
    {
        EXPECT_EQ (s->state, 0.0f);
        // All four smoothers share the delay smoother's coefficient for the new rate.
        EXPECT_EQ (s->a, ch->delaySmoother.a);
    }
    // At 1 Hz the phase advances 4096 units per second, here spread over 176400 samples.
    EXPECT_FLOAT_EQ (ch->oscillator.phaseIncrement, 4096.0f / 176400.0f); // 1 Hz until the next update
    EXPECT_EQ (ch->getWriteIndex(), 0u);
    EXPECT_TRUE (std::all_of (ch->getDelayLine().begin(), ch->getDelayLine().end(), [] (float x) { return x == 0.0f; }));
    // Filter states are cleared and each filter is rebuilt for 176.4 kHz.
    for (const auto* f : { &ch->getPreEmphasis(), &ch->getDeEmphasis(), &ch->getAntiAliasSection (0), &ch->getAntiAliasSection (3) })
    {
        EXPECT_EQ (f->s1, 0.0);
        EXPECT_EQ (f->s2, 0.0);
        EXPECT_EQ (f->sampleRate, 176400.0);
    }
}

TEST (BBDChannelBehaviour, UnpreparedChannelPassesAudioThrough)
{
    BV_BBDChannel ch;
    // Without prepare the sample returns unchanged and both gains of 2 are ignored.
    EXPECT_EQ (ch.processSample (0.5f, 2.0f, 2.0f), 0.5f);

    std::vector<float> block { 0.1f, -0.2f, 0.3f };
    const auto original = block;
    // The block path leaves the buffer untouched as well.
    ch.processBlock (block.data(), (int) block.size(), 2.0f, 2.0f);
    EXPECT_EQ (block, original);
}
