/*
 * Tests the state-variable section, the one-pole filter and the smoother against closed-form
 * answers. Each filter is measured with magnitudeDb, which takes the DFT of its impulse response
 * at one probe frequency, and the result is compared with bilinear-transform Butterworth curves,
 * landmark gains or exact one-pole coefficients. Design is expected to limit the frequency and
 * round it to single precision, to keep the states across redesigns and to leave the coefficients
 * alone for an unknown type. Processing is expected to flush tiny states to zero. Every
 * measurement works on a copy of a designed section, so each probe starts from the same zero
 * state.
 */
#include "dsp/BV_OnePole.h"
#include "dsp/BV_SVFilter.h"
#include "dsp/BV_Smoother.h"

#include "DspTestUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

using namespace brevane;
using dsp_test::magnitudeDb;

namespace
{
    // The rate is set before design because the frequency limit checked below depends on it, for
    // example 13760 Hz at 32 kHz against 19000 Hz at 48 kHz.
    BV_SVFilter makeSection (double rate, int type, double freq, double q, double gainDb)
    {
        BV_SVFilter f;
        f.setSampleRate (rate);
        f.design (type, freq, q, gainDb);
        return f;
    }

    // Bilinear-transform prewarping: 1000 Hz at 48 kHz gives tan(0.06545), about 0.06554.
    double prewarped (double freq, double rate) { return std::tan (dsp_test::pi * freq / rate); }

    // Eighth-order Butterworth low-pass under the bilinear transform, prewarped at fc.
    double butterworthDb (int order, double freq, double fc, double rate)
    {
        // The squared Butterworth magnitude is 1 / (1 + ratio^(2N)), so at freq == fc the ratio is
        // 1 and the result is -10 log10 2 = -3.0103 dB. With N = 8, one octave up the ratio is
        // about 2, which gives roughly -48 dB.
        const double ratio = prewarped (freq, rate) / prewarped (fc, rate);
        return -10.0 * std::log10 (1.0 + std::pow (ratio, 2 * order));
    }
} // namespace

// ---------------------------------------------------------------------------------------------
// BV_SVFilter design

TEST (SVFilterDesign, FrequencyIsLimitedAndStoredInSinglePrecision)
{
    // Requests at or below 1 Hz come back as 1 Hz. At 44.1 kHz and above, the top is 19000 Hz. At
    // the lower rates shown, the top is 0.43 × rate (32000 × 0.43 = 13760, 22050 × 0.43 = 9481.5).
    // The 43999 Hz case is limited by the rate-proportional factor, not by 19000 Hz, and its
    // expected value is rounded through float.
    struct Case { double rate, request, expected; };
    const Case cases[] = {
        { 44100.0, 0.25, 1.0 },
        { 44100.0, 0.0, 1.0 },
        { 44100.0, -50.0, 1.0 },
        { 44100.0, 1.0, 1.0 },
        { 44100.0, 25000.0, 19000.0 },
        { 48000.0, 19000.5, 19000.0 },
        { 176400.0, 60000.0, 19000.0 },
        { 32000.0, 15000.0, 13760.0 },
        { 22050.0, 12000.0, 9481.5 },
        { 44100.0, 1000.1, (double) 1000.1f },
        { 43999.0, 20000.0, (double) (float) (0.4300000071525574 * 43999.0) },
    };

    for (const auto& c : cases)
    {
        const auto f = makeSection (c.rate, BV_SVFilter::lowPass, c.request, 0.7071, 0.0);
        EXPECT_DOUBLE_EQ (f.frequency, c.expected) << c.request << " Hz at " << c.rate;
        // frequency is a double, but it must hold a value that float represents exactly; for
        // example, 1000.1 is stored as 1000.1f.
        EXPECT_EQ (f.frequency, (double) (float) f.frequency);
    }
}

TEST (SVFilterDesign, SecondOrderButterworthIsThreeDbDownAtTheCorner)
{
    for (const double rate : { 44100.0, 48000.0, 176400.0 })
    {
        // A Q of 0.70710678 (1/√2) makes a second-order Butterworth section, so the whole response
        // must follow the N = 2 curve, not only the corner.
        auto f = makeSection (rate, BV_SVFilter::lowPass, 1000.0, 0.70710678, 0.0);
        for (const double probe : { 100.0, 1000.0, 3000.0, 10000.0 })
        {
            auto g = f;
            EXPECT_NEAR (magnitudeDb ([&] (float x) { return g.processSample (x); }, probe, rate),
                         butterworthDb (2, probe, 1000.0, rate), 0.01) << probe << " Hz at " << rate;
        }
    }
}

