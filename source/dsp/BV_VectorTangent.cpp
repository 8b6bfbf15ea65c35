/*
 * Computes tangents in place with SLEEF's vector routines, choosing AVX2 or SSE2 at run time.
 */
#include "BV_VectorTangent.h"

#include "BV_CpuFeatures.h"

#include <emmintrin.h>
#include <sleef.h>

namespace brevane::dsp
{

void tangentsInPlaceSse2 (double* values, int count) noexcept
{
    int i = 0;
    for (; i + 2 <= count; i += 2)
        _mm_storeu_pd (values + i, Sleef_tand2_u10sse2 (_mm_loadu_pd (values + i)));

    // An odd last value is sent through the same two-lane routine in both lanes, so its result
    // matches a paired one.
    if (i < count)
        values[i] = _mm_cvtsd_f64 (Sleef_tand2_u10sse2 (_mm_set1_pd (values[i])));
}

void tangentsInPlace (double* values, int count) noexcept
{
    if (wideLanesAvailable())
        tangentsInPlaceAvx2 (values, count);
    else
        tangentsInPlaceSse2 (values, count);
}

} // namespace brevane::dsp
