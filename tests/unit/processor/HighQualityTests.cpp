// HQ mode changes nothing but the aliasing: measured as transfer functions against normal mode.

#include "ProcessorTestUtils.h"
#include "TransferFunction.h"
#include "dsp/BV_ControlMapping.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

//==============================================================================
// Re-preparing for an HQ switch puts the oscillators back to 1 Hz; whatever else happens, the
// engine must then be given the parameters' values again.
namespace
{
double expectedRateHz (const VessmorAudioProcessor& p)
{
    return freeRunningRateHz (p.parameters[kRate]->getValue(), p.parameters[kMaxRate]->getRealValue() * 0.01f);
}
} // namespace

TEST (HighQualitySwitch, EngineFollowsTheParametersAfterASwitchWhoseChangeWasAlreadyTaken)
{
    // The window sets HQ while a block runs, after that block read HQ: the block takes the
    // change flag for the old mode, and the next one switches with no change pending.
    auto p = makePreparedProcessor (rate, blockSize);
    setParameter (*p, kRate, 0.8f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);

    for (const auto hq : { 1.0f, 0.0f, 1.0f })
    {
        p->parameters[kHQ]->setValue (hq);
        p->parametersChanged = false;
        buffer.clear();
        p->processBlock (buffer, midi);
        ASSERT_EQ (p->engine.isHighQuality(), hq > 0.5f);
        for (const int c : { 0, 1 })
            EXPECT_DOUBLE_EQ (p->engine.getChannel (c).oscillator.rateHz, expectedRateHz (*p)) << "HQ " << hq;
    }
}

// One thread flips HQ as the window does, the other plays small blocks. After each flip has
// been played, the audio thread checks the LFO rate against the parameters.
TEST (HQSwitchConcurrent, EveryFlipLeavesTheLfoAtTheParametersRate)
{
    constexpr int flips = 1000, playBlockSize = 8;
    auto p = makePreparedProcessor (rate, playBlockSize);
    setParameter (*p, kRate, 0.8f);
    const auto expected = expectedRateHz (*p);

    std::atomic<int> blocksStarted { 0 }, blocksDone { 0 }, wrongRates { 0 };
    std::atomic<bool> checkPending { false }, stop { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, playBlockSize);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            if (checkPending.load())
            {
                if (p->engine.getChannel (0).oscillator.rateHz != expected || p->engine.getChannel (1).oscillator.rateHz != expected)
                    ++wrongRates;
                checkPending = false;
            }
            ++blocksStarted;
            buffer.clear();
            p->processBlock (buffer, midi);
            ++blocksDone;
        }
    });

    const auto waitUntil = [] (auto&& condition)
    {
        while (! condition())
            std::this_thread::yield();
    };

    juce::Random random (11);
    for (int i = 0; i < flips; ++i)
    {
        // Flip, and flip back as soon as a block has begun: likely while it switches.
        const auto started = blocksStarted.load();
        p->parameters[kHQ]->setValueNotifyingHost (1.0f);
        waitUntil ([&] { return blocksStarted.load() > started; });
        for (int spin = random.nextInt (200); --spin >= 0;)
            std::atomic_signal_fence (std::memory_order_seq_cst);
        p->parameters[kHQ]->setValueNotifyingHost (0.0f);

        // Three whole blocks later every switch has been played.
        const auto done = blocksDone.load();
        waitUntil ([&] { return blocksDone.load() >= done + 3; });
        checkPending = true;
        waitUntil ([&] { return ! checkPending.load(); });
    }

    stop = true;
    audio.join();
    EXPECT_EQ (wrongRates.load(), 0) << "of " << flips << " flips";
}
