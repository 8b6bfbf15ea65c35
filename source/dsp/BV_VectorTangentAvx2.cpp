// Built with -mavx2 -mfma and run only where the processor has both (see BV_CpuFeatures):
// it includes no C++ headers, so no inline function compiled for AVX2 can stand in for the
// baseline copy elsewhere.

#include "BV_VectorTangent.h"

#include <immintrin.h>
#include <sleef.h>

namespace brevane::dsp
{

void tangentsInPlaceAvx2 (double* values, int count) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm256_storeu_pd (values + i, Sleef_tand4_u10avx2 (_mm256_loadu_pd (values + i)));

    if (i < count)
    {
        // The tail goes through the same variant, padded with its own last value.
        double tail[4];
        for (int k = 0; k < 4; ++k)
            tail[k] = values[i + (i + k < count ? k : count - 1 - i)];

        _mm256_storeu_pd (tail, Sleef_tand4_u10avx2 (_mm256_loadu_pd (tail)));

        for (int k = 0; i + k < count; ++k)
            values[i + k] = tail[k];
    }
}

} // namespace brevane::dsp
