/*
 * Tests the shared wave tables and the stepping of the quadrature oscillator. Tables are read
 * through Osc::table and checked at landmark indices of a 4096-entry cycle. Oscillators come from
 * makeOsc, which seeds the random source, prepares the sample rate, sets the rate and only then
 * picks the shape. The tests check that the phase moves 4096 × hz / rate entries per sample, that
 * advance reads the output before stepping, that random shapes draw only when the phase wraps, and
 * that an unknown shape freezes the output while the phase keeps moving.
 */
#include "dsp/BV_QuadratureOsc.h"

#include "DspTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace brevane;
using Osc = BV_QuadratureOsc;

namespace
{
    double entry (int table, int index) { return Osc::table (table)[index]; }

    // A fixed seed makes the random shapes repeat from run to run. The defaults of 10 Hz at a 1000
    // Hz rate give 40.96 table entries per step.
    Osc makeOsc (int shape, double rate = 1000.0, float hz = 10.0f)
    {
        Osc osc;
        osc.random.setSeed (99);
        osc.prepare (rate);
        osc.setRate (hz);
        osc.shape = shape;
        return osc;
    }
} // namespace

TEST (WaveTables, Landmarks)
{
    // The ramps move 2/4096 per entry. So rampUp[2047] is 1 − 1/2048 and jumps to −1 + 1/2048 at
    // 2048, and triangle[4095] sits one step, −1/1024, short of closing.
    constexpr double step = 1.0 / 2048.0;

    struct Case { int table, index; double expected, tolerance; };
    // The smoothed square starts at 0.005 and then moves 0.005 of the remaining way toward +1 each
    // entry: 0.005 + 0.005 × (1 − 0.005) = 0.005 + 0.995 × 0.005. blipDown at the half cycle is
    // 4/π − 1, about 0.2732.
    const Case cases[] = {
        { Osc::sine, 0, 0.0, 0.0 },
        { Osc::sine, 1024, 1.0, 1e-15 },
        { Osc::sine, 3072, -1.0, 1e-15 },
        { Osc::cosine, 0, 1.0, 0.0 },
        { Osc::cosine, 2048, -1.0, 1e-15 },
        { Osc::triangle, 0, 0.0, 0.0 },
        { Osc::triangle, 512, 0.5, 0.0 },
        { Osc::triangle, 1024, 1.0, 0.0 },
        { Osc::triangle, 2048, 0.0, 0.0 },
        { Osc::triangle, 3072, -1.0, 0.0 },
        { Osc::triangle, 4095, -1.0 / 1024.0, 1e-15 },
        { Osc::rampUp, 0, 0.0, 0.0 },
        { Osc::rampUp, 2047, 1.0 - step, 0.0 },
        { Osc::rampUp, 2048, -1.0 + step, 0.0 },
        { Osc::rampUp, 4095, 0.0, 0.0 },
        { Osc::rampDown, 2047, -1.0 + step, 0.0 },
        { Osc::rampDown, 2048, 1.0 - step, 0.0 },
        { Osc::square, 0, 1.0, 0.0 },
        { Osc::square, 2047, 1.0, 0.0 },
        { Osc::square, 2048, -1.0, 0.0 },
        { Osc::square, 4095, -1.0, 0.0 },
        { Osc::squareSmooth, 0, 0.005, 1e-9 },
        { Osc::squareSmooth, 1, 0.005 + 0.995 * 0.005, 1e-8 },
        { Osc::squareSmooth, 4095, -1.0, 1e-4 },
        { Osc::blipDown, 0, 0.0, 0.0 },
        { Osc::blipDown, 1, 1.0, 1e-6 },
        { Osc::blipDown, 2048, 4.0 / 3.141592653589793 - 1.0, 1e-12 },
        { Osc::blipDown, 4095, -1.0, 1e-3 },
        { Osc::blipUp, 4095, 0.0, 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (entry (c.table, c.index), c.expected, c.tolerance) << "table " << c.table << " [" << c.index << "]";

    // Blip ends: just inside the range, never on it.
    EXPECT_LT (entry (Osc::blipDown, 1), 1.0);
    EXPECT_GT (entry (Osc::blipDown, 4095), -1.0);
    // The smoothed square is a float one-pole and does not close its cycle.
    EXPECT_GT (entry (Osc::squareSmooth, 4095), -1.0);
    EXPECT_NE (entry (Osc::squareSmooth, 4095), entry (Osc::squareSmooth, 0));

    // rampDown must be the exact negation of rampUp, and blipUp must be blipDown read backwards,
    // with index i matching tableSize − 1 − i.
    for (int i = 0; i < Osc::tableSize; ++i)
    {
        ASSERT_EQ (entry (Osc::rampDown, i), -entry (Osc::rampUp, i)) << i;
        ASSERT_EQ (entry (Osc::blipUp, i), entry (Osc::blipDown, Osc::tableSize - 1 - i)) << i;
    }
}

TEST (WaveTables, ShapeNames)
{
    const auto& names = Osc::shapeNames();
    // The name list is indexed by the shape constants, so its length must equal numShapes.
    ASSERT_EQ (names.size(), Osc::numShapes);
    EXPECT_EQ (std::string_view (names[Osc::sine]), "Sin");
    EXPECT_EQ (std::string_view (names[Osc::triangle]), "Tri");
    EXPECT_EQ (std::string_view (names[Osc::squareSmooth]), "Square Smooth");
    EXPECT_EQ (std::string_view (names[Osc::randomSmooth]), "Rand Smooth");
}

TEST (QuadratureOsc, StartsAtRestAndPrepareKeepsThePhase)
{
    Osc osc;
    EXPECT_EQ (osc.output, 0.0);
    EXPECT_EQ (osc.phase, 0.0f);
    EXPECT_EQ (osc.shape, 0);
    EXPECT_FALSE (osc.unipolar);
    EXPECT_EQ (osc.getOutput(), 0.0f);

    osc.phase = 1234.5f;
    // prepare must keep the phase but reset the rate to 1 Hz, which gives an increment of 4096 /
    // 96000, about 0.04267 entries per sample.
    osc.prepare (96000.0);
    EXPECT_EQ (osc.phase, 1234.5f);
    EXPECT_EQ (osc.rateHz, 1.0f);
    EXPECT_FLOAT_EQ (osc.phaseIncrement, 4096.0f / 96000.0f);
}

TEST (QuadratureOsc, RateSetsTheIncrement)
{
    struct Case { double rate; float hz; };
    for (const auto c : { Case { 44100.0, 0.295f }, Case { 48000.0, 7.44f }, Case { 176400.0, 2.0f }, Case { 44100.0, 0.015625f } })
    {
        Osc osc;
        osc.prepare (c.rate);
        osc.setRate (c.hz);
        EXPECT_EQ (osc.rateHz, c.hz);
        // For example, 7.44 Hz at 48 kHz moves 4096 × 7.44 / 48000, about 0.6349 entries per
        // sample.
        EXPECT_NEAR (osc.phaseIncrement, 4096.0 * c.hz / c.rate, 1e-6 * osc.phaseIncrement);
    }
}

TEST (QuadratureOsc, AdvanceInterpolatesBeforeStepping)
{
    auto osc = makeOsc (Osc::triangle);
    osc.phase = 512.25f;
    const double increment = osc.phaseIncrement;
    osc.advance();
    // The output is interpolated from the phase before the step: 512.25 on the triangle gives
    // 512.25 / 1024. The phase then moves by one increment.
    EXPECT_FLOAT_EQ ((float) osc.output, 512.25f / 1024.0f);
    EXPECT_FLOAT_EQ (osc.phase, 512.25f + increment);
    EXPECT_EQ (osc.output, (double) (float) osc.output); // stored as a float value

    // Between the last entry and the first the interpolation wraps.
    osc.shape = Osc::sine;
    // Phase 4095.5 lies halfway between the last entry and entry 0, where the sine is 0, so the
    // output is half of sin(2π × 4095 / 4096).
    osc.phase = 4095.5f;
    osc.advance();
    EXPECT_NEAR (osc.output, 0.5 * std::sin (2.0 * dsp_test::pi * 4095.0 / 4096.0), 1e-7);
}

TEST (QuadratureOsc, HermiteFollowsTheSineBetweenEntries)
{
    auto osc = makeOsc (Osc::sine, 48000.0, 1.0f);
    double worst = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        const double expected = std::sin (2.0 * dsp_test::pi * osc.phase / 4096.0);
        // At 1 Hz and 48 kHz each step moves only about 0.0853 entries. Across a whole cycle the
        // Hermite read must stay within 1e-6 of the exact sine at the phase before the step.
        osc.advanceHermite (1.0f);
        worst = std::max (worst, std::abs (osc.output - expected));
    }
    EXPECT_LT (worst, 1e-6);

    // The rate scale multiplies the step.
    osc.phase = 100.0f;
    osc.advanceHermite (2.5f);
    EXPECT_FLOAT_EQ (osc.phase, 100.0f + 2.5f * osc.phaseIncrement);
}

TEST (QuadratureOsc, RandomHoldsForAWholeCycleAndStartsAtZero)
{
    // At 10 Hz and a 1000 Hz rate, 4096 / 40.96 gives exactly 100 steps per cycle.
    auto osc = makeOsc (Osc::randomHold, 1000.0, 10.0f); // 100 steps per cycle

    auto runCycle = [&] {
        std::set<double> values;
        bool wrapped = false;
        while (! wrapped)
        {
            const double before = osc.phase;
            osc.advance();
            values.insert (osc.output);
            // A wrap shows up as the phase dropping below its value before the step.
            wrapped = osc.phase < before;
        }
        return values;
    };

    const auto first = runCycle();
    // No draw happens before the first wrap, so the whole first cycle holds 0.
    EXPECT_EQ (first, std::set<double> { 0.0 });

    double previous = 0.0;
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        const auto values = runCycle();
        ASSERT_EQ (values.size(), 1u) << "cycle " << cycle;
        const double v = *values.begin();
        EXPECT_GE (v, -1.0);
        EXPECT_LT (v, 1.0);
        EXPECT_NE (v, previous);
        EXPECT_GE (osc.heldRandomUnipolar, 0.0);
        EXPECT_LT (osc.heldRandomUnipolar, 1.0);
        previous = v;
    }
}

