// The block paths must match the per-sample reference. They do bit for bit, except that the
// block paths take the anti-alias corner's tangent from a vector tangent (within 2 ulp of
// std::tan; it saves most of that pass's time): so the outputs and the delay line are held to
// within 1e-9 and the filter sections' double states and derived coefficients to a relative
// 1e-12, and everything else to the bit.

#include "dsp/BV_BBDChannel.h"
#include "dsp/BV_CpuFeatures.h"
#include "dsp/BV_ControlMapping.h"

#include "DspTestUtils.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace brevane;

namespace
{
    struct Programme
    {
        std::vector<float> left, right;
    };

    // A few seconds that visit everything the engine meets: noise, tones, bursts, silence,
    // values far beyond full scale, values near the bottom of the float range.
    Programme makeProgramme (double rate, double seconds, juce::int64 seed)
    {
        juce::Random random (seed);
        const int length = (int) (rate * seconds);
        // Each 0.2 s segment takes one of eight kinds in turn. At 44100 Hz a segment is 8820
        // samples, so sample 20000 falls in segment 2 and gets bursts. Three seconds (132300
        // samples) cover 15 segments, so every kind appears at least once.
        const int segment = (int) (rate * 0.2);
        Programme p;
        p.left.resize ((size_t) length);
        p.right.resize ((size_t) length);

        for (int i = 0; i < length; ++i)
        {
            const int kind = (i / segment) % 8;
            const double t = (double) i / rate;
            // Every noise() call advances the one seeded generator, so the same seed and length
            // always give the same programme.
            auto noise = [&] { return random.nextFloat() * 2.0f - 1.0f; };
            float l = 0.0f, r = 0.0f;

            switch (kind)
            {
                case 0: l = 0.5f * noise(); r = 0.5f * noise(); break;
                case 1: l = 0.8f * (float) std::sin (2.0 * dsp_test::pi * 220.0 * t);
                        r = 0.6f * (float) std::sin (2.0 * dsp_test::pi * 3310.0 * t); break;
                // Left bursts for the first 220 of every 2205 samples; right bursts for 90 of
                // every 1800, at up to 1.5 times full scale.
                case 2: l = (i % 2205) < 220 ? noise() : 0.0f; r = (i % 1800) < 90 ? 1.5f * noise() : 0.0f; break;
                case 3: break; // silence: the dither and the decaying tails
                // Right adds a single 1e7 spike every 997 samples over a noise floor 30 times full
                // scale.
                case 4: l = 1e6f * noise(); r = (i % 997) == 0 ? 1e7f : 30.0f * noise(); break;
                // Left is noise scaled by 1e-30; right alternates sign each sample at a fixed
                // 1.2e-38.
                case 5: l = 1e-30f * noise(); r = 1.2e-38f * (i % 2 ? 1.0f : -1.0f); break;
                // Left is a square wave that flips every 37 samples. Right is a sweep whose
                // frequency term restarts every 0.2 s because of the fmod.
                case 6: l = (i / 37) % 2 ? 1.0f : -1.0f; r = (float) std::sin (2.0 * dsp_test::pi * (50.0 + 4000.0 * std::fmod (t, 0.2)) * t); break;
                // Right is the exact negation of left, so any mixing between the lanes would show.
                default: l = 0.25f * noise(); r = -l; break;
            }

            p.left[(size_t) i] = l;
            p.right[(size_t) i] = r;
        }

        return p;
    }

    // Positional initialisers below follow this order: depth, blend, depthScale, rateNormalised,
    // rateScale.
    struct Controls
    {
        float depth = 0.5f, blend = 0.5f, depthScale = 1.0f, rateNormalised = 0.4f, rateScale = 1.0f;
    };

