#pragma once

namespace brevane
{

// Trapezoidal (zero-delay-feedback) state-variable section. Coefficients and states are
// double because the engine redesigns its anti-alias sections every sample.
class BV_SVFilter
{
public:
    enum Type
    {
        off = -1,
        lowPass = 0,
        highPass,
        bandPass,
        notch,
        peak,
        allPass,
        bell,
        lowShelf,
        highShelf,
        lowPassFixedDamping,
        highPassFixedDamping,
        highPassScaled
    };

    void setSampleRate (double newRate) noexcept;
    void design (int newType, double freqHz, double newQ, double newGainDb) noexcept;
    float processSample (float input) noexcept;
    void reset() noexcept;

    // (v + 0.1) - 0.1 with the float 0.1: anything below ~7e-18 becomes exactly zero, which
    // keeps the recursive states out of the denormal range without touching the FPU mode.
    static double flushTiny (double v) noexcept
    {
        constexpr double offset = (double) 0.1f;
        return (v + offset) - offset;
    }

    int type = off;
    double sampleRate = 44100.0;
    double s1 = 0.0, s2 = 0.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double m0 = 0.0, m1 = 0.0, m2 = 0.0;
    double warp = 0.0, damping = 0.0; // g and k of the design: a1 = 1 / (1 + g (g + k))
    double bp = 0.0, lp = 0.0;
    double frequency = 1000.0, q = 0.70710678, gainDb = 0.0;
    double frequencyLimit = (double) 0.43f * 44100.0;
};

} // namespace brevane
