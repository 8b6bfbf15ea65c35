// HQ mode's oversampler computes exactly what juce::dsp::Oversampling computes for the same
// design, up and down, for one channel or two, over blocks of any size and after a reset.

#include "dsp/BV_Oversampler4x.h"

#include "DspTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brevane;

namespace
{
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
} // namespace

TEST_P (Oversampler, ComputesWhatJuceOversamplingComputes)
{
    const auto& c = GetParam();
    constexpr int maxBlock = 512;

    juce::dsp::Oversampling<float> reference (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    reference.initProcessing (maxBlock);
    BV_Oversampler4x ours;
    ours.prepare (maxBlock);
    EXPECT_EQ (ours.getLatencyInSamples(), reference.getLatencyInSamples());

    juce::Random random (11);
    juce::AudioBuffer<float> a (c.channels, maxBlock), b (c.channels, maxBlock);
    int position = 0;

    for (int blockIndex = 0; blockIndex < 300; ++blockIndex)
    {
        if (blockIndex == 150)
        {
            reference.reset();
            ours.reset();
        }

        const int n = 1 + random.nextInt (maxBlock);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < n; ++i)
                a.setSample (ch, i, c.signal (random, position + i) * (ch == 0 ? 1.0f : -0.5f));
        b.makeCopyOf (a, true);
        position += n;

        juce::dsp::AudioBlock<float> blockA (a.getArrayOfWritePointers(), (size_t) c.channels, (size_t) n);
        juce::dsp::AudioBlock<float> blockB (b.getArrayOfWritePointers(), (size_t) c.channels, (size_t) n);
        auto upA = reference.processSamplesUp (blockA);
        auto upB = ours.processSamplesUp (blockB);

        ASSERT_EQ (upB.getNumSamples(), (size_t) (4 * n));
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < 4 * n; ++i)
            {
                ASSERT_TRUE (dsp_test::sameBits (upA.getSample (ch, i), upB.getSample (ch, i)))
                    << "up, block " << blockIndex << " channel " << ch << " sample " << i;

                // Something for the way down, as the engine would change it in place.
                const auto changed = upA.getSample (ch, i) * 0.75f + 0.01f * (float) ((i % 7) - 3);
                upA.setSample (ch, i, changed);
                upB.setSample (ch, i, changed);
            }

        reference.processSamplesDown (blockA);
        ours.processSamplesDown (blockB);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (dsp_test::sameBits (a.getSample (ch, i), b.getSample (ch, i)))
                    << "down, block " << blockIndex << " channel " << ch << " sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Signals, Oversampler,
                          ::testing::Values (Case { "StereoNoise", 2, noise }, Case { "MonoNoise", 1, noise },
                                             Case { "StereoTone", 2, tone }, Case { "StereoFading", 2, fading },
                                             Case { "MonoFading", 1, fading }),
                          [] (const ::testing::TestParamInfo<Case>& p) { return std::string (p.param.name); });