TEST (QuadratureOsc, RandomSmoothGlidesWithAOneHertzPole)
{
    auto osc = makeOsc (Osc::randomSmooth, 1000.0, 0.1f); // a wrap every 10 s
    // With an increment of 0.4096, phase 4095.9 wraps on the next advance, and that wrap draws a
    // new target.
    osc.phase = 4095.9f;
    osc.advance(); // wraps: draws the target
    const double target = osc.heldRandom;
    ASSERT_NE (target, 0.0);

    // 1 Hz corner: after 1/(2 pi) s the glide is at 1 - 1/e of the way.
    const int steps = (int) std::lround (1000.0 / (2.0 * dsp_test::pi));
    for (int i = 0; i < steps; ++i)
        osc.advance();
    EXPECT_NEAR (osc.output / target, 1.0 - std::exp (-1.0), 0.01);
}

TEST (QuadratureOsc, ShapeOutsideTheListLeavesTheOutput)
{
    // Shapes outside the list, both negative and too large, must freeze the output, while advance
    // and advanceHermite still move the phase.
    for (const int shape : { -1, 11, 99 })
    {
        auto osc = makeOsc (Osc::triangle);
        osc.phase = 300.0f;
        osc.advance();
        const double held = osc.output;
        ASSERT_NE (held, 0.0);

        osc.shape = shape;
        const double phaseBefore = osc.phase;
        for (int i = 0; i < 10; ++i)
        {
            osc.advance();
            osc.advanceHermite (1.0f);
        }
        EXPECT_EQ (osc.output, held) << shape;
        EXPECT_GT (osc.phase, phaseBefore) << shape;
    }
}

