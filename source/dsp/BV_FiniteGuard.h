#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace brevane::dsp
{

// x - x is +0 for every finite x and NaN otherwise: or-ing the bits finds a non-finite sample
// in one cheap pass that vectorises.
inline bool allFinite (const float* x, int n) noexcept
{
    std::uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
    {
        const float d = x[i] - x[i];
        std::uint32_t b;
        std::memcpy (&b, &d, sizeof (b));
        bits |= b;
    }
    return bits == 0;
}

inline void zeroNonFinite (float* x, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (x[i]))
            x[i] = 0.0f;
}

} // namespace brevane::dsp
