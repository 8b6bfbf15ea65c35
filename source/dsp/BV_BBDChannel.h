#pragma once

#include "BV_ChipModel.h"
#include "BV_OnePole.h"
#include "BV_QuadratureOsc.h"
#include "BV_Random.h"
#include "BV_SVFilter.h"
#include "BV_Smoother.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brevane
{

namespace kernel { struct BlockScratch; }

// One channel of the bucket-brigade chorus: emphasis, clock-following anti-alias filter,
// swept delay line, dithered quantiser and soft saturation, blended with the dry signal.
//
// processSample() and processOversampledFrame() are the plain per-sample model and serve as
// the reference. processBlock() is what the processor runs: it takes the anti-alias corner's
// tangent from a vector tangent (within 1 ulp of std::tan) and runs the stages of a frame side
// by side in SIMD lanes; otherwise it computes what the reference does to the bit, and its
// output stays within 1e-9 of it.
//
// Oversampled (HQ), the modulation path (oscillator, smoothers, clock, anti-alias corner and its
// tangent) steps once per host frame and is interpolated across the frame's engine samples; the
// audio path, the delay smoother and the dither step every engine sample.
class BV_BBDChannel
{
public:
    static constexpr int numAntiAliasSections = 4;
    static constexpr std::array<double, numAntiAliasSections> antiAliasQ { 0.50979558, 0.60134489,
                                                                           0.89997622, 2.5629154 };
    static constexpr int maxOversampling = 4;

    BV_BBDChannel();

    // Sizes and clears the delay line, allocating only when it has to grow: call outside the
    // audio callback, or at a block start after an oversampling switch. The engine runs at
    // `engineRate`, its modulation at engineRate / oversampling (1, or 4 for HQ). Keeps the
    // one-pole states, the oscillator phase and the smoother targets.
    void prepare (double engineRate, int oversampling, const BV_ChipModel& chip = activeChipModel());
    void prepare (double rate, const BV_ChipModel& chip = activeChipModel()) { prepare (rate, 1, chip); }

    // Clears every filter state and the delay line, keeping the rate, designs and targets: a
    // fresh start after the signal left the finite range.
    void reset() noexcept;

    // Puts every smoother on its target, so a freshly prepared or restored channel starts at
    // its settings instead of gliding towards them.
    void snapSmoothersToTargets() noexcept;

    // Sets clock, delay target and anti-alias corner for a delay in ms.
    void setDelay (float ms) noexcept;

    // One engine sample, modulation included (prepared without oversampling).
    float processSample (float input, float inputGain, float outputGain) noexcept;

    // One host frame of an oversampled channel: `getOversampling()` engine samples in place.
    void processOversampledFrame (float* samples, float inputGain, float outputGain) noexcept;

    // The block path: one channel, or two side by side (right may be null). numSamples counts
    // engine samples, a whole number of host frames. Both channels run at the same rates.
    enum class Passes { modulation = 1, modulationAndTangents = 2, all = 3 };

    static void processBlock (BV_BBDChannel& left, BV_BBDChannel* right, float* leftData, float* rightData,
                              int numSamples, float inputGain, float outputGain, Passes passes = Passes::all) noexcept;

    void processBlock (float* data, int numSamples, float inputGain, float outputGain) noexcept
    {
        processBlock (*this, nullptr, data, nullptr, numSamples, inputGain, outputGain);
    }

    static void processStereo (BV_BBDChannel& left, BV_BBDChannel& right, float* leftData, float* rightData,
                               int numSamples, float inputGain, float outputGain, Passes passes = Passes::all) noexcept
    {
        processBlock (left, &right, leftData, rightData, numSamples, inputGain, outputGain, passes);
    }

    // Makes the dither reproducible (offline renders, tests).
    void setDitherSeed (std::int64_t seed) noexcept { ditherRandom.setSeed (seed); }

    // Half-up rounding as "floor below a half, else ceiling".
    static float roundHalfUp (float x) noexcept
    {
        const float lower = std::floor (x);
        return x - lower < 0.5f ? lower : std::ceil (x);
    }

    // The chip's limited dynamic range: r, offset by the dither e, rounded to one of `levels`
    // steps (held at full scale beyond it), then mixed with the clean value.
    static float quantise (float r, float e, int levels, float mix) noexcept
    {
        const float q = (float) levels * 0.5f - 1.0f;
        const float limit = roundHalfUp (q);
        const float unclamped = roundHalfUp (q * (r + e));
        const float U = unclamped < -limit ? -limit : (unclamped > limit ? limit : unclamped);
        return mix * (U / q) + (1.0f - mix) * r;
    }

    double getSampleRate() const noexcept { return sampleRate; }
    int getOversampling() const noexcept { return oversampling; }
    std::uint32_t getBufferSize() const noexcept { return bufferSize; }
    std::uint32_t getWriteIndex() const noexcept { return writeIndex; }
    const std::vector<float>& getDelayLine() const noexcept { return line; }
    int getLevels() const noexcept { return levels; }
    int getStages() const noexcept { return stages; }
    float getDistortion() const noexcept { return distortion; }
    float getChipCutoffHz() const noexcept { return cutoffHz; }
    float getQuantiserMix() const noexcept { return quantiserMix; }
    float getClockHz() const noexcept { return clockHz; }
    float getAntiAliasCornerHz() const noexcept { return antiAliasCornerHz; } // before the limit
    float getStartDelayMs() const noexcept;
    const BV_SVFilter& getAntiAliasSection (int index) const noexcept { return antiAlias[(size_t) index]; }
    const BV_SVFilter& getPreEmphasis() const noexcept { return preEmphasis; }
    const BV_SVFilter& getDeEmphasis() const noexcept { return deEmphasis; }

    BV_Smoother depthSmoother;      // clock swing, kHz
    BV_Smoother blendSmoother;      // wet share
    BV_Smoother depthScaleSmoother; // DMAX factor
    BV_Smoother delaySmoother;      // delay, engine samples
    float rateScale = 1.0f;
    BV_QuadratureOsc oscillator;

private:
    friend struct BBDKernelView;
    friend struct kernel::BlockScratch;

    // Room for the block path's per-chunk values (zeroed, so far reads of it stay finite).
    static std::size_t blockScratchBytes() noexcept;
    std::vector<unsigned char> blockScratch;

    // How the anti-alias corner follows the clock; two chips have their own rule.
    enum class CornerRule { scaledByCutoff, sixth, third };

    static float cornerFor (CornerRule rule, float clock, float cutoff) noexcept
    {
        switch (rule)
        {
            case CornerRule::sixth: return 0.16666667f * clock;
            case CornerRule::third: return clock * 0.333333f;
            case CornerRule::scaledByCutoff: break;
        }

        // 1/44100 is a fixed float constant of the circuit model, not the running rate.
        return clock * 2.2675736e-05f * cutoff * 0.5f;
    }

    // The sweep's value that sets the delay: 100 plus the scaled swing of the oscillator.
    static float sweep (float lfo, float swing, float swingScale) noexcept
    {
        return 100.0f + ((swing * lfo) * 0.5f) * swingScale;
    }

    float delayMsFor (float sweepValue) const noexcept
    {
        return std::max (0.1f, (float) stages / (sweepValue * clockFactor()));
    }

    // Clock and corner for a delay; returns the frequency the anti-alias sections are designed at.
    double setClockAndCorner (float ms) noexcept;

    // The anti-alias sections' coefficients from the tangent of their corner, as design()
    // computes them for a low-pass.
    void setAntiAliasTangent (double g) noexcept;

    // The audio path for one engine sample, with the modulation already stepped.
    float audioStep (float input, float delay, float wetShare, float inputGain, float outputGain) noexcept;

    double sampleRate = 44100.0;
    int oversampling = 1;
    double frequencyLimit = 19000.0;

    BV_OnePole inputHighPass, preHighPass, postHighPass;
    BV_OnePole preLowPassA, preLowPassB, postLowPassA, postLowPassB;
    BV_SVFilter preEmphasis, deEmphasis;

    std::uint32_t bufferSize = 0;
    std::uint32_t writeIndex = 0;
    std::vector<float> line;
    BV_Random ditherRandom;
    int levels = 0;
    float quantiserMix = 0.25f;

    std::array<BV_SVFilter, numAntiAliasSections> antiAlias;
    BV_OnePole writeHighPass;

    float cutoffHz = 0.0f;
    int stages = 0;
    float distortion = 0.0f;
    bool isRD5106A = false;
    bool isRD5108A = false;

    float clockHz = 0.0f;
    float antiAliasCornerHz = 0.0f;

    // Oversampled: the previous host frame's modulation, which the next frame's engine samples
    // are interpolated from (unset until the first frame after a prepare).
    struct HostStep
    {
        float sweep = 0.0f;
        double tangent = 0.0;
        float wetShare = 0.0f;
        float delay = 0.0f;
    };

public:
    // Where along a host frame's sweep the delay's glide, stepping once a frame, takes its aim
    // (0: the previous frame's last engine sample, 1: this frame's): (oversampling - 1) / 2
    // engine samples before the last one, its lag stepping once a frame less its lag stepping
    // every engine sample, so for a steady sweep it gives the delay of the frame's last sample.
    static float delayGlideAim (int oversampling) noexcept
    {
        return 1.0f - (float) (oversampling - 1) * 0.5f / (float) oversampling;
    }

private:
    HostStep previousStep;
    bool hasPreviousStep = false;

    float clockFactor() const noexcept { return isRD5106A ? 0.5f : 2.0f; }
    CornerRule cornerRule() const noexcept
    {
        return isRD5106A ? CornerRule::sixth : (isRD5108A ? CornerRule::third : CornerRule::scaledByCutoff);
    }
};

} // namespace brevane