TEST (SVFilterDesign, EngineAntiAliasSectionsFormEighthOrderButterworth)
{
    // These are the eighth-order Butterworth section Qs, 1 / (2 sin((2k − 1)π/16)) for k = 4 down
    // to 1. For k = 1 this is 1 / (2 × 0.19509) = 2.5629. The cascade is expected to match the N =
    // 8 curve within 0.02 dB.
    const std::array<double, 4> qs { 0.50979558, 0.60134489, 0.89997622, 2.5629154 };

    struct Case { double rate, fc; };
    for (const auto c : { Case { 44100.0, 13605.44 }, Case { 48000.0, 4000.0 }, Case { 176400.0, 7346.9 } })
    {
        std::array<BV_SVFilter, 4> sections;
        for (size_t i = 0; i < 4; ++i)
            sections[i] = makeSection (c.rate, BV_SVFilter::lowPass, c.fc, qs[i], 0.0);

        for (const double ratio : { 0.1, 0.5, 0.8, 0.9, 1.0, 1.1, 1.3 })
        {
            // The four sections are copied per probe, so each impulse response runs through fresh
            // zero states.
            auto s = sections;
            const double probe = ratio * c.fc;
            const double measured = magnitudeDb ([&] (float x) {
                for (auto& section : s)
                    x = section.processSample (x);
                return x;
            }, probe, c.rate);

            // Maximally flat: no ripple in the pass band, -3 dB at the corner, 48 dB/octave.
            EXPECT_NEAR (measured, butterworthDb (8, probe, c.fc, c.rate), 0.02) << probe << " Hz, fc " << c.fc;
        }
    }
}

TEST (SVFilterDesign, LandmarksOfEveryType)
{
    constexpr double rate = 48000.0, f0 = 1000.0;
    // The frequency whose prewarped value is sqrt(A) times that of f0, where A = 10^(12/40). The
    // factor is about 1.4125, so 0.06554 becomes 0.09258, and atan × rate / π maps it back to
    // about 1410 Hz.
    const double shelfProbe = std::atan (prewarped (f0, rate) * std::sqrt (std::pow (10.0, 12.0 / 40.0))) * rate / dsp_test::pi;

    struct Case { int type; double q, gainDb, probe, expectedDb, tolerance; const char* what; };
    // Probes at 2 Hz and 23900 Hz stand in for DC and the top of the band below the 24 kHz
    // Nyquist. A band-pass with Q = 2 peaks at 20 log10 2 = 6.02 dB. Types 9 and 10 are -6.02 dB
    // (half amplitude) at f0 whatever the Q. Each shelf passes half its dB gain at f0.
    const Case cases[] = {
        { 0, 0.70710678, 0.0, f0, -3.0103, 0.01, "low-pass corner" },
        { 0, 0.70710678, 0.0, 2.0, 0.0, 0.001, "low-pass DC" },
        { 1, 0.70710678, 0.0, f0, -3.0103, 0.01, "high-pass corner" },
        { 1, 0.70710678, 0.0, 23900.0, 0.0, 0.01, "high-pass top" },
        { 2, 2.0, 0.0, f0, 6.0206, 0.01, "band-pass peak gain is Q" },
        { 3, 2.0, 0.0, 2.0, 0.0, 0.001, "notch DC" },
        { 4, 1.0, 0.0, f0, 6.0206, 0.01, "peak at the centre" },
        { 4, 1.0, 0.0, 2.0, 0.0, 0.001, "peak DC" },
        { 5, 0.5, 0.0, 200.0, 0.0, 0.001, "all-pass low" },
        { 5, 0.5, 0.0, f0, 0.0, 0.001, "all-pass centre" },
        { 5, 0.5, 0.0, 9000.0, 0.0, 0.001, "all-pass high" },
        { 6, 1.0, 9.0, f0, 9.0, 0.01, "bell boost" },
        { 6, 1.0, -9.0, f0, -9.0, 0.01, "bell cut" },
        { 6, 1.0, 9.0, 2.0, 0.0, 0.001, "bell DC" },
        { 7, 0.7071, 12.0, 1.0, 12.0, 0.01, "low shelf DC" },
        { 7, 0.7071, 12.0, f0, 6.0, 0.01, "low shelf midpoint" },
        { 7, 0.7071, 12.0, 23900.0, 0.0, 0.01, "low shelf top" },
        { 8, 0.3, 15.0, 2.0, 0.0, 0.001, "high shelf DC" },
        { 8, 0.3, 15.0, f0, 7.5, 0.01, "high shelf midpoint" },
        { 8, 0.3, 15.0, 23900.0, 15.0, 0.01, "high shelf top" },
        { 9, 5.0, 0.0, f0, -6.0206, 0.01, "fixed-damping low-pass ignores Q" },
        { 10, 5.0, 0.0, f0, -6.0206, 0.01, "fixed-damping high-pass ignores Q" },
        { 11, 0.70710678, 0.0, f0, -3.0103, 0.01, "scaled high-pass, 0 dB" },
        { 11, 0.70710678, 12.0, shelfProbe, -3.0103, 0.01, "scaled high-pass moves by sqrt A" },
    };

    for (const auto& c : cases)
    {
        auto f = makeSection (rate, c.type, f0, c.q, c.gainDb);
        EXPECT_NEAR (magnitudeDb ([&] (float x) { return f.processSample (x); }, c.probe, rate), c.expectedDb, c.tolerance)
            << "type " << c.type << ": " << c.what;
    }

    auto notch = makeSection (rate, BV_SVFilter::notch, f0, 2.0, 0.0);
    // The notch depth is checked apart from the table because a -80 dB bound fits it better than a
    // tolerance around a fixed value.
    EXPECT_LT (magnitudeDb ([&] (float x) { return notch.processSample (x); }, f0, rate), -80.0);
}

