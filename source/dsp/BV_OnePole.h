#pragma once

#include "BV_DspHelpers.h"

#include <algorithm>
#include <cmath>

namespace brevane
{

// Trapezoidal one-pole section; each call runs it once and returns either output.
struct BV_OnePole
{
    double sampleRate = 44100.0;
    float state = 0.0f;
    float g = 0.0f;
    float inverse = 1.0f; // 1 / (1 + g)

    void setSampleRate (double newRate) noexcept { sampleRate = newRate; }

    // No lower bound on fc: the engine's corners are all well above 1 Hz.
    void setCutoff (float fc) noexcept
    {
        const double f = std::min (dsp::frequencyLimitFor (sampleRate), (double) fc);
        g = (float) std::tan (dsp::pi * f / sampleRate);
        inverse = 1.0f / (1.0f + g);
    }

    float processLowPass (float x) noexcept { return tick (x); }
    float processHighPass (float x) noexcept { return x - tick (x); }

    void reset() noexcept { state = 0.0f; }

private:
    float tick (float x) noexcept
    {
        const float lp = (state + g * x) * inverse;
        state = 2.0f * lp - state;
        return lp;
    }
};

} // namespace brevane
