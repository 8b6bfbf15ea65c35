// The engine keeps its own copies of two JUCE classes, because they pay: the oversampler
// (JUCE's runs each channel and allpass path after the other) and juce::Random's generator
// (seeded renders reproduce the dither they always had). Both must compute exactly what the
// JUCE originals compute.

#include "dsp/BV_Oversampler4x.h"
#include "dsp/BV_Random.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace brevane;

namespace
{
    // A signal function gets the shared generator and the absolute sample position, so tones stay
    // continuous across blocks of random length.
    struct Case
    {
        const char* name;
        int channels;
        float (*signal) (juce::Random&, int);
    };

    float noise (juce::Random& r, int) { return r.nextFloat() * 2.0f - 1.0f; }
    float tone (juce::Random&, int i) { return 0.9f * (float) std::sin (0.37 * i); }
    // Bursts and near-silence, where JUCE snaps small filter states to zero.
    float fading (juce::Random& r, int i) { return (i / 700) % 2 ? 1e-7f * (r.nextFloat() - 0.5f) : 30.0f * (r.nextFloat() - 0.5f); }

    class Oversampler : public ::testing::TestWithParam<Case> {};

    // Compares representations, so +0 and -0 count as different and a NaN equals an identical NaN.
    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
} // namespace

TEST_P (Oversampler, ComputesWhatJuceOversamplingComputes)
{
    const auto& c = GetParam();
    constexpr int maxBlock = 512;

    // The reference has 2 channels, a factor of 2 to the power 2 (4x), polyphase IIR half-band
    // filters at maximum quality and no integer latency. It is built for two channels even in the
    // mono cases.
    juce::dsp::Oversampling<float> reference (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    reference.initProcessing (maxBlock);
    BV_Oversampler4x ours;
    ours.prepare (maxBlock);
    // Both must report the same latency before any audio runs.
    EXPECT_EQ (ours.getLatencyInSamples(), reference.getLatencyInSamples());

    juce::Random random (11);
    juce::AudioBuffer<float> a (c.channels, maxBlock), b (c.channels, maxBlock);
    int position = 0;

    for (int blockIndex = 0; blockIndex < 300; ++blockIndex)
    {
        // Both are reset together halfway, so the state after a reset must match too.
        if (blockIndex == 150)
        {
            reference.reset();
            ours.reset();
        }

        // Block lengths run from 1 to 512 and come from the same generator as the signal.
        const int n = 1 + random.nextInt (maxBlock);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < n; ++i)
                a.setSample (ch, i, c.signal (random, position + i) * (ch == 0 ? 1.0f : -0.5f));
        // b gets a copy of a's samples, and each side then runs on its own buffer.
        b.makeCopyOf (a, true);
        position += n;

        // The block wraps a's channel pointers, so the reference's down pass writes its result
        // back into a.
        juce::dsp::AudioBlock<float> blockA (a.getArrayOfWritePointers(), (size_t) c.channels, (size_t) n);
        auto upA = reference.processSamplesUp (blockA);
        auto* upB = ours.processSamplesUp (b.getArrayOfReadPointers(), c.channels, n);

        ASSERT_EQ (upA.getNumSamples(), (size_t) (BV_Oversampler4x::factor * n));
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < 4 * n; ++i)
            {
                ASSERT_TRUE (sameBits (upA.getSample (ch, i), upB[ch][i]))
                    << "up, block " << blockIndex << " channel " << ch << " sample " << i;

                // Something for the way down, as the engine would change it in place.
                const auto changed = upA.getSample (ch, i) * 0.75f + 0.01f * (float) ((i % 7) - 3);
                upA.setSample (ch, i, changed);
                upB[ch][i] = changed;
            }

        // Each down pass writes n host-rate samples in place into its own buffer, and these are
        // compared bit for bit below.
        reference.processSamplesDown (blockA);
        ours.processSamplesDown (b.getArrayOfWritePointers(), c.channels, n);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (sameBits (a.getSample (ch, i), b.getSample (ch, i)))
                    << "down, block " << blockIndex << " channel " << ch << " sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Signals, Oversampler,
                          ::testing::Values (Case { "StereoNoise", 2, noise }, Case { "MonoNoise", 1, noise },
                                             Case { "StereoTone", 2, tone }, Case { "StereoFading", 2, fading },
                                             Case { "MonoFading", 1, fading }),
                          [] (const ::testing::TestParamInfo<Case>& p) { return std::string (p.param.name); });

TEST (OversamplerDesign, IsWhatJuceDesignsForMaximumQuality)
{
    // The widths and depths juce::dsp::Oversampling asks FilterDesign for, stage by stage.
    const auto& design = BV_Oversampler4x::design();
    for (int stage = 0; stage < 2; ++stage)
        for (const bool up : { true, false })
        {
            // Worked values: stage 0 up has width 0.05 and depth -90 dB; stage 1 down has width
            // 0.12 and depth -65 dB.
            const auto width = (up ? 0.10f : 0.12f) * (stage == 0 ? 0.5f : 1.0f);
            const auto depth = (up ? -90.0f : -75.0f) + 10.0f * (float) stage;
            auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (width, depth);

            std::vector<float> all;
            for (int i = 0; i < structure.directPath.size(); ++i)
                all.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
            // The delayed path is read from its second entry onward, and the first coefficients of
            // both paths are concatenated in order for the comparison.
            for (int i = 1; i < structure.delayedPath.size(); ++i)
                all.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

            const auto& filter = up ? design.up[stage] : design.down[stage];
            std::vector<float> ours (filter.direct);
            ours.insert (ours.end(), filter.delayed.begin(), filter.delayed.end());
            EXPECT_EQ (ours, all) << "stage " << stage << (up ? " up" : " down");
            // JUCE gives the direct path the longer half.
            EXPECT_EQ (filter.direct.size(), all.size() - all.size() / 2);
        }

    juce::dsp::Oversampling<float> reference (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    // The latency stored in the design must equal the one JUCE computes.
    EXPECT_EQ (design.latencyInSamples, reference.getLatencyInSamples());
}

TEST (EngineRandom, DrawsWhatJuceRandomDraws)
{
    // The seeds include zero, a negative value and a large one, and each is checked over 10000
    // draws.
    for (const juce::int64 seed : { (juce::int64) 0, (juce::int64) 1, (juce::int64) 2002, (juce::int64) -7, (juce::int64) 0x7fffffffffffLL })
    {
        juce::Random theirs (seed);
        BV_Random ours (seed);
        for (int i = 0; i < 10000; ++i)
        {
            // The three calls rotate, so the two generators must agree however the draws are
            // interleaved; nextInt (1 + i) widens its range on each call.
            switch (i % 3)
            {
                case 0: ASSERT_TRUE (sameBits (theirs.nextFloat(), ours.nextFloat())) << seed << " " << i; break;
                case 1: ASSERT_EQ (theirs.nextInt(), ours.nextInt()) << seed << " " << i; break;
                default: ASSERT_EQ (theirs.nextInt (1 + i), ours.nextInt (1 + i)) << seed << " " << i; break;
            }
        }
        // After all the draws the internal seeds must still agree.
        EXPECT_EQ (theirs.getSeed(), ours.getSeed());
    }
}
