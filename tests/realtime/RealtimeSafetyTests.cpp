// Host behaviours the plug-in validators try, driven against the processor, with every heap
// allocation on the audio thread counted through a replaced global allocator.

#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <limits>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
// Checks that the processor's audio path neither allocates nor emits non-finite samples under
// host-like conditions. Global new and delete are replaced so every allocation passes through
// allocate, which adds to a shared atomic counter only while the calling thread holds an
// AudioThreadScope. Tests reset the counter, run blocks through processCounted, which opens that
// scope around processBlock or processBlockBypassed, and expect a count of zero.
// CounterSeesAllocations first proves the counter does register allocations, so a zero elsewhere
// is meaningful.
thread_local bool countingThisThread = false;
// Shared across threads; only a thread inside a scope adds to it.
std::atomic<int> audioThreadAllocations { 0 };

void* allocate (std::size_t size)
{
    if (countingThisThread)
        ++audioThreadAllocations;
    // malloc(0) may legitimately return null, so asking for at least one byte keeps a null result
    // meaning real exhaustion and the only case that throws.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

struct AudioThreadScope
{
    AudioThreadScope() { countingThisThread = true; }
    ~AudioThreadScope() { countingThisThread = false; }
};
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms still count the allocation but turn bad_alloc into a null return.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
// The size is ignored because free needs only the pointer malloc returned.
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

using namespace brevane;
using namespace vessmor_test;

namespace
{
void processCounted (VessmorAudioProcessor& p, juce::AudioBuffer<float>& buffer, bool bypassed = false)
{
    juce::MidiBuffer midi;
    // The MidiBuffer is built before the scope opens, so only the processor's own calls are
    // counted.
    const AudioThreadScope scope;
    if (bypassed)
        p.processBlockBypassed (buffer, midi);
    else
        p.processBlock (buffer, midi);
}

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}
} // namespace

TEST (RealtimeSafety, CounterSeesAllocations)
{
    audioThreadAllocations = 0;
    {
        const AudioThreadScope scope;
        // A vector of 100 ints must allocate, so the counter has to end above zero.
        auto* v = new std::vector<int> (100);
        delete v;
    }
    EXPECT_GT (audioThreadAllocations.load(), 0);
}

struct BlockPlan
{
    const char* name;
    bool hq;
    int inputs, outputs;
};

class HostBlockPatterns : public ::testing::TestWithParam<BlockPlan> {};

TEST_P (HostBlockPatterns, NoAllocationForAnyBlockSize)
{
    const auto plan = GetParam();
    const int prepared = 512;
    auto p = makePreparedProcessor (44100.0, prepared, plan.inputs, plan.outputs);
    setParameter (*p, kHQ, plan.hq ? 1.0f : 0.0f);
    // Buffers take the larger bus, e.g. monoToStereo (1 in, 2 out) gets 2-channel buffers.
    const int channels = std::max (plan.inputs, plan.outputs);

    // The HQ switch re-prepares the engine in the first block; let that happen uncounted.
    juce::AudioBuffer<float> warm (channels, prepared);
    warm.clear();
    juce::MidiBuffer midi;
    p->processBlock (warm, midi);

    // 4 * 512 + 37 = 2085 samples, longer than the prepared block and not a multiple of it.
    const auto input = makeNoise (channels, 4 * prepared + 37, 0.5f);
    juce::AudioBuffer<float> big (channels, input.getNumSamples());
    juce::Random random (11);
    audioThreadAllocations = 0;

    // Rounds 0 to 7 use these sizes: empty, one sample, exact, one over, 1541 twice repeated zero
    // and the full 2085; later rounds draw from 0 to 2085.
    const int sizes[] = { 0, 1, prepared, prepared + 1, 3 * prepared + 5, 64, 0, 4 * prepared + 37 };
    for (int round = 0; round < 40; ++round)
    {
        const auto n = round < (int) std::size (sizes) ? sizes[round] : random.nextInt (4 * prepared + 38);
        big.makeCopyOf (input, true);
        // The view borrows big's channel pointers for the first n samples, and makeCopyOf above
        // restores fresh noise each round.
        juce::AudioBuffer<float> view (big.getArrayOfWritePointers(), channels, 0, n);
        setParameter (*p, kDepth, random.nextFloat()); // parameter changes between blocks
        setParameter (*p, kSpread, random.nextFloat());
        // Rounds 9, 19 and 39 inject a NaN, round 29 a value near the float maximum; the output
        // must still stay finite.
        if (n > 0 && round % 10 == 9) // a non-finite or overflowing sample now and then
            view.setSample (0, n / 2, round == 29 ? 3.0e38f : std::numeric_limits<float>::quiet_NaN());
        // Rounds 3, 7, 11 and so on go through the bypassed path.
        processCounted (*p, view, round % 4 == 3); // the host bypasses now and then
        ASSERT_TRUE (allFinite (view)) << n;
    }
    EXPECT_EQ (audioThreadAllocations.load(), 0) << plan.name;
}

INSTANTIATE_TEST_SUITE_P (Layouts, HostBlockPatterns, ::testing::Values (
    BlockPlan { "stereo", false, 2, 2 },
    BlockPlan { "stereoHQ", true, 2, 2 },
    BlockPlan { "mono", false, 1, 1 },
    BlockPlan { "monoHQ", true, 1, 1 },
    BlockPlan { "monoToStereo", false, 1, 2 },
    BlockPlan { "monoToStereoHQ", true, 1, 2 }), [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (RealtimeSafety, RePrepareWithOtherRatesAndSizesKeepsWorking)
{
    auto p = makePreparedProcessor (44100.0, 128);
    const std::pair<double, int> prepares[] = { { 96000.0, 32 }, { 48000.0, 2048 }, { 22050.0, 1 }, { 192000.0, 512 } };
    for (const auto& [rate, size] : prepares)
    {
        p->prepareToPlay (rate, size);
        // Three prepared blocks plus one, e.g. 97 samples after preparing for 32.
        auto buffer = makeNoise (2, size * 3 + 1, 0.5f);
        audioThreadAllocations = 0;
        processCounted (*p, buffer);
        EXPECT_EQ (audioThreadAllocations.load(), 0) << rate << "/" << size;
        EXPECT_TRUE (allFinite (buffer));
    }
}

TEST (RealtimeSafety, StateRestoresAndParameterChangesFromOtherThreadsDuringProcessing)
{
    auto p = makePreparedProcessor (48000.0, 256);
    juce::MemoryBlock state;
    p->getStateInformation (state);

    std::atomic<bool> stop { false };
    // This thread never opens a scope, so its own allocations are not counted.
    std::thread restorer ([&]
    {
        juce::Random random (1);
        while (! stop)
        {
            p->setStateInformation (state.getData(), (int) state.getSize());
            p->parameters[(size_t) random.nextInt (kNumParameters)]->setValueNotifyingHost (random.nextFloat());
        }
    });

    audioThreadAllocations = 0;
    const auto input = makeNoise (2, 256, 0.5f);
    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < 2000; ++i)
    {
        // The buffer is refilled each time so every block processes the same noise rather than the
        // previous output.
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input, c, 0, 256);
        processCounted (*p, buffer);
        ASSERT_TRUE (allFinite (buffer));
    }
    stop = true;
    restorer.join();

    // Includes HQ flips, which re-prepare the engine inside the block: memory for both rates
    // is reserved at prepare time.
    EXPECT_EQ (audioThreadAllocations.load(), 0);
}
