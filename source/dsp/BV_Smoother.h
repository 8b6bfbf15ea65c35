#pragma once

#include <cmath>

namespace brevane
{

// One-pole parameter smoother: state glides towards target with time constant tau.
// Everything is single precision, the coefficient included (rate and tau as floats).
struct BV_Smoother
{
    float a = 0.0f;
    float b = 0.0f;
    float state = 0.0f;
    float target = 0.0f;

    void setTimeConstant (float tauSeconds, float rate) noexcept
    {
        a = std::exp (-6.2831855f / (rate * tauSeconds));
        b = 1.0f - a;
    }

    void setTarget (float newTarget) noexcept { target = newTarget; }

    void reset() noexcept { state = 0.0f; }

    // Whether a step would leave the state as it is: then every step does, until the target
    // moves, and the state is the glide's value for the rest of the block.
    bool isSettled() const noexcept { return state * a + target * b == state; }

    float step() noexcept
    {
        state = state * a + target * b;
        return state;
    }
};

} // namespace brevane