    // Passes control values through the shared mapping functions and sets only smoother targets
    // and the oscillator rate. The smoothers then glide during processing, and every path must
    // glide identically.
    void apply (BV_BBDChannel& c, const Controls& k)
    {
        c.rateScale = k.rateScale;
        c.depthScaleSmoother.setTarget (k.depthScale);
        c.oscillator.setRate (freeRunningRateHz (k.rateNormalised, k.rateScale));
        c.depthSmoother.setTarget (depthSwingKHz (k.depth));
        c.blendSmoother.setTarget (blendWetShare (k.blend));
    }

    void prepareAll (std::initializer_list<BV_BBDChannel*> channels, double rate)
    {
        for (auto* c : channels)
            c->prepare (rate);
    }

    // Absolute limit for the outputs and the delay-line contents, which carry the vector-tangent
    // difference.
    constexpr double outputTolerance = 1e-9;

    // Passes on a relative match within 1e-12 or on identical bits. The bit test is what lets
    // equal infinities and identical NaNs pass, since their difference is NaN and fails the first
    // comparison.
    bool close (double a, double b)
    {
        return std::abs (a - b) <= 1e-12 * std::max (std::abs (a), std::abs (b)) || dsp_test::sameBits (a, b);
    }

    // Largest absolute difference, computed in double so the subtraction adds no float rounding;
    // the result is zero when n is 0.
    double maxDifference (const float* a, const float* b, size_t n)
    {
        double worst = 0.0;
        for (size_t i = 0; i < n; ++i)
            worst = std::max (worst, std::abs ((double) a[i] - (double) b[i]));
        return worst;
    }

    // Filter states and the a coefficients may differ by the relative tolerance. The m
    // coefficients and the frequency must match bit for bit, and type, q and gainDb must match
    // exactly.
    void expectSameSvf (const BV_SVFilter& a, const BV_SVFilter& b, const char* what)
    {
        using dsp_test::sameBits;
        EXPECT_TRUE (close (a.s1, b.s1) && close (a.s2, b.s2) && close (a.bp, b.bp) && close (a.lp, b.lp)) << what;
        EXPECT_TRUE (close (a.a1, b.a1) && close (a.a2, b.a2) && close (a.a3, b.a3)) << what;
        EXPECT_TRUE (sameBits (a.m0, b.m0) && sameBits (a.m1, b.m1) && sameBits (a.m2, b.m2)) << what;
        EXPECT_TRUE (sameBits (a.frequency, b.frequency) && a.type == b.type && a.q == b.q && a.gainDb == b.gainDb) << what;
    }

    // Oscillator, random generator, smoothers, write index, clock and corner must be identical;
    // only the delay line and the filter sections get tolerances.
    void expectSameState (const BV_BBDChannel& a, const BV_BBDChannel& b)
    {
        using dsp_test::sameBits;
        EXPECT_TRUE (sameBits (a.oscillator.phase, b.oscillator.phase));
        EXPECT_TRUE (sameBits (a.oscillator.output, b.oscillator.output));
        EXPECT_TRUE (sameBits (a.oscillator.heldRandom, b.oscillator.heldRandom));
        EXPECT_TRUE (sameBits (a.oscillator.randomSmoother.target, b.oscillator.randomSmoother.target));
        EXPECT_EQ (a.oscillator.random.getSeed(), b.oscillator.random.getSeed());

        // Each pair holds the same smoother from the two channels, and both its state and its
        // target are compared.
        for (const auto& [x, y] : { std::pair { &a.depthSmoother, &b.depthSmoother }, { &a.blendSmoother, &b.blendSmoother },
                                    { &a.depthScaleSmoother, &b.depthScaleSmoother }, { &a.delaySmoother, &b.delaySmoother } })
            EXPECT_TRUE (sameBits (x->state, y->state) && sameBits (x->target, y->target));

        EXPECT_EQ (a.getWriteIndex(), b.getWriteIndex());
        EXPECT_TRUE (sameBits (a.getClockHz(), b.getClockHz()));
        EXPECT_TRUE (sameBits (a.getAntiAliasCornerHz(), b.getAntiAliasCornerHz()));
        ASSERT_EQ (a.getDelayLine().size(), b.getDelayLine().size());
        EXPECT_LE (maxDifference (a.getDelayLine().data(), b.getDelayLine().data(), a.getDelayLine().size()), outputTolerance);

        for (int s = 0; s < BV_BBDChannel::numAntiAliasSections; ++s)
            expectSameSvf (a.getAntiAliasSection (s), b.getAntiAliasSection (s), "anti-alias section");
        expectSameSvf (a.getPreEmphasis(), b.getPreEmphasis(), "pre-emphasis");
        expectSameSvf (a.getDeEmphasis(), b.getDeEmphasis(), "de-emphasis");
    }

