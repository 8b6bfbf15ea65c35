// The block path must match the per-sample reference on every SIMD target this processor runs.
// It does bit for bit, except that it takes the anti-alias corner's tangent from a vector
// tangent (within 1 ulp of std::tan): so the outputs and the delay line are held to within
// 1e-9 and the filter sections' double states and derived coefficients to a relative 1e-12,
// and everything else to the bit.

#include "dsp/BV_BBDChannel.h"
#include "dsp/BV_ControlMapping.h"
#include "dsp/BV_Random.h"
#include "dsp/BV_SimdTargets.h"

#include "DspTestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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
    Programme makeProgramme (double rate, double seconds, std::int64_t seed)
    {
        // The fixed seed gives the same programme on every run; both rigs then read from this one
        // object, so they see identical input.
        BV_Random random (seed);
        // At 44100 Hz for 3 s this gives 132300 samples; each segment is 0.2 s, here 8820 samples.
        const int length = (int) (rate * seconds);
        const int segment = (int) (rate * 0.2);
        Programme p;
        p.left.resize ((size_t) length);
        p.right.resize ((size_t) length);

        for (int i = 0; i < length; ++i)
        {
            // Eight segments cycle, so the pattern repeats every 1.6 s. For example, at 44100 Hz
            // sample 20000 falls in segment 2 (20000 / 8820 = 2), the bursts.
            const int kind = (i / segment) % 8;
            const double t = (double) i / rate;
            // Doubles and shifts nextFloat(), so a draw in 0..1 lands in -1..1. Each call consumes
            // a draw, so the later noise depends on how many draws the earlier segments took.
            auto noise = [&] { return random.nextFloat() * 2.0f - 1.0f; };
            float l = 0.0f, r = 0.0f;

            switch (kind)
            {
                case 0: l = 0.5f * noise(); r = 0.5f * noise(); break;
                case 1: l = 0.8f * (float) std::sin (2.0 * dsp_test::pi * 220.0 * t);
                        r = 0.6f * (float) std::sin (2.0 * dsp_test::pi * 3310.0 * t); break;
                // Left is noise for 220 of every 2205 samples. Right is noise at 1.5 times full
                // scale for 90 of every 1800.
                case 2: l = (i % 2205) < 220 ? noise() : 0.0f; r = (i % 1800) < 90 ? 1.5f * noise() : 0.0f; break;
                case 3: break; // silence: the dither and the decaying tails
                // Far beyond full scale: left is noise scaled by a million, and right is noise
                // times 30 with a 1e7 spike every 997 samples.
                case 4: l = 1e6f * noise(); r = (i % 997) == 0 ? 1e7f : 30.0f * noise(); break;
                // 1.2e-38 sits just above the smallest normal float, with alternating sign, and
                // the left is noise near 1e-30. Together with the cases that do not flush, this
                // runs values into the denormal range.
                case 5: l = 1e-30f * noise(); r = 1.2e-38f * (i % 2 ? 1.0f : -1.0f); break;
                // Left is a square wave that flips every 37 samples. Right is a sweep whose
                // frequency term restarts every 0.2 s because of the fmod.
                case 6: l = (i / 37) % 2 ? 1.0f : -1.0f; r = (float) std::sin (2.0 * dsp_test::pi * (50.0 + 4000.0 * std::fmod (t, 0.2)) * t); break;
                // Right is the left inverted, so the pair is in exact anti-phase.
                default: l = 0.25f * noise(); r = -l; break;
            }

            p.left[(size_t) i] = l;
            p.right[(size_t) i] = r;
        }

        return p;
    }

    // The defaults are the starting controls for both sides of every script.
    struct Controls
    {
        float depth = 0.5f, blend = 0.5f, depthScale = 1.0f, rateNormalised = 0.4f, rateScale = 1.0f;
    };

    // Sets a channel the same way the free-running branch of
    // VessmorAudioProcessor::updateEngineParameters does. No smoother is snapped, so the block and
    // reference paths must follow the same glides.
    void apply (BV_BBDChannel& c, const Controls& k)
    {
        c.rateScale = k.rateScale;
        c.depthScaleSmoother.setTarget (k.depthScale);
        c.oscillator.setRate (freeRunningRateHz (k.rateNormalised, k.rateScale));
        c.depthSmoother.setTarget (depthSwingKHz (k.depth));
        c.blendSmoother.setTarget (blendWetShare (k.blend));
    }

    // An absolute bound, used both for output samples and for delay-line contents.
    constexpr double outputTolerance = 1e-9;

    // Relative 1e-12 of the larger magnitude. For example, 1.0 and 1.0 + 1e-13 pass, but 0 and
    // 1e-300 fail. The identical-bits arm also accepts pairs the arithmetic test rejects, such as
    // two equal infinities, whose difference is NaN.
    bool close (double a, double b)
    {
        return std::abs (a - b) <= 1e-12 * std::max (std::abs (a), std::abs (b)) || dsp_test::sameBits (a, b);
    }

    double maxDifference (const float* a, const float* b, size_t n)
    {
        double worst = 0.0;
        for (size_t i = 0; i < n; ++i)
            worst = std::max (worst, std::abs ((double) a[i] - (double) b[i]));
        return worst;
    }

    // Filter states and the a1..a3 coefficients derive from the tangent, so they get the relative
    // test. The m0..m2 mix gains and the settings must match to the bit.
    void expectSameSvf (const BV_SVFilter& a, const BV_SVFilter& b, const char* what)
    {
        using dsp_test::sameBits;
        EXPECT_TRUE (close (a.s1, b.s1) && close (a.s2, b.s2) && close (a.bp, b.bp) && close (a.lp, b.lp)) << what;
        EXPECT_TRUE (close (a.a1, b.a1) && close (a.a2, b.a2) && close (a.a3, b.a3)) << what;
        EXPECT_TRUE (sameBits (a.m0, b.m0) && sameBits (a.m1, b.m1) && sameBits (a.m2, b.m2)) << what;
        EXPECT_TRUE (sameBits (a.frequency, b.frequency) && a.type == b.type && a.q == b.q && a.gainDb == b.gainDb) << what;
    }

    // Oscillator, random generator and smoothers must match to the bit. Only the delay line gets
    // the output tolerance.
    void expectSameState (const BV_BBDChannel& a, const BV_BBDChannel& b)
    {
        using dsp_test::sameBits;
        EXPECT_TRUE (sameBits (a.oscillator.phase, b.oscillator.phase));
        EXPECT_TRUE (sameBits (a.oscillator.output, b.oscillator.output));
        EXPECT_TRUE (sameBits (a.oscillator.heldRandom, b.oscillator.heldRandom));
        EXPECT_TRUE (sameBits (a.oscillator.randomSmoother.target, b.oscillator.randomSmoother.target));
        EXPECT_EQ (a.oscillator.random.getSeed(), b.oscillator.random.getSeed());

        // Walks the four smoother pairs, checking both state and target.
        for (const auto& [x, y] : { std::pair { &a.depthSmoother, &b.depthSmoother }, { &a.blendSmoother, &b.blendSmoother },
                                    { &a.depthScaleSmoother, &b.depthScaleSmoother }, { &a.delaySmoother, &b.delaySmoother } })
            EXPECT_TRUE (sameBits (x->state, y->state) && sameBits (x->target, y->target));

        EXPECT_EQ (a.getWriteIndex(), b.getWriteIndex());
        EXPECT_TRUE (sameBits (a.getClockHz(), b.getClockHz()));
        EXPECT_TRUE (sameBits (a.getAntiAliasCornerHz(), b.getAntiAliasCornerHz()));
        // ASSERT stops here on a size mismatch, so maxDifference never reads past the shorter
        // line.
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
        // Written as a negated <= so that a NaN difference also counts as a mismatch, since every
        // comparison with NaN is false.
        for (int i = 0; i < n; ++i)
            if (! (std::abs ((double) a[i] - (double) b[i]) <= outputTolerance))
                return i;
        return -1;
    }

    // The per-sample reference over a block of engine samples.
    void processReference (BV_BBDChannel& c, float* data, int numSamples, float inGain, float outGain)
    {
        // An oversampled channel takes os samples per frame call. run passes frames times os, so
        // numSamples is always a multiple: for example, 256 host frames at 4x give 1024 samples
        // and 256 calls.
        const int os = c.getOversampling();
        if (os == 1)
            for (int i = 0; i < numSamples; ++i)
                data[i] = c.processSample (data[i], inGain, outGain);
        else
            for (int i = 0; i < numSamples; i += os)
                c.processOversampledFrame (data + i, inGain, outGain);
    }

    // One run of the test: blocks of random sizes, controls moving between them, and now and
    // then a re-prepare at another rate or oversampling, as an HQ switch does.
    struct Step
    {
        // Host frames; the engine sample count is this times the oversampling in force.
        int frames; // host frames
        // When set, every channel is re-prepared at this engine rate (host rate times factor) and
        // factor before the step runs.
        std::optional<std::pair<double, int>> prepare;
        Controls left, right;
        float inGain, outGain;
        // When set, left and mono phases go to 0 and right's to this value, as a SPREAD change
        // does in the processor.
        std::optional<float> spread;
    };

    struct Case
    {
        double rate;
        int oversampling;
        double switchRate;
        // When both switch fields equal rate and oversampling, the script never re-prepares.
        int switchOversampling; // taken half way
        bool flushDenormals;
        const char* name;
    };

    std::vector<Step> makeScript (const Case& c, int totalHostFrames)
    {
        // A fixed seed, so the script is the same on every run. It is built once and shared by the
        // reference and every target.
        BV_Random control (4242);
        const int sizes[] = { 1, 2, 3, 5, 16, 31, 32, 64, 100, 128, 255, 256, 511, 1024, 2048, 4096 };
        std::vector<Step> script;
        Controls left, right;
        float inGain = 1.0f, outGain = 1.0f;
        bool switched = false;

        for (int position = 0; position < totalHostFrames;)
        {
            Step step;
            // The last step is clamped to what remains. For example, with 300 frames left and a
            // draw of 4096, the step is 300.
            step.frames = std::min (sizes[control.nextInt ((int) std::size (sizes))], totalHostFrames - position);

            // At most one switch, on the first step that starts past half way, and only when the
            // case changes rate or factor.
            if (! switched && position > totalHostFrames / 2 && (c.switchRate != c.rate || c.switchOversampling != c.oversampling))
            {
                // Engine rate is host rate times factor, the same product switchOversampling forms
                // from lastSampleRate.
                step.prepare = std::pair { c.switchRate * c.switchOversampling, c.switchOversampling };
                switched = true;
            }

            // Parameter moves between blocks; now and then the two sides differ, so the lanes
            // must not mix.
            if (control.nextInt (3) == 0)
            {
                left.depth = control.nextFloat();
                left.blend = control.nextFloat();
                // Scales range over 0.5..2.0.
                left.depthScale = 0.5f + 1.5f * control.nextFloat();
                left.rateNormalised = control.nextFloat();
                left.rateScale = 0.5f + 1.5f * control.nextFloat();
                // Right copies left, then one time in four only its depth moves, making the lanes
                // differ.
                right = left;
                if (control.nextInt (4) == 0)
                    right.depth = control.nextFloat();
                // Gains are drawn across -24..+24 dB and then converted to linear.
                inGain = gainToLinear (-24.0f + 48.0f * control.nextFloat());
                outGain = gainToLinear (-24.0f + 48.0f * control.nextFloat());
            }
            // About one step in 25 resets the phases to a new spread.
            if (control.nextInt (25) == 0)
                step.spread = spreadPhase (control.nextFloat());

            step.left = left;
            step.right = right;
            step.inGain = inGain;
            step.outGain = outGain;
            script.push_back (step);
            position += step.frames;
        }
        return script;
    }

    // A stereo pair and a mono channel shadowing the left, run through a script either by the
    // reference or by the block path; keeps every output.
    struct Rig
    {
        // The mono channel gets the left's input, seeds and controls, but goes through
        // processBlock rather than processStereo.
        std::array<std::unique_ptr<BV_BBDChannel>, 3> channels; // left, right, mono
        std::vector<float> left, right, mono;

        explicit Rig (const Case& c)
        {
            for (auto& ch : channels)
            {
                ch = std::make_unique<BV_BBDChannel>();
                // Prepared at engine rate, host rate times factor, as the processor prepares in
                // HQ.
                ch->prepare (c.rate * c.oversampling, c.oversampling);
            }
            for (auto* l : { channels[0].get(), channels[2].get() })
            {
                // Left and mono share seeds, so they start in identical states.
                l->setDitherSeed (1001);
                l->oscillator.random.setSeed (5);
            }
            channels[1]->setDitherSeed (2002);
            channels[1]->oscillator.random.setSeed (6);
            // Right gets its own seeds and starts at the full-spread phase.
            channels[1]->oscillator.phase = spreadPhase (1.0f);
        }

        // os is the starting factor. It changes on a re-prepare so that each step's sample count
        // follows the mode in force.
        void run (const std::vector<Step>& script, const Programme& programme, int os, bool reference)
        {
            // Indexes the programme in engine samples. The programme holds largest rate times
            // largest factor, so no step reads past its end.
            int position = 0; // engine samples
            for (const auto& step : script)
            {
                if (step.prepare)
                {
                    for (auto& ch : channels)
                        ch->prepare (step.prepare->first, step.prepare->second);
                    os = step.prepare->second;
                }
                if (step.spread)
                {
                    // Left and mono reset together, keeping the shadow in step with the left.
                    channels[0]->oscillator.phase = channels[2]->oscillator.phase = 0.0;
                    channels[1]->oscillator.phase = *step.spread;
                }
                apply (*channels[0], step.left);
                apply (*channels[2], step.left);
                apply (*channels[1], step.right);

                const int n = step.frames * os;
                const auto at = [&] (const std::vector<float>& source) {
                    return std::vector<float> (source.begin() + position, source.begin() + position + n);
                };
                // Mono reads the left's input a second time.
                auto l = at (programme.left), r = at (programme.right), m = at (programme.left);

                if (reference)
                {
                    processReference (*channels[0], l.data(), n, step.inGain, step.outGain);
                    processReference (*channels[1], r.data(), n, step.inGain, step.outGain);
                    processReference (*channels[2], m.data(), n, step.inGain, step.outGain);
                }
                else
                {
                    BV_BBDChannel::processStereo (*channels[0], *channels[1], l.data(), r.data(), n, step.inGain, step.outGain);
                    channels[2]->processBlock (m.data(), n, step.inGain, step.outGain);
                }

                // Outputs are appended in step order, so the reference and block vectors line up
                // sample for sample.
                left.insert (left.end(), l.begin(), l.end());
                right.insert (right.end(), r.begin(), r.end());
                mono.insert (mono.end(), m.begin(), m.end());
                position += n;
            }
        }
    };

    class BBDFastPath : public ::testing::TestWithParam<Case> {};
} // namespace

