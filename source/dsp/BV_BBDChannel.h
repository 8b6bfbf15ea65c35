#pragma once

#include "BV_ChipModel.h"
#include "BV_OnePole.h"
#include "BV_QuadratureOsc.h"
#include "BV_SVFilter.h"
#include "BV_Smoother.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <vector>

namespace brevane
{

// One channel of the bucket-brigade chorus: emphasis, clock-following anti-alias filter,
// swept delay line, dithered quantiser and soft saturation, blended with the dry signal.
//
// processSample() is the plain per-sample model and serves as the reference. processBlock()
// and processStereo() are what the processor runs: they share one tangent between the four
// anti-alias sections, take it from a vector tangent (within 2 ulp of std::tan) and run both
// channels in SIMD lanes. Otherwise they compute what processSample() does to the bit, and
// their output stays within 1e-9 of it.
class BV_BBDChannel
{
public:
    static constexpr int numAntiAliasSections = 4;
    static constexpr std::array<double, numAntiAliasSections> antiAliasQ { 0.50979558, 0.60134489,
                                                                           0.89997622, 2.5629154 };

    BV_BBDChannel();

    // Sizes and clears the delay line, allocating only when it has to grow: call outside the
    // audio callback, or at a block start after an oversampling switch. Keeps the one-pole
    // states, the oscillator phase and the smoother targets.
    void prepare (double rate, const BV_ChipModel& chip = activeChipModel());

    // Clears every filter state and the delay line, keeping the rate, designs and targets: a
    // fresh start after the signal left the finite range.
    void reset() noexcept;

    // Puts every smoother on its target, so a freshly prepared or restored channel starts at
    // its settings instead of gliding towards them.
    void snapSmoothersToTargets() noexcept;

    // Sets clock, delay target and anti-alias corner for a delay in ms.
    void setDelay (float ms) noexcept;

    float processSample (float input, float inputGain, float outputGain) noexcept;

    void processBlock (float* data, int numSamples, float inputGain, float outputGain) noexcept;

    // The passes of a stereo block, in the order they run. The benchmark stops a block after the
    // first or second to time them one by one (only a pair sharing SIMD lanes stops early).
    enum class Passes { modulation = 1, modulationAndTangents = 2, all = 3 };

    static void processStereo (BV_BBDChannel& left, BV_BBDChannel& right,
                               float* leftData, float* rightData, int numSamples,
                               float inputGain, float outputGain, Passes passes = Passes::all) noexcept;

    // Makes the dither reproducible (offline renders, tests).
    void setDitherSeed (juce::int64 seed) noexcept { ditherRandom.setSeed (seed); }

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
    juce::uint32 getBufferSize() const noexcept { return bufferSize; }
    juce::uint32 getWriteIndex() const noexcept { return writeIndex; }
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
    BV_Smoother delaySmoother;      // delay, samples
    float rateScale = 1.0f;
    BV_QuadratureOsc oscillator;

private:
    static void processStereoSimd (BV_BBDChannel&, BV_BBDChannel&, float*, float*, int, float, float, Passes) noexcept;
    static bool canShareLanes (const BV_BBDChannel&, const BV_BBDChannel&) noexcept;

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


    double sampleRate = 44100.0;
    double frequencyLimit = 19000.0;

    BV_OnePole inputHighPass, preHighPass, postHighPass;
    BV_OnePole preLowPassA, preLowPassB, postLowPassA, postLowPassB;
    BV_SVFilter preEmphasis, deEmphasis;

    juce::uint32 bufferSize = 0;
    juce::uint32 writeIndex = 0;
    std::vector<float> line;
    juce::Random ditherRandom;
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

    float clockFactor() const noexcept { return isRD5106A ? 0.5f : 2.0f; }
    CornerRule cornerRule() const noexcept
    {
        return isRD5106A ? CornerRule::sixth : (isRD5108A ? CornerRule::third : CornerRule::scaledByCutoff);
    }
};

} // namespace brevane