    // Index of the first sample further than the tolerance from the reference, or -1.
    int firstDifference (const float* a, const float* b, int n)
    {
        // The negated comparison also reports a NaN as a difference, because a NaN compares false
        // against the tolerance.
        for (int i = 0; i < n; ++i)
            if (! (std::abs ((double) a[i] - (double) b[i]) <= outputTolerance))
                return i;
        return -1;
    }

    struct Case
    {
        double rate, switchRate; // the second rate is taken half way, as an HQ switch would
        bool flushDenormals;
        const char* name;
        bool sse2Only = false; // the paths every x86-64 processor runs, whatever this one has
    };

    // Limits the engine to its SSE2 paths while it lives.
    struct Sse2Only
    {
        // dsp::limitToSse2 is process-wide. The destructor always clears it, including when an
        // ASSERT ends the test early, so no later test inherits the limit.
        explicit Sse2Only (bool limit) { dsp::limitToSse2 (limit); }
        ~Sse2Only() { dsp::limitToSse2 (false); }
    };

    class BBDFastPath : public ::testing::TestWithParam<Case> {};
} // namespace

TEST_P (BBDFastPath, BlockPathsMatchTheSampleReference)
{
    const auto& c = GetParam();
    // Declared first, so it is destroyed last and the limit covers every channel call in the test.
    const Sse2Only isa (c.sse2Only);
    // Flushing is optional per case, so the scope lives in a pointer that is filled only when the
    // case asks for it.
    std::unique_ptr<juce::ScopedNoDenormals> noDenormals;
    if (c.flushDenormals)
        noDenormals = std::make_unique<juce::ScopedNoDenormals>();

    // Built at the higher of the two rates, so a switching case has three seconds at its final
    // rate: 529200 samples for SwitchTo176k4.
    const auto programme = makeProgramme (std::max (c.rate, c.switchRate), 3.0, 17);
    const int total = (int) programme.left.size();

    // Reference pair, stereo fast pair, and a mono fast channel shadowing the left one.
    std::array<std::unique_ptr<BV_BBDChannel>, 5> ch;
    for (auto& p : ch)
        p = std::make_unique<BV_BBDChannel>();
    auto& refL = *ch[0];
    auto& refR = *ch[1];
    auto& fastL = *ch[2];
    auto& fastR = *ch[3];
    auto& mono = *ch[4];
    // The mono channel sits with the lefts, so it gets the same seeds and controls as the left
    // reference and must match its output.
    const std::array<BV_BBDChannel*, 3> lefts { &refL, &fastL, &mono };
    const std::array<BV_BBDChannel*, 2> rights { &refR, &fastR };

    prepareAll ({ &refL, &refR, &fastL, &fastR, &mono }, c.rate);
    for (auto* l : lefts)
    {
        // Dither and oscillator seeds are the same within each side and differ between sides, so
        // the two lanes of a stereo pair carry different random streams.
        l->setDitherSeed (1001);
        l->oscillator.random.setSeed (5);
    }
    for (auto* r : rights)
    {
        r->setDitherSeed (2002);
        r->oscillator.random.setSeed (6);
        r->oscillator.phase = spreadPhase (1.0f);
    }

    juce::Random control (4242);
    Controls left, right;
    float inGain = 1.0f, outGain = 1.0f;
    // A length is drawn from these for each block; their mean is 8572 / 16, about 536 samples.
    const int sizes[] = { 1, 2, 3, 5, 16, 31, 32, 64, 100, 128, 255, 256, 511, 1024, 2048, 4096 };

    std::vector<float> bufRefL, bufRefR, bufFastL, bufFastR, bufMono;
    int position = 0, blocks = 0;
    bool switched = false;

    while (position < total)
    {
        // The last block is cut to whatever remains.
        const int n = std::min (sizes[control.nextInt ((int) std::size (sizes))], total - position);

        // Re-prepares all five channels once, just past the midpoint, so the reference and fast
        // paths cross the rate change at the same sample.
        if (! switched && position > total / 2 && c.switchRate != c.rate)
        {
            prepareAll ({ &refL, &refR, &fastL, &fastR, &mono }, c.switchRate);
            switched = true;
        }

        // Parameter moves between blocks; now and then the two sides differ, so the lanes
        // must not mix.
        if (control.nextInt (3) == 0)
        {
            left.depth = control.nextFloat();
            left.blend = control.nextFloat();
            left.depthScale = 0.5f + 1.5f * control.nextFloat();
            left.rateNormalised = control.nextFloat();
            left.rateScale = 0.5f + 1.5f * control.nextFloat();
            // Right copies left, and one time in four its depth is redrawn so that the two sides
            // differ.
            right = left;
            if (control.nextInt (4) == 0)
                right.depth = control.nextFloat();
            // Gains span -24 to +24 dB and are shared by all channels.
            inGain = gainToLinear (-24.0f + 48.0f * control.nextFloat());
            outGain = gainToLinear (-24.0f + 48.0f * control.nextFloat());
        }
        // About one block in 25 resets the phases: the lefts to 0, the rights to one random spread
        // phase, identically across each side.
        if (control.nextInt (25) == 0)
        {
            for (auto* l : lefts) l->oscillator.phase = 0.0f;
            const float phase = spreadPhase (control.nextFloat());
            for (auto* r : rights) r->oscillator.phase = phase;
        }
        // Targets are reapplied every block, whether or not they changed, to reference and fast
        // channels alike.
        for (auto* l : lefts) apply (*l, left);
        for (auto* r : rights) apply (*r, right);

        bufRefL.assign (programme.left.begin() + position, programme.left.begin() + position + n);
        bufRefR.assign (programme.right.begin() + position, programme.right.begin() + position + n);
        // Each path works on its own copy of the same input block.
        bufFastL = bufRefL;
        bufFastR = bufRefR;
        bufMono = bufRefL;

        for (int i = 0; i < n; ++i)
        {
            bufRefL[(size_t) i] = refL.processSample (bufRefL[(size_t) i], inGain, outGain);
            bufRefR[(size_t) i] = refR.processSample (bufRefR[(size_t) i], inGain, outGain);
        }
        BV_BBDChannel::processStereo (fastL, fastR, bufFastL.data(), bufFastR.data(), n, inGain, outGain);
        mono.processBlock (bufMono.data(), n, inGain, outGain);

        const int dl = firstDifference (bufRefL.data(), bufFastL.data(), n);
        const int dr = firstDifference (bufRefR.data(), bufFastR.data(), n);
        const int dm = firstDifference (bufRefL.data(), bufMono.data(), n);
        // ASSERT stops at the first bad block, so the message points at the earliest sample out of
        // tolerance.
        ASSERT_EQ (dl, -1) << "stereo left, block " << blocks << " at " << position + dl << ": "
                           << bufRefL[(size_t) std::max (dl, 0)] << " vs " << bufFastL[(size_t) std::max (dl, 0)];
        ASSERT_EQ (dr, -1) << "stereo right, block " << blocks << " at " << position + dr << ": "
                           << bufRefR[(size_t) std::max (dr, 0)] << " vs " << bufFastR[(size_t) std::max (dr, 0)];
        ASSERT_EQ (dm, -1) << "mono, block " << blocks << " at " << position + dm;

        // Only the reference outputs are checked for finiteness, since the fast outputs have
        // already matched them within the tolerance.
        for (const auto& out : { bufRefL, bufRefR })
            for (const float y : out)
                ASSERT_TRUE (std::isfinite (y));

        position += n;
        ++blocks;
    }

    // At 44100 Hz, 132300 samples at about 536 per block give some 247 blocks, so this catches a
    // loop that ran too few varied blocks.
    EXPECT_GT (blocks, 100);
    {
        SCOPED_TRACE ("stereo left");
        expectSameState (refL, fastL);
    }
    {
        SCOPED_TRACE ("stereo right");
        expectSameState (refR, fastR);
    }
    {
        SCOPED_TRACE ("mono");
        expectSameState (refL, mono);
    }
}

