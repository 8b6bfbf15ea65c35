#pragma once

namespace brevane::dsp
{

// Whole-block arithmetic around the engine, over the widest lanes the processor has. Each
// output sample is computed as the per-sample formula says, so the lanes change no rounding.

// wet = dry (1 - mix) + wet mix, sample by sample.
void mixInto (const float* dry, float* wet, const float* mix, int numSamples) noexcept;

// MIX, then the POWER crossfade against `bypass`: out = (dry (1 - mix) + out mix) power + bypass (1 - power).
void mixAndSwitch (const float* dry, const float* bypass, float* out, const float* mix, const float* power,
                   int numSamples) noexcept;

// out = out power + bypass (1 - power).
void switchPower (const float* bypass, float* out, const float* power, int numSamples) noexcept;

// x - x is +0 for every finite x and NaN otherwise, so one pass finds a non-finite sample.
bool allFinite (const float* x, int numSamples) noexcept;
void zeroNonFinite (float* x, int numSamples) noexcept;

// A block's sum of squares (in double) and its peak magnitude, for the level meters. The
// peak ignores NaN; the sum does not.
struct LevelSums
{
    double sumOfSquares;
    float peak;
};
LevelSums levelSums (const float* x, int numSamples) noexcept;

} // namespace brevane::dsp