TEST (SVFilterDesign, OppositeHighShelvesCancel)
{
    for (const double rate : { 44100.0, 48000.0, 176400.0 })
    {
        auto boost = makeSection (rate, BV_SVFilter::highShelf, 980.0, 0.3, 15.0);
        auto cut = makeSection (rate, BV_SVFilter::highShelf, 980.0, 0.3, -15.0);

        for (const double probe : { 20.0, 200.0, 980.0, 3000.0, 12000.0, 19000.0 })
        {
            auto b = boost;
            auto c = cut;
            // The boost runs first and the cut second. With equal frequency and Q and opposite
            // gains, the chain must stay within 1e-4 dB of flat, so the two designs are each
            // other's inverse.
            EXPECT_NEAR (magnitudeDb ([&] (float x) { return c.processSample (b.processSample (x)); }, probe, rate), 0.0, 1e-4)
                << probe << " Hz at " << rate;
        }
    }
}

TEST (SVFilterDesign, DesignKeepsTheStates)
{
    auto f = makeSection (48000.0, BV_SVFilter::lowPass, 1000.0, 0.7, 0.0);
    for (int i = 0; i < 100; ++i)
        f.processSample (std::sin (0.1f * (float) i));

    const double s1 = f.s1, s2 = f.s2;
    ASSERT_NE (s1, 0.0);
    // Redesigning replaces the coefficients but must leave s1 and s2 untouched, so a parameter
    // change in mid-signal continues from the running state.
    f.design (BV_SVFilter::highShelf, 5000.0, 0.3, 6.0);
    EXPECT_EQ (f.s1, s1);
    EXPECT_EQ (f.s2, s2);
}

TEST (SVFilterDesign, UnknownTypeKeepsTheCoefficients)
{
    auto f = makeSection (48000.0, BV_SVFilter::bell, 1000.0, 1.0, 6.0);
    const auto before = f;
    // Type 12 lies past the types 0 to 11 exercised above. It is stored together with the new
    // frequency, while a1 to a3 and m0 to m2 keep their bell values.
    f.design (12, 3000.0, 0.5, -3.0);

    EXPECT_EQ (f.type, 12);
    EXPECT_EQ (f.frequency, 3000.0);
    for (const auto& [after, was] : { std::pair { f.a1, before.a1 }, { f.a2, before.a2 }, { f.a3, before.a3 },
                                      { f.m0, before.m0 }, { f.m1, before.m1 }, { f.m2, before.m2 } })
        EXPECT_EQ (after, was);
}