// Each case is named by its name field. The two SSE2 cases repeat a switching case and a
// non-flushing case on the paths every x86-64 processor runs.
INSTANTIATE_TEST_SUITE_P (Rates, BBDFastPath,
                          ::testing::Values (Case { 44100.0, 44100.0, true, "At44k1" },
                                             Case { 176400.0, 176400.0, true, "At176k4" },
                                             Case { 44100.0, 176400.0, true, "SwitchTo176k4" },
                                             Case { 48000.0, 48000.0, false, "At48kWithoutFlushing" },
                                             Case { 32000.0, 32000.0, true, "At32kLowRateLimit" },
                                             Case { 44100.0, 176400.0, true, "SwitchTo176k4Sse2", true },
                                             Case { 48000.0, 48000.0, false, "At48kWithoutFlushingSse2", true }),
                          [] (const ::testing::TestParamInfo<Case>& p) { return std::string (p.param.name); });

TEST (BBDFastPathEdges, EmptyBlocksAndUnpreparedChannelsChangeNothing)
{
    BV_BBDChannel a, b;
    float l = 0.25f, r = -0.25f;
    // Unprepared channels must pass a one-sample block through unchanged.
    BV_BBDChannel::processStereo (a, b, &l, &r, 1, 1.0f, 1.0f);
    EXPECT_EQ (l, 0.25f);
    EXPECT_EQ (r, -0.25f);

    a.prepare (48000.0);
    b.prepare (48000.0);
    const auto phase = a.oscillator.phase;
    // Zero-length calls after prepare must leave the write index at 0 and the phase where it was.
    BV_BBDChannel::processStereo (a, b, &l, &r, 0, 1.0f, 1.0f);
    a.processBlock (&l, 0, 1.0f, 1.0f);
    EXPECT_EQ (a.getWriteIndex(), 0u);
    EXPECT_EQ (a.oscillator.phase, phase);
}