TEST_P (BBDFastPath, BlockPathMatchesTheSampleReferenceOnEveryTarget)
{
    const auto& c = GetParam();
    // Flushing is held only for cases that ask, and it ends with the test.
    std::optional<dsp_test::ScopedFlushDenormals> flush;
    if (c.flushDenormals)
        flush.emplace();

    // Sized for the larger rate and factor of either half. For example, SwitchToOversampled gives
    // 44100 × 4 × 3 = 529200 samples and 132300 host frames.
    const auto hostRate = std::max (c.rate, c.switchRate);
    const auto programme = makeProgramme (hostRate * std::max (c.oversampling, c.switchOversampling), 3.0, 17);
    const auto script = makeScript (c, (int) programme.left.size() / std::max (c.oversampling, c.switchOversampling));
    // Requires enough steps to exercise many block sizes, control moves and the switch.
    EXPECT_GT (script.size(), 100u);

    Rig reference (c);
    reference.run (script, programme, c.oversampling, true);
    // The reference stereo outputs must be finite, so the comparisons below are not between NaNs.
    for (const auto& out : { reference.left, reference.right })
        for (const float y : out)
            ASSERT_TRUE (std::isfinite (y));

    const auto targets = dsp::runnableSimdTargets();
    ASSERT_FALSE (targets.empty());
    for (const auto target : targets)
    {
        // The limit lasts for this iteration. The ASSERT below checks that the limit actually took
        // effect.
        const dsp::ScopedSimdTarget limit (target);
        SCOPED_TRACE (dsp::simdTargetName (target));
        ASSERT_EQ (dsp::currentSimdTargetName(), dsp::simdTargetName (target));

        // A fresh rig from the same Case starts from exactly the state the reference started from.
        Rig block (c);
        block.run (script, programme, c.oversampling, false);

        // The same script drives both rigs, so the block vectors have the reference's length.
        const auto n = (int) reference.left.size();
        const int dl = firstDifference (reference.left.data(), block.left.data(), n);
        const int dr = firstDifference (reference.right.data(), block.right.data(), n);
        const int dm = firstDifference (reference.mono.data(), block.mono.data(), n);
        EXPECT_EQ (dl, -1) << "stereo left at " << dl;
        EXPECT_EQ (dr, -1) << "stereo right at " << dr;
        EXPECT_EQ (dm, -1) << "mono at " << dm;

        // Final states are compared channel by channel after the whole script.
        for (const auto& [name, index] : { std::pair { "stereo left", 0 }, { "stereo right", 1 }, { "mono", 2 } })
        {
            SCOPED_TRACE (name);
            expectSameState (*reference.channels[(size_t) index], *block.channels[(size_t) index]);
        }
    }
}

