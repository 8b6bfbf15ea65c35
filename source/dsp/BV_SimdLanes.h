#pragma once

// Two-lane SSE2 helpers for running the left and right channel in lock-step. Every operation
// is the IEEE operation the scalar code performs, so each lane rounds exactly like it.

#if defined(__SSE2__)
 #include <emmintrin.h>

namespace brevane
{
namespace simd
{
    // Lanes 0 and 1 carry left and right; lanes 2 and 3 mirror them so they never hold
    // anything odd (an inf or a NaN there would be harmless but is easy to avoid).
    struct F4
    {
        __m128 v;
    };

    struct D2
    {
        __m128d v;
    };

    inline F4 operator+ (F4 a, F4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    inline F4 operator- (F4 a, F4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    inline F4 operator* (F4 a, F4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    inline F4 operator/ (F4 a, F4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }
    inline D2 operator+ (D2 a, D2 b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    inline D2 operator- (D2 a, D2 b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    inline D2 operator* (D2 a, D2 b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
    inline D2 operator/ (D2 a, D2 b) noexcept { return { _mm_div_pd (a.v, b.v) }; }

    inline F4 splat (float x) noexcept { return { _mm_set1_ps (x) }; }
    inline D2 splat (double x) noexcept { return { _mm_set1_pd (x) }; }
    inline F4 pair (float l, float r) noexcept { return { _mm_setr_ps (l, r, l, r) }; }
    inline D2 pair (double l, double r) noexcept { return { _mm_setr_pd (l, r) }; }

    inline float lane0 (F4 a) noexcept { return _mm_cvtss_f32 (a.v); }
    inline float lane1 (F4 a) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (1, 1, 1, 1))); }
    inline double lane0 (D2 a) noexcept { return _mm_cvtsd_f64 (a.v); }
    inline double lane1 (D2 a) noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (a.v, a.v)); }

    inline D2 widen (F4 a) noexcept { return { _mm_cvtps_pd (a.v) }; }
    inline F4 narrow (D2 a) noexcept
    {
        const __m128 n = _mm_cvtpd_ps (a.v);
        return { _mm_movelh_ps (n, n) };
    }

    // mask ? a : b
    inline F4 select (__m128 mask, F4 a, F4 b) noexcept
    {
        return { _mm_or_ps (_mm_and_ps (mask, a.v), _mm_andnot_ps (mask, b.v)) };
    }

    inline D2 select (__m128d mask, D2 a, D2 b) noexcept
    {
        return { _mm_or_pd (_mm_and_pd (mask, a.v), _mm_andnot_pd (mask, b.v)) };
    }

    // std::max (lo, x) and std::min (hi, x): keep the scalar code's argument order so the
    // result is the same for equal values and NaN.
    inline F4 maxWithFloor (F4 lo, F4 x) noexcept { return select (_mm_cmplt_ps (lo.v, x.v), x, lo); }
    inline D2 minWithCeiling (D2 hi, D2 x) noexcept { return select (_mm_cmplt_pd (x.v, hi.v), x, hi); }

    // std::floor and std::ceil exactly, signed zeros included, without SSE4.1. Values of
    // 2^23 and above (and NaN) are already integral and pass through.
    inline void floorAndCeil (F4 x, F4& lower, F4& upper) noexcept
    {
        const __m128 signBit = _mm_set1_ps (-0.0f);
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 sign = _mm_and_ps (x.v, signBit);
        const __m128 magnitude = _mm_andnot_ps (signBit, x.v);
        const __m128 integral = _mm_cmpnlt_ps (magnitude, _mm_set1_ps (8388608.0f));
        const __m128 t = _mm_cvtepi32_ps (_mm_cvttps_epi32 (x.v));
        const __m128 down = _mm_or_ps (_mm_sub_ps (t, _mm_and_ps (_mm_cmpgt_ps (t, x.v), one)), sign);
        const __m128 up = _mm_or_ps (_mm_add_ps (t, _mm_and_ps (_mm_cmplt_ps (t, x.v), one)), sign);
        lower = select (integral, x, F4 { down });
        upper = select (integral, x, F4 { up });
    }

    inline F4 roundHalfUpLanes (F4 x) noexcept
    {
        F4 lower, upper;
        floorAndCeil (x, lower, upper);
        return select (_mm_cmplt_ps ((x - lower).v, _mm_set1_ps (0.5f)), lower, upper);
    }
} // namespace simd
} // namespace brevane

#endif