TEST (BBDFastPathEdges, OtherChipRulesMatchToo)
{
    // Chips with their own clock and corner rules, alone and mixed (a mixed pair cannot share
    // lanes and takes the per-channel path).
    struct Case { const char* left; const char* right; };
    const Case cases[] = { { "RD5106A", "RD5106A" }, { "RD5108A", "RD5108A" }, { "MN3009", "TDA1097" }, { "MN3007", "RD5106A" } };

    // A name missing from chipModels() falls back to the active model, so a misspelt name would
    // silently test that model instead.
    auto chip = [] (const char* name) -> const BV_ChipModel& {
        for (const auto& c : chipModels())
            if (c.name == name)
                return c;
        return activeChipModel();
    };

    const juce::ScopedNoDenormals noDenormals;
    const auto programme = makeProgramme (44100.0, 1.0, 5);

    // Each pass of the inner loop gets its own Sse2Only, so the limit is set and cleared for each
    // chip pair.
    for (const bool sse2Only : { false, true })
    for (const auto& c : cases)
    {
        const Sse2Only isa (sse2Only);
        BV_BBDChannel refL, refR, fastL, fastR;
        for (auto* ch : { &refL, &fastL })
        {
            ch->prepare (44100.0, chip (c.left));
            ch->setDitherSeed (3);
            ch->oscillator.random.setSeed (30);
            // Deep, fast settings go on the left and shallow, slow ones on the right, whose phase
            // also starts at 1000.
            apply (*ch, Controls { 0.8f, 0.7f, 2.0f, 0.9f, 2.0f });
        }
        for (auto* ch : { &refR, &fastR })
        {
            ch->prepare (44100.0, chip (c.right));
            ch->setDitherSeed (4);
            ch->oscillator.random.setSeed (40);
            ch->oscillator.phase = 1000.0f;
            apply (*ch, Controls { 0.3f, 0.2f, 0.5f, 0.1f, 0.5f });
        }

        auto l = programme.left, r = programme.right;
        auto fl = l, fr = r;
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = refL.processSample (l[i], 1.0f, 1.0f);
            r[i] = refR.processSample (r[i], 1.0f, 1.0f);
        }
        // Fixed 300-sample blocks, so the 44100 samples make exactly 147 blocks.
        for (size_t start = 0; start < fl.size(); start += 300)
        {
            const int n = (int) std::min<size_t> (300, fl.size() - start);
            BV_BBDChannel::processStereo (fastL, fastR, fl.data() + start, fr.data() + start, n, 1.0f, 1.0f);
        }

        EXPECT_EQ (firstDifference (l.data(), fl.data(), (int) l.size()), -1) << c.left << " / " << c.right;
        EXPECT_EQ (firstDifference (r.data(), fr.data(), (int) r.size()), -1) << c.left << " / " << c.right;
        // Placed after the output checks, which carry their own message, so the trace labels only
        // the state checks.
        SCOPED_TRACE (juce::String (c.left) + " / " + c.right + (sse2Only ? " (SSE2)" : ""));
        expectSameState (refL, fastL);
        expectSameState (refR, fastR);
    }
}

