// Whatever a host feeds in, the output stays finite and the chorus comes back.

#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <limits>

using namespace brevane;
using namespace vessmor_test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int burstStart = 24000, burstLength = 1000;
// 4800 samples are 100 ms at 48 kHz, so measuring starts at sample 29800.
constexpr int recovered = burstStart + burstLength + 4800; // 100 ms after the burst

struct Burst
{
    const char* name;
    float value;
    bool hq;
};

juce::AudioBuffer<float> withBurst (const juce::AudioBuffer<float>& input, float value)
{
    juce::AudioBuffer<float> damaged (input);
    for (int c = 0; c < damaged.getNumChannels(); ++c)
        for (int i = burstStart; i < burstStart + burstLength; i += (c + 1))
            damaged.setSample (c, i, value);
    return damaged;
}

double rms (const juce::AudioBuffer<float>& b, int channel, int start, int length)
{
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += juce::square ((double) b.getSample (channel, i));
    // Divides by length, so callers pass a positive count; here always 9600.
    return std::sqrt (sum / length);
}
} // namespace

class NonFiniteInput : public ::testing::TestWithParam<Burst> {};

TEST_P (NonFiniteInput, OutputStaysFiniteAndTheChorusComesBack)
{
    const auto& burst = GetParam();
    // Long enough for a 9600-sample (200 ms) window after the recovery point.
    const auto input = makeNoise (2, recovered + 9600, 0.3f);

    auto damagedRun = makePreparedProcessor (rate, blockSize);
    auto cleanRun = makePreparedProcessor (rate, blockSize);
    for (auto* p : { damagedRun.get(), cleanRun.get() })
    {
        setParameter (*p, kHQ, burst.hq ? 1.0f : 0.0f);
        setParameter (*p, kMix, 0.7f);
    }

    const auto damaged = processSignal (*damagedRun, withBurst (input, burst.value), blockSize);
    // The reference run gets the same noise with the burst replaced by zeros, the silence the
    // damaged run should sound like afterwards.
    const auto clean = processSignal (*cleanRun, withBurst (input, 0.0f), blockSize);

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < damaged.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (damaged.getSample (c, i))) << burst.name << " " << c << ":" << i;

        // 100 ms later it sounds as if the burst had been silence.
        juce::AudioBuffer<float> difference (1, 9600);
        for (int i = 0; i < 9600; ++i)
            difference.setSample (0, i, damaged.getSample (c, recovered + i) - clean.getSample (c, recovered + i));
        // Within 1% of the reference's RMS, and the next check asks for real level, so the output
        // has neither drifted nor been silenced.
        EXPECT_LT (rms (difference, 0, 0, 9600), 0.01 * rms (clean, c, recovered, 9600)) << burst.name;
        EXPECT_GT (rms (damaged, c, recovered, 9600), 0.05) << burst.name;
    }
}

INSTANTIATE_TEST_SUITE_P (Bursts, NonFiniteInput, ::testing::Values (
    Burst { "NaN", std::numeric_limits<float>::quiet_NaN(), false },
    Burst { "+inf", std::numeric_limits<float>::infinity(), false },
    Burst { "-inf", -std::numeric_limits<float>::infinity(), false },
    Burst { "overflowing", 3.0e38f, false },
    Burst { "NaN, HQ", std::numeric_limits<float>::quiet_NaN(), true },
    Burst { "+inf, HQ", std::numeric_limits<float>::infinity(), true },
    Burst { "overflowing, HQ", 3.0e38f, true }));

TEST (NonFiniteParameters, HostValuesThatAreNotNumbersLeaveTheSoundIntact)
{
    auto p = makePreparedProcessor (rate, blockSize);
    // Every parameter receives NaN, then infinity, through setValue, as a host might send them.
    for (auto* param : p->parameters)
        for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
            param->setValue (bad);

    const auto out = processSignal (*p, makeNoise (2, 24000, 0.5f), blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (c, i))) << i;
    // The second half of the output still carries the noise, so the processor keeps passing sound
    // rather than muting.
    EXPECT_GT (out.getRMSLevel (0, 12000, 12000), 0.05f);
}
