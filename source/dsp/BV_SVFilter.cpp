/*
 * Designs and runs one trapezoidal state-variable section. design turns type, frequency, Q and
 * gain into the integrator gain g, the damping k, the a1..a3 terms and the m0..m2 output mix.
 * processSample updates the states s1 and s2 with those terms and mixes the input, band-pass and
 * low-pass outputs. design reads sampleRate and frequencyLimit, so setSampleRate comes first.
 */
#include "BV_SVFilter.h"

#include "BV_DspHelpers.h"

#include <algorithm>
#include <cmath>

namespace brevane
{

void BV_SVFilter::setSampleRate (double newRate) noexcept
{
    sampleRate = newRate;
    frequencyLimit = dsp::limitFactor * newRate;
}

void BV_SVFilter::design (int newType, double freqHz, double newQ, double newGainDb) noexcept
{
    // Below 44.1 kHz the cap is limitFactor × rate; otherwise it is a fixed 19 kHz. Requests under
    // 1 Hz become 1 Hz.
    const double limit = sampleRate < 44100.0 ? frequencyLimit : 19000.0;
    const double f = freqHz < 1.0 ? 1.0 : std::min (limit, freqHz);

    // The frequency is rounded to float before the tangent uses it.
    frequency = (double) (float) f;
    type = newType;
    q = newQ;
    gainDb = newGainDb;

    // A = 10^(dB / 40), so +6 dB gives A ≈ 1.41 and A² ≈ 2, the linear gain.
    const double A = std::pow (10.0, newGainDb / 40.0);
    const double g0 = std::tan (dsp::pi * frequency / sampleRate);

    double g = g0;
    double k = 1.0 / newQ;

    switch (newType)
    {
        case lowPass:              m0 = 0.0; m1 = 0.0;                  m2 = 1.0;  break;
        case highPass:             m0 = 1.0; m1 = -k;                   m2 = -1.0; break;
        case bandPass:             m0 = 0.0; m1 = 1.0;                  m2 = 0.0;  break;
        case notch:                m0 = 1.0; m1 = -k;                   m2 = 0.0;  break;
        case peak:        k = 1.0 / (newQ * A); m0 = 1.0; m1 = -k;      m2 = -2.0; break;
        case allPass:              m0 = 1.0; m1 = -2.0 * k;             m2 = 0.0;  break;
        case bell:        k = 1.0 / (newQ * A); m0 = 1.0; m1 = k * (A * A - 1.0); m2 = 0.0; break;
        case lowShelf:    g = g0 / std::sqrt (A); m0 = 1.0; m1 = k * (A - 1.0); m2 = A * A - 1.0; break;
        case highShelf:   g = g0 * std::sqrt (A); m0 = A * A; m1 = k * (1.0 - A) * A; m2 = 1.0 - A * A; break;
        case lowPassFixedDamping:  k = 2.0; m0 = 0.0; m1 = 0.0;         m2 = 1.0;  break;
        case highPassFixedDamping: k = 2.0; m0 = 1.0; m1 = -2.0;        m2 = -1.0; break;
        case highPassScaled: g = g0 * std::sqrt (A); m0 = 1.0; m1 = -k; m2 = -1.0; break;
        default: return; // unknown type: keep the previous coefficients
    }

    warp = g;
    damping = k;
    // These terms are precomputed so that processSample needs only multiplies and adds.
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

float BV_SVFilter::processSample (float input) noexcept
{
    // When the type is off, the input passes through and the states stay untouched.
    if (type == off)
        return input;

    const double x = input;
    const double d = x - s2;
    const double bpNew = a1 * s1 + a2 * d;
    const double lpNew = s2 + a2 * s1 + a3 * d;
    // Each new state is twice the new output minus the old state, which is the trapezoidal
    // integrator update.
    s1 = flushTiny (2.0 * bpNew - s1);
    s2 = flushTiny (2.0 * lpNew - s2);
    bp = flushTiny (bpNew);
    lp = flushTiny (lpNew);

    return (float) (m0 * x + m1 * bp + m2 * lp);
}

void BV_SVFilter::reset() noexcept
{
    s1 = s2 = 0.0;
    bp = lp = 0.0;
}

} // namespace brevane
