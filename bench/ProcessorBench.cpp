// Whole-plug-in cost: processBlock, stereo, in normal and HQ mode.
// Reports time per stereo frame ("per_frame") and the share of one core it needs in real time.

#include "processor/VessmorAudioProcessor.h"
#include "dsp/BV_BlockOps.h"
#include "dsp/BV_Oversampler4x.h"

#include <benchmark/benchmark.h>

namespace
{
// A block of white noise on both channels, the same for every run.
juce::AudioBuffer<float> stereoNoise (int blockSize, float amplitude)
{
    juce::AudioBuffer<float> noise (2, blockSize);
    juce::Random random (3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (c, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return noise;
}

void processBlockBenchmark (benchmark::State& state, bool hq)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);

    VessmorAudioProcessor processor;
    processor.setDitherSeed (1);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.parameters[brevane::kHQ]->setValueNotifyingHost (hq ? 1.0f : 0.0f);
    processor.parameters[brevane::kDepth]->setValueNotifyingHost (0.7f);
    processor.parameters[brevane::kSpread]->setValueNotifyingHost (0.5f);

    const auto input = stereoNoise (blockSize, 0.5f);
    juce::AudioBuffer<float> buffer (2, blockSize);

    juce::MidiBuffer midi;
    for (int warm = 0; warm < 8; ++warm)
        processor.processBlock (buffer, midi);

    for (auto _ : state)
    {
        // A fresh copy each time (a few ns per frame) keeps the signal from feeding back.
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto frames = (double) blockSize;
    state.counters["per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["core_share_pct"] = benchmark::Counter (frames / (sampleRate * 100.0),
                                                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed (state.iterations() * blockSize);
}

// HQ mode's oversampler alone: up to 4x and back down, stereo.
void oversamplerBenchmark (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const juce::ScopedNoDenormals noDenormals;
    brevane::BV_Oversampler4x oversampler;
    oversampler.prepare (blockSize);

    const auto input = stereoNoise (blockSize, 0.5f);
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        oversampler.processSamplesUp (buffer.getArrayOfReadPointers(), 2, blockSize);
        oversampler.processSamplesDown (buffer.getArrayOfWritePointers(), 2, blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["per_frame"] = benchmark::Counter ((double) blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The same up and down through juce::dsp::Oversampling, whose result the engine's oversampler
// reproduces: what keeping our own copy saves.
void juceOversamplingBenchmark (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const juce::ScopedNoDenormals noDenormals;
    juce::dsp::Oversampling<float> oversampling (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampling.initProcessing ((size_t) blockSize);

    const auto input = stereoNoise (blockSize, 0.5f);
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        juce::dsp::AudioBlock<float> block (buffer);
        benchmark::DoNotOptimize (oversampling.processSamplesUp (block).getChannelPointer (0));
        oversampling.processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["per_frame"] = benchmark::Counter ((double) blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What guarding against non-finite audio costs each block: the input and the output of both
// channels checked, as processBlock does.
void finiteCheckBenchmark (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto buffer = stereoNoise (blockSize, 1.0f);

    for (auto _ : state)
    {
        bool finite = true;
        for (int pass = 0; pass < 2; ++pass)
            for (int c = 0; c < 2; ++c)
                finite = brevane::dsp::allFinite (buffer.getReadPointer (c), blockSize) && finite;
        benchmark::DoNotOptimize (finite);
    }

    state.counters["per_frame"] = benchmark::Counter ((double) blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ratesAndBlocks (benchmark::internal::Benchmark* b)
{
    for (auto rate : { 44100, 48000, 96000 })
        for (auto block : { 32, 256, 1024 })
            b->Args ({ rate, block });
}
} // namespace

BENCHMARK_CAPTURE (processBlockBenchmark, normal, false)->Apply (ratesAndBlocks);
BENCHMARK_CAPTURE (processBlockBenchmark, hq, true)->Apply (ratesAndBlocks);
BENCHMARK (oversamplerBenchmark)->Name ("breakdown_oversampler")->Arg (256);
BENCHMARK (juceOversamplingBenchmark)->Name ("juce_oversampling")->Arg (256);
BENCHMARK_CAPTURE (processBlockBenchmark, breakdown_normal, false)->Args ({ 48000, 256 });
BENCHMARK_CAPTURE (processBlockBenchmark, breakdown_hq, true)->Args ({ 48000, 256 });
BENCHMARK (finiteCheckBenchmark)->Arg (32)->Arg (256)->Arg (1024);