TEST (QuadratureOsc, UnipolarOutputMapsIntoZeroToOne)
{
    auto osc = makeOsc (Osc::square);
    osc.advance();
    // The square reads +1 in the first half of the cycle, and at phase 3000, in the second half,
    // it reads −1. unipolar maps +1 to 1 and −1 to 0.
    EXPECT_EQ (osc.getOutput(), 1.0f);
    osc.unipolar = true;
    EXPECT_EQ (osc.getOutput(), 1.0f);
    osc.phase = 3000.0f;
    osc.advance();
    EXPECT_EQ (osc.getOutput(), 0.0f);
    osc.unipolar = false;
    EXPECT_EQ (osc.getOutput(), -1.0f);
}

TEST (QuadratureOsc, EngineTriangleStepIgnoresTheShape)
{
    auto a = makeOsc (Osc::triangle, 44100.0, 3.3f);
    auto b = makeOsc (Osc::blipUp, 44100.0, 3.3f);

    for (int i = 0; i < 50000; ++i)
    {
        a.advance();
        // advanceTriangle on an oscillator set to blipUp must match, bit for bit, advance on a
        // triangle oscillator, and both phases must stay equal over 50000 steps.
        const float lfo = b.advanceTriangle();
        ASSERT_EQ (lfo, (float) a.output) << i;
        ASSERT_EQ (a.phase, b.phase) << i;
    }
}

TEST (ModSource, BaseProducesNothing)
{
    BV_ModSource source;
    // The base source's steps must have no visible effect: its output stays 0 and its name stays
    // empty.
    source.advance();
    source.advanceHermite (2.0f);
    EXPECT_EQ (source.getOutput(), 0.0f);
    EXPECT_TRUE (source.name.empty());
}