// Covers the 32 kHz low-rate limit, a 176.4 kHz rate, steady 4x, switches in both directions, and
// two runs without denormal flushing.
INSTANTIATE_TEST_SUITE_P (Rates, BBDFastPath,
                          ::testing::Values (Case { 44100.0, 1, 44100.0, 1, true, "At44k1" },
                                             Case { 176400.0, 1, 176400.0, 1, true, "At176k4" },
                                             Case { 48000.0, 1, 48000.0, 1, false, "At48kWithoutFlushing" },
                                             Case { 32000.0, 1, 32000.0, 1, true, "At32kLowRateLimit" },
                                             Case { 48000.0, 4, 48000.0, 4, true, "Oversampled48k" },
                                             Case { 44100.0, 1, 44100.0, 4, true, "SwitchToOversampled" },
                                             Case { 96000.0, 4, 44100.0, 1, false, "SwitchFromOversampledWithoutFlushing" }),
                          [] (const ::testing::TestParamInfo<Case>& p) { return std::string (p.param.name); });

TEST (BBDFastPathEdges, EmptyBlocksAndUnpreparedChannelsChangeNothing)
{
    // The body repeats under each target that onEveryTarget supplies.
    dsp_test::onEveryTarget ([] {
        BV_BBDChannel a, b;
        float l = 0.25f, r = -0.25f;
        // Channels that were never prepared must pass a sample through unchanged.
        BV_BBDChannel::processStereo (a, b, &l, &r, 1, 1.0f, 1.0f);
        EXPECT_EQ (l, 0.25f);
        EXPECT_EQ (r, -0.25f);

        a.prepare (48000.0);
        b.prepare (48000.0);
        const auto phase = a.oscillator.phase;
        // Zero-length blocks on prepared channels must not advance the write index or the phase.
        BV_BBDChannel::processStereo (a, b, &l, &r, 0, 1.0f, 1.0f);
        a.processBlock (&l, 0, 1.0f, 1.0f);
        EXPECT_EQ (a.getWriteIndex(), 0u);
        EXPECT_EQ (a.oscillator.phase, phase);
    });
}