TEST (SVFilterProcess, OffSectionPassesItsInput)
{
    auto f = makeSection (48000.0, BV_SVFilter::lowPass, 1000.0, 0.7, 0.0);
    // Switching a designed low-pass to off must return the input bit for bit, even at 3e38 and
    // 1e-30, and it must leave the states at zero.
    f.design (BV_SVFilter::off, 1000.0, 0.7, 0.0);

    for (const float x : { 0.0f, 1.0f, -0.3f, 1e-30f, -1e6f, 3.0e38f })
    {
        EXPECT_TRUE (dsp_test::sameBits (f.processSample (x), x)) << x;
        EXPECT_EQ (f.s1, 0.0);
        EXPECT_EQ (f.s2, 0.0);
    }
}

TEST (SVFilterProcess, TinyValuesAreFlushedToZero)
{
    struct Case { double state; bool flushed; };
    // s2 takes the opposite sign of s1, so both signs are checked. The threshold lies between
    // 6.5e-18, which is flushed, and 2e-17, which is kept. One zero-input step must clear s1, s2,
    // bp and lp together.
    const Case cases[] = {
        { 1e-30, true }, { 5e-18, true }, { -6.5e-18, true }, { 2e-17, false }, { -1e-12, false }, { 0.25, false },
    };

    for (const auto& c : cases)
    {
        auto f = makeSection (48000.0, BV_SVFilter::lowPass, 1000.0, 0.7071, 0.0);
        f.s1 = c.state;
        f.s2 = -c.state;
        f.processSample (0.0f);
        EXPECT_EQ (f.s1 == 0.0 && f.s2 == 0.0 && f.bp == 0.0 && f.lp == 0.0, c.flushed) << c.state;
    }

    // A resonant section left ringing in silence decays to the flush grid and never into denormals.
    auto f = makeSection (48000.0, BV_SVFilter::lowPass, 100.0, 2.5, 0.0);
    // A single impulse into a 100 Hz, Q = 2.5 section rings for a long time. On every step each
    // value must be either exactly zero or above 6e-18 in magnitude.
    f.processSample (1.0f);
    for (int i = 0; i < 200000; ++i)
    {
        f.processSample (0.0f);
        for (const double v : { f.s1, f.s2, f.bp, f.lp })
            ASSERT_TRUE (v == 0.0 || std::abs (v) > 6e-18) << v << " at step " << i;
    }
    // After 200000 silent steps (about 4.2 s at 48 kHz), the ringing must have decayed below
    // 1e-14.
    EXPECT_LT (std::abs (f.s1) + std::abs (f.s2), 1e-14);
}

// ---------------------------------------------------------------------------------------------
// BV_OnePole

TEST (OnePole, OutputsAreThreeDbDownAtTheCorner)
{
    // Corners range from 10 Hz to 6900 Hz. The 1 << 18 DFT length gives the slow tails of the
    // lowest corners room to die away.
    struct Case { double rate; float fc; };
    const Case cases[] = {
        { 44100.0, 15.9f }, { 44100.0, 6600.0f }, { 48000.0, 48.2f }, { 48000.0, 6900.0f },
        { 176400.0, 14.6f }, { 176400.0, 6600.0f }, { 32000.0, 10.0f },
    };

    for (const auto& c : cases)
    {
        BV_OnePole lowPass, highPass;
        for (auto* p : { &lowPass, &highPass })
        {
            p->setSampleRate (c.rate);
            p->setCutoff (c.fc);
        }

        EXPECT_NEAR (magnitudeDb ([&] (float x) { return lowPass.processLowPass (x); }, c.fc, c.rate, 1 << 18), -3.0103, 0.01)
            << c.fc << " Hz at " << c.rate;
        EXPECT_NEAR (magnitudeDb ([&] (float x) { return highPass.processHighPass (x); }, c.fc, c.rate, 1 << 18), -3.0103, 0.01)
            << c.fc << " Hz at " << c.rate;
    }
}