TEST (BBDFastPathEdges, OscillatorPhasesOffTheTableReadAsTheReferenceDoes)
{
    // A phase outside the table (negative, or past its end) is wrapped per read, not gathered.
    const auto programme = makeProgramme (48000.0, 0.05, 9);

    for (const bool sse2Only : { false, true })
    {
        const Sse2Only isa (sse2Only);
        BV_BBDChannel refL, refR, fastL, fastR;
        prepareAll ({ &refL, &refR, &fastL, &fastR }, 48000.0);
        for (auto* ch : { &refL, &refR, &fastL, &fastR })
        {
            ch->setDitherSeed (5);
            ch->oscillator.random.setSeed (50);
            apply (*ch, Controls { 0.9f, 0.5f, 2.0f, 1.0f, 2.0f });
        }
        // One phase lies below the table's start and the other is 12288.5, past its end.
        refL.oscillator.phase = fastL.oscillator.phase = -2.75;
        refR.oscillator.phase = fastR.oscillator.phase = 4096.0 * 3.0 + 0.5;

        auto l = programme.left, r = programme.right;
        auto fl = l, fr = r;
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = refL.processSample (l[i], 1.0f, 1.0f);
            r[i] = refR.processSample (r[i], 1.0f, 1.0f);
        }
        // The whole 2400-sample programme goes through as one block.
        BV_BBDChannel::processStereo (fastL, fastR, fl.data(), fr.data(), (int) fl.size(), 1.0f, 1.0f);

        SCOPED_TRACE (sse2Only ? "SSE2" : "wide");
        EXPECT_EQ (firstDifference (l.data(), fl.data(), (int) l.size()), -1);
        EXPECT_EQ (firstDifference (r.data(), fr.data(), (int) r.size()), -1);
        expectSameState (refL, fastL);
        expectSameState (refR, fastR);
    }
}