TEST (BBDFastPathEdges, OtherChipRulesMatchToo)
{
    // Chips with their own clock and corner rules, alone and mixed in one pair of lanes.
    struct Case { const char* left; const char* right; };
    // Two pairs mix different chips, so one processStereo call carries lanes with different clock
    // and corner rules.
    const Case cases[] = { { "RD5106A", "RD5106A" }, { "RD5108A", "RD5108A" }, { "MN3009", "TDA1097" }, { "MN3007", "RD5106A" } };

    // A name missing from chipModels() falls back to activeChipModel().
    auto chip = [] (const char* name) -> const BV_ChipModel& {
        for (const auto& c : chipModels())
            if (c.name == name)
                return c;
        return activeChipModel();
    };

    const dsp_test::ScopedFlushDenormals flush;
    const auto programme = makeProgramme (44100.0, 1.0, 5);

    dsp_test::onEveryTarget ([&] {
        for (const auto& c : cases)
        {
            BV_BBDChannel refL, refR, fastL, fastR;
            for (auto* ch : { &refL, &fastL })
            {
                ch->prepare (44100.0, chip (c.left));
                ch->setDitherSeed (3);
                ch->oscillator.random.setSeed (30);
                // Both sides get strong settings with scales of 2. The right side gets weak ones
                // with scales of 0.5, and its phase starts at 1000.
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
            // The block path runs in 300-sample pieces against the per-sample reference; 44100
            // samples give 147 pieces.
            for (size_t start = 0; start < fl.size(); start += 300)
            {
                const int n = (int) std::min<size_t> (300, fl.size() - start);
                BV_BBDChannel::processStereo (fastL, fastR, fl.data() + start, fr.data() + start, n, 1.0f, 1.0f);
            }

            SCOPED_TRACE (std::string (c.left) + " / " + c.right);
            EXPECT_EQ (firstDifference (l.data(), fl.data(), (int) l.size()), -1);
            EXPECT_EQ (firstDifference (r.data(), fr.data(), (int) r.size()), -1);
            expectSameState (refL, fastL);
            expectSameState (refR, fastR);
        }
    });
}

TEST (BBDFastPathEdges, OscillatorPhasesOffTheTableReadAsTheReferenceDoes)
{
    // A phase outside the table (negative, or past its end) is wrapped per read.
    const auto programme = makeProgramme (48000.0, 0.05, 9);

    dsp_test::onEveryTarget ([&] {
        BV_BBDChannel refL, refR, fastL, fastR;
        for (auto* ch : { &refL, &refR, &fastL, &fastR })
        {
            ch->prepare (48000.0);
            ch->setDitherSeed (5);
            ch->oscillator.random.setSeed (50);
            apply (*ch, Controls { 0.9f, 0.5f, 2.0f, 1.0f, 2.0f });
        }
        // Left starts at a negative phase. Right starts at three times 4096 plus 0.5, that is
        // 12288.5.
        refL.oscillator.phase = fastL.oscillator.phase = -2.75;
        refR.oscillator.phase = fastR.oscillator.phase = 4096.0 * 3.0 + 0.5;

        auto l = programme.left, r = programme.right;
        auto fl = l, fr = r;
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = refL.processSample (l[i], 1.0f, 1.0f);
            r[i] = refR.processSample (r[i], 1.0f, 1.0f);
        }
        // The whole 2400-sample programme (48000 × 0.05) goes through in a single call.
        BV_BBDChannel::processStereo (fastL, fastR, fl.data(), fr.data(), (int) fl.size(), 1.0f, 1.0f);

        EXPECT_EQ (firstDifference (l.data(), fl.data(), (int) l.size()), -1);
        EXPECT_EQ (firstDifference (r.data(), fr.data(), (int) r.size()), -1);
        expectSameState (refL, fastL);
        expectSameState (refR, fastR);
    });
}