TEST (OnePole, CornerIsLimitedLikeTheStateVariableSection)
{
    // Requests above the limit must give the same g as a request at 19000 Hz or 9481.5 Hz, the
    // same limits the state-variable section uses. inverse is tied to 1 / (1 + g).
    struct Case { double rate; float request, limitHz; };
    const Case cases[] = { { 48000.0, 30000.0f, 19000.0f }, { 176400.0, 80000.0f, 19000.0f }, { 22050.0, 15000.0f, 9481.5f } };

    for (const auto& c : cases)
    {
        BV_OnePole requested, atLimit;
        requested.setSampleRate (c.rate);
        atLimit.setSampleRate (c.rate);
        requested.setCutoff (c.request);
        atLimit.setCutoff (c.limitHz);
        EXPECT_FLOAT_EQ (requested.g, atLimit.g) << c.rate;
        EXPECT_FLOAT_EQ (requested.inverse, 1.0f / (1.0f + atLimit.g));
    }
}

TEST (OnePole, HighPassBlocksDcAndResetClearsTheState)
{
    BV_OnePole p;
    p.setSampleRate (48000.0);
    p.setCutoff (15.9f);

    float out = 0.0f;
    // One second of constant 1 through a 15.9 Hz high-pass must leave an output near zero, because
    // the state has absorbed the DC.
    for (int i = 0; i < 48000; ++i)
        out = p.processHighPass (1.0f);
    EXPECT_NEAR (out, 0.0f, 1e-4f);
    EXPECT_NE (p.state, 0.0f);

    p.reset();
    EXPECT_EQ (p.state, 0.0f);
    // After reset, a new step starts from zero state, so the first output is almost the full
    // input.
    EXPECT_NEAR (p.processHighPass (1.0f), 1.0f, 0.002f); // a fresh step passes almost whole
}

// ---------------------------------------------------------------------------------------------
// BV_Smoother

TEST (Smoother, CoefficientIsSinglePrecisionOnePole)
{
    struct Case { float tau, rate; };
    const Case cases[] = { { 0.01f, 44100.0f }, { 0.01f, 48000.0f }, { 0.01f, 176400.0f }, { 1.0f, 44100.0f }, { 1.0f, 192000.0f } };

    for (const auto& c : cases)
    {
        BV_Smoother s;
        s.setTimeConstant (c.tau, c.rate);
        // Exact value: exp(-2π / (rate × tau)). For tau = 0.01 at 48 kHz this is exp(-0.01309),
        // about 0.98700. a itself is computed in float, hence the tolerance of two float epsilons.
        const double exact = std::exp (-2.0 * dsp_test::pi / ((double) c.rate * (double) c.tau));
        EXPECT_NEAR (s.a, exact, 2.0 * std::numeric_limits<float>::epsilon()) << c.tau << " s at " << c.rate;
        // b must equal 1 - a exactly in float, so both weights of the step come from the single
        // value a.
        EXPECT_EQ (s.b, 1.0f - s.a);
    }
}

TEST (Smoother, ReachesOneMinusOneOverEAfterOneTimeConstant)
{
    // tau = 0.01 s is a 100 Hz corner: the time constant is 1 / (2 pi 100) = 1.59 ms.
    for (const float rate : { 44100.0f, 48000.0f, 176400.0f })
    {
        BV_Smoother s;
        s.setTimeConstant (0.01f, rate);
        s.setTarget (2.0f);

        // One time constant in samples: 48000 / (2π × 100) = 76.39, which rounds to 76 steps. At
        // 44.1 kHz it is 70 steps.
        const int steps = (int) std::lround (rate / (2.0 * dsp_test::pi * 100.0));
        for (int i = 0; i < steps; ++i)
            s.step();

        EXPECT_NEAR (s.state / 2.0f, 1.0 - std::exp (-1.0), 0.005) << rate;

        // In float the glide settles within a few ulps of the target, not on it.
        for (int i = 0; i < (int) rate; ++i)
            s.step();
        EXPECT_NEAR (s.state, 2.0f, 2e-5f);

        // reset zeroes the state but keeps the target of 2.
        s.reset();
        EXPECT_EQ (s.state, 0.0f);
        EXPECT_EQ (s.target, 2.0f);
    }
}
