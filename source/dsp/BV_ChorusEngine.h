#pragma once

#include "BV_BBDChannel.h"
#include "BV_DryDelayLine.h"
#include "BV_Oversampler4x.h"
#include "BV_Smoother.h"

#include <array>
#include <atomic>
#include <vector>

namespace brevane
{

// What the engine's sound is set by: the parameters in the engine's own terms.
struct BV_EngineControls
{
    float rate = 0.5f;       // "RATE", 0..1
    float depth = 0.5f;      // "DEPTH", 0..1
    float blend = 0.5f;      // "BLEND", 0..1
    float spread = 0.0f;     // "SPREAD", 0..1
    float rateScale = 1.0f;  // "RMAX" / 100
    float depthScale = 1.0f; // "DMAX" / 100
    float inputGainDb = 0.0f, outputGainDb = 0.0f;
    float mix = 1.0f;        // "MIX", 0..1
    bool power = true, sync = false, highQuality = false;
    double tempoBpm = 120.0; // the host's, for synced sweeps
};

// The whole chorus of one plug-in instance: two BBD channels, four-times oversampling in HQ,
// the dry path with its latency compensation, and the MIX and POWER crossfades. It takes the
// controls at block starts and processes one or two channels in place; everything it touches
// while processing is allocated by prepare.
class BV_ChorusEngine
{
public:
    static constexpr int maxChannels = 2;

    BV_ChorusEngine();

    // Sizes everything for blocks of up to maxBlockSize host samples at hostRate (allocates)
    // and starts the engine afresh in the mode its controls ask for.
    void prepare (double hostRate, int maxBlockSize);
    bool isPrepared() const noexcept { return maxBlock > 0; }
    double getHostRate() const noexcept { return hostRate; }

    // Clears the oversampler's filters (a host's reset).
    void resetOversampler() noexcept { oversampler.reset(); }

    // Everything derived from the controls is derived again from these; switching HQ
    // re-prepares the channels first. A moved SPREAD restarts both sweeps at its offset.
    void setControls (const BV_EngineControls& newControls, bool spreadMoved = false) noexcept;
    const BV_EngineControls& getControls() const noexcept { return controls; }

    // Smoothers jump to their targets: after a prepare, a restore or a restart, where a glide
    // would only replay old settings.
    void snapToTargets() noexcept;

    // Locks synced sweeps to the host's song position (quarter notes) at the block start.
    void lockToSongPosition (double quarterNotes) noexcept;

    // One block in place. `channels` holds 1 or 2 engine channels of numSamples (at most the
    // prepared size) whose input is finite; silent input may say so. An output that left the
    // finite range (an overflow inside the engine) is silenced and the engine starts afresh.
    void process (float* const* channels, int numChannels, int numSamples, bool inputIsSilent) noexcept;

    // The host's bypass: the input as POWER off plays it, delayed by the latency of the mode,
    // while the dry line and the oversampler keep taking it, so lifting the bypass is seamless.
    void processBypassed (float* const* channels, int numChannels, int numSamples) noexcept;

    bool isHighQuality() const noexcept { return highQuality; }
    // The delay of the running mode in whole host samples (any thread).
    int getLatencySamples() const noexcept { return latency.load (std::memory_order_relaxed); }
    // The delay HQ adds, in whole host samples.
    static int highQualityLatency() noexcept;

    float getInputGain() const noexcept { return inputGain; }
    int getSyncDivision() const noexcept { return syncDivision; }

    const BV_BBDChannel& getChannel (int index) const noexcept { return channels[(size_t) index]; }
    BV_BBDChannel& getChannel (int index) noexcept { return channels[(size_t) index]; }
    const DryDelayLine& getDryLine (int index) const noexcept { return dryLines[(size_t) index]; }

    // Seeds each channel's dither with base + channel, for reproducible renders.
    void setDitherSeed (std::int64_t base) noexcept;

private:
    void prepareChannels() noexcept;
    void switchOversampling (bool on) noexcept;
    void primeOversampler (int numChannels) noexcept;
    void deriveFromControls() noexcept;
    void restartAfterNonFiniteOutput() noexcept;
    const float* glide (BV_Smoother& smoother, float* values, int numSamples) noexcept;
    // The block's dry signal delayed by the latency, after the samples before it.
    const float* delayedDry (int channel, const float* dry, int numSamples) noexcept;

    BV_EngineControls controls;
    std::array<BV_BBDChannel, maxChannels> channels;
    BV_Oversampler4x oversampler;
    std::array<DryDelayLine, maxChannels> dryLines;
    BV_Smoother powerSmoother, mixSmoother;

    double hostRate = 44100.0;
    int maxBlock = 0;
    bool highQuality = false;
    std::atomic<int> latency { 0 };
    float inputGain = 1.0f, outputGain = 1.0f;
    int syncDivision = 0;

    // Scratch for one block: the dry input, its oversampled copy, the glides, a delayed copy.
    std::array<std::vector<float>, maxChannels> dry, oversampledDry;
    std::vector<float> mixValues, powerValues, delayed, prime;
    static constexpr int primeLength = 256;
};

} // namespace brevane
