#include "BV_VectorTangent.h"

#include <emmintrin.h>
#include <sleef.h>

namespace brevane::dsp
{

void tangentsInPlaceSse2 (double* values, int count) noexcept
{
    int i = 0;
    for (; i + 2 <= count; i += 2)
        _mm_storeu_pd (values + i, Sleef_tand2_u10sse2 (_mm_loadu_pd (values + i)));

    if (i < count)
        values[i] = _mm_cvtsd_f64 (Sleef_tand2_u10sse2 (_mm_set1_pd (values[i])));
}

bool hasAvx2Tangents() noexcept
{
    // SLEEF's AVX2 variant also uses FMA; the compiler's check includes the OS saving the
    // AVX registers.
    static const bool available = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return available;
}

void tangentsInPlace (double* values, int count) noexcept
{
    // Chosen once: every call on a machine takes the same path, so a value always gets the
    // same result.
    static const auto path = hasAvx2Tangents() ? &tangentsInPlaceAvx2 : &tangentsInPlaceSse2;
    path (values, count);
}

} // namespace brevane::dsp
