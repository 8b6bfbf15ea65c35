// Bare engine cost: two BBD channels, stereo, through the block path the processor uses and
// through the per-sample reference, plus one channel through the mono block path. Reports
// time per frame ("per_frame": a stereo frame, or a mono one for the mono path).

#include "dsp/BV_BBDChannel.h"
#include "dsp/BV_ControlMapping.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace brevane;

namespace
{
struct Engine
{
    BV_BBDChannel left, right;
    std::vector<float> sourceL, sourceR, l, r;
    int blockSize;

    Engine (double rate, int block, int oversampling) : blockSize (block)
    {
        for (auto* c : { &left, &right })
        {
            c->prepare (rate, oversampling);
            c->setDitherSeed (c == &left ? 1 : 2);
            c->depthSmoother.setTarget (depthSwingKHz (0.7f));
            c->blendSmoother.setTarget (blendWetShare (0.5f));
            c->depthScaleSmoother.setTarget (1.0f);
            c->oscillator.setRate (freeRunningRateHz (0.4f, 1.0f));
        }
        right.oscillator.phase = spreadPhase (0.5f);

        juce::Random random (3);
        sourceL.resize ((size_t) block);
        sourceR.resize ((size_t) block);
        for (auto* s : { &sourceL, &sourceR })
            for (auto& x : *s)
                x = 0.5f * (2.0f * random.nextFloat() - 1.0f);
        l = sourceL;
        r = sourceR;
    }

    // A fresh copy each time keeps the output from feeding back into the input.
    void refill()
    {
        std::copy (sourceL.begin(), sourceL.end(), l.begin());
        std::copy (sourceR.begin(), sourceR.end(), r.begin());
    }

    void monoPath() noexcept { left.processBlock (l.data(), blockSize, 1.0f, 1.0f); }

    void blockPath (BV_BBDChannel::Passes passes = BV_BBDChannel::Passes::all) noexcept
    {
        BV_BBDChannel::processStereo (left, right, l.data(), r.data(), blockSize, 1.0f, 1.0f, passes);
    }

    void samplePath() noexcept
    {
        for (int i = 0; i < blockSize; ++i)
        {
            l[(size_t) i] = left.processSample (l[(size_t) i], 1.0f, 1.0f);
            r[(size_t) i] = right.processSample (r[(size_t) i], 1.0f, 1.0f);
        }
    }
};

enum class Path { stereoBlock, stereoSamples, monoBlock, modulationPass, modulationAndTangentPasses };

void engineBenchmark (benchmark::State& state, Path path)
{
    const juce::ScopedNoDenormals noDenormals; // as the processor runs the engine
    Engine engine ((double) state.range (0), (int) state.range (1), (int) state.range (2));

    for (int warm = 0; warm < 64; ++warm)
    {
        engine.refill();
        engine.blockPath();
    }

    for (auto _ : state)
    {
        engine.refill();
        switch (path)
        {
            case Path::stereoBlock:   engine.blockPath(); break;
            case Path::stereoSamples: engine.samplePath(); break;
            case Path::monoBlock:     engine.monoPath(); break;
            case Path::modulationPass: engine.blockPath (BV_BBDChannel::Passes::modulation); break;
            case Path::modulationAndTangentPasses: engine.blockPath (BV_BBDChannel::Passes::modulationAndTangents); break;
        }
        benchmark::DoNotOptimize (engine.l.data());
        benchmark::DoNotOptimize (engine.r.data());
        benchmark::ClobberMemory();
    }

    // Per stereo frame at the host rate: an engine running at 4x does four frames for each.
    const auto frames = (double) engine.blockSize / (double) state.range (2);
    state.counters["per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed (state.iterations() * engine.blockSize);
}

void engineRatesAndBlocks (benchmark::internal::Benchmark* b)
{
    for (auto rate : { 44100, 48000, 96000 })
        for (auto block : { 32, 256, 1024 })
            b->Args ({ rate, block, 1 });
}
} // namespace

BENCHMARK_CAPTURE (engineBenchmark, stereo_block, Path::stereoBlock)->Apply (engineRatesAndBlocks);
BENCHMARK_CAPTURE (engineBenchmark, stereo_sample_reference, Path::stereoSamples)->Apply (engineRatesAndBlocks);
BENCHMARK_CAPTURE (engineBenchmark, mono_block, Path::monoBlock)->Apply (engineRatesAndBlocks);

// The breakdown's engine rows (see BenchMain.cpp): 48 kHz blocks of 256, and HQ's engine at
// 4 x 48 kHz on the 1024 frames one host block becomes, counted per host frame.
BENCHMARK_CAPTURE (engineBenchmark, breakdown_modulation, Path::modulationPass)->Args ({ 48000, 256, 1 });
BENCHMARK_CAPTURE (engineBenchmark, breakdown_modulation_tangents, Path::modulationAndTangentPasses)->Args ({ 48000, 256, 1 });
BENCHMARK_CAPTURE (engineBenchmark, breakdown_engine, Path::stereoBlock)->Args ({ 48000, 256, 1 });
BENCHMARK_CAPTURE (engineBenchmark, breakdown_engine_hq, Path::stereoBlock)->Args ({ 192000, 1024, 4 });
