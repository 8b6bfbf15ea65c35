#pragma once

#include "dsp/BV_SimdTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <vector>

namespace dsp_test
{

constexpr double pi = 3.141592653589793238462643383279502884;

// Magnitude in dB of a single-input single-output process at `freqHz`, from the DFT of its
// impulse response (long enough for the sections used here to have died away).
inline double magnitudeDb (const std::function<float (float)>& process, double freqHz, double rate, int length = 1 << 16)
{
    std::complex<double> sum {};
    for (int n = 0; n < length; ++n)
    {
        const double h = process (n == 0 ? 1.0f : 0.0f);
        sum += h * std::polar (1.0, -2.0 * pi * freqHz * n / rate);
    }
    return 20.0 * std::log10 (std::abs (sum));
}

// Runs `body` once per SIMD target this processor can run, the engine limited to it.
template <typename Body>
void onEveryTarget (Body&& body)
{
    for (const auto target : brevane::dsp::runnableSimdTargets())
    {
        const brevane::dsp::ScopedSimdTarget limit (target);
        SCOPED_TRACE (brevane::dsp::simdTargetName (target));
        body();
    }
}

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

inline bool isDenormal (float x) { return x != 0.0f && std::fpclassify (x) == FP_SUBNORMAL; }

inline bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
inline bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; }

// Denormals flushed to zero while it lives, as a host's audio thread runs the engine.
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals()
    {
       #if defined(__x86_64__)
        saved = __builtin_ia32_stmxcsr();
        __builtin_ia32_ldmxcsr (saved | 0x8040); // flush to zero, denormals are zero
       #elif defined(__aarch64__)
        saved = __builtin_aarch64_get_fpcr();
        __builtin_aarch64_set_fpcr (saved | (1u << 24));
       #endif
    }

    ~ScopedFlushDenormals()
    {
       #if defined(__x86_64__)
        __builtin_ia32_ldmxcsr (saved);
       #elif defined(__aarch64__)
        __builtin_aarch64_set_fpcr (saved);
       #endif
    }

private:
    unsigned int saved = 0;
};

} // namespace dsp_test
