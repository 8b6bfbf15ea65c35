// HQ mode changes nothing but the aliasing: measured as transfer functions against normal mode.

#include "ProcessorTestUtils.h"
#include "TransferFunction.h"

#include <gtest/gtest.h>

using namespace brevane;
using namespace vessmor_test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int settle = 9600; // smoothers and filters settle within 0.2 s

struct Settings
{
    const char* name;
    float mix, blend, power;
    double toleranceDb;
};

// The measured response from white noise to the left output, with DEPTH at 0.
std::vector<double> response (const Settings& s, bool hq, const std::vector<double>& frequencies)
{
    auto p = makePreparedProcessor (rate, blockSize);
    setParameter (*p, kHQ, hq ? 1.0f : 0.0f);
    setParameter (*p, kDepth, 0.0f);
    setParameter (*p, kMix, s.mix);
    setParameter (*p, kBlend, s.blend);
    setParameter (*p, kPower, s.power);
    const auto input = makeNoise (2, settle + 120000, 0.25f);
    const auto out = processSignal (*p, input, blockSize);
    return transferMagnitudeDb (input.getReadPointer (0, settle), out.getReadPointer (0, settle),
                                input.getNumSamples() - settle, rate, frequencies);
}
} // namespace

class HighQuality : public ::testing::TestWithParam<Settings> {};

TEST_P (HighQuality, MagnitudeResponseMatchesNormalMode)
{
    const auto& s = GetParam();
    const std::vector<double> frequencies { 100.0, 1000.0, 5000.0, 10000.0, 15000.0, 18000.0 };
    const auto normal = response (s, false, frequencies);
    const auto hq = response (s, true, frequencies);
    for (size_t k = 0; k < frequencies.size(); ++k)
        EXPECT_NEAR (hq[k], normal[k], s.toleranceDb) << s.name << " at " << frequencies[k] << " Hz";
}

INSTANTIATE_TEST_SUITE_P (Settings, HighQuality, ::testing::Values (
    Settings { "dry", 0.0f, 0.5f, 1.0f, 0.3 },
    Settings { "mix 50, blend 0", 0.5f, 0.0f, 1.0f, 0.3 },
    Settings { "mix 100, blend 0", 1.0f, 0.0f, 1.0f, 0.3 },
    Settings { "mix 50, blend 50", 0.5f, 0.5f, 1.0f, 0.5 },
    Settings { "mix 100, blend 50", 1.0f, 0.5f, 1.0f, 0.5 }));

TEST (HighQualityBypass, SwitchedOffPedalIsFlatTo20kHz)
{
    const std::vector<double> frequencies { 100.0, 1000.0, 5000.0, 10000.0, 15000.0, 20000.0 };
    const auto hq = response ({ "off", 1.0f, 0.5f, 0.0f, 0.1 }, true, frequencies);
    for (size_t k = 0; k < frequencies.size(); ++k)
        EXPECT_NEAR (hq[k], 0.0, 0.1) << frequencies[k] << " Hz";
}

TEST (HighQualitySwitch, TurningHQOnKeepsTheDrySignalFlowing)
{
    // Mix 0: switching HQ on must sound like having had it on all along, not leave L samples of
    // silence while the oversampler's filters fill.
    const auto input = makeNoise (2, 40 * blockSize, 0.5f);
    const int switchAt = 20 * blockSize;
    juce::AudioBuffer<float> switched (input), always (input);
    auto p = makePreparedProcessor (rate, blockSize);
    auto reference = makePreparedProcessor (rate, blockSize);
    setParameter (*reference, kHQ, 1.0f);
    juce::MidiBuffer midi;
    for (auto* processor : { p.get(), reference.get() })
        setParameter (*processor, kMix, 0.0f);

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        if (start == switchAt)
            setParameter (*p, kHQ, 1.0f);
        juce::AudioBuffer<float> a (switched.getArrayOfWritePointers(), 2, start, blockSize);
        juce::AudioBuffer<float> b (always.getArrayOfWritePointers(), 2, start, blockSize);
        p->processBlock (a, midi);
        reference->processBlock (b, midi);
    }

    for (int c = 0; c < 2; ++c)
    {
        double error = 0.0, signal = 0.0;
        for (int i = switchAt; i < switchAt + 64; ++i)
        {
            error += juce::square ((double) switched.getSample (c, i) - always.getSample (c, i));
            signal += juce::square ((double) always.getSample (c, i));
        }
        EXPECT_LT (error, 1.0e-6 * signal) << "channel " << c;
    }
}
