// Compiled for every target the build knows; the best one the processor has runs.

#include "dsp/BV_BlockOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#undef HWY_TARGET_INCLUDE
// foreach_target includes this file again once per enabled target, compiling the HWY_NAMESPACE
// block below for each instruction set, so this must name the file's own include path.
#define HWY_TARGET_INCLUDE "dsp/BV_BlockOps.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

// Every function up to HWY_AFTER_NAMESPACE is built with the current target's instruction
// attributes.
HWY_BEFORE_NAMESPACE();
namespace brevane::dsp
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// Runs body (d, i) at steps of a whole vector, then the rest one lane at a time.
template <typename Body>
HWY_ATTR inline void forEachLane (int n, Body&& body) noexcept
{
    const hn::ScalableTag<float> df;
    const auto lanes = (int) hn::Lanes (df);
    int i = 0;
    // Whole vectors first, then single lanes: with 8 lanes and n = 19 the body runs at 0 and 8,
    // then at 16, 17 and 18; n of zero or less runs nothing.
    for (; i + lanes <= n; i += lanes)
        body (df, i);
    // A one-lane descriptor lets the same body serve the tail, so no load or store reaches past n.
    const hn::CappedTag<float, 1> d1;
    for (; i < n; ++i)
        body (d1, i);
}

HWY_ATTR void MixInto (const float* dry, float* wet, const float* mix, int n)
{
    forEachLane (n, [&] (auto d, int i) HWY_ATTR {
        const auto m = hn::LoadU (d, mix + i);
        // wet is loaded before the store in each step, so it is read and overwritten in place.
        const auto mixed = hn::Add (hn::Mul (hn::LoadU (d, dry + i), hn::Sub (hn::Set (d, 1.0f), m)), hn::Mul (hn::LoadU (d, wet + i), m));
        hn::StoreU (mixed, d, wet + i);
    });
}

HWY_ATTR void MixAndSwitch (const float* dry, const float* bypass, float* out, const float* mix, const float* power, int n)
{
    forEachLane (n, [&] (auto d, int i) HWY_ATTR {
        const auto one = hn::Set (d, 1.0f);
        const auto m = hn::LoadU (d, mix + i), p = hn::LoadU (d, power + i);
        const auto mixed = hn::Add (hn::Mul (hn::LoadU (d, dry + i), hn::Sub (one, m)), hn::Mul (hn::LoadU (d, out + i), m));
        // The mixed value is crossfaded against bypass by power in the same lane; out is both the
        // wet input and the destination.
        hn::StoreU (hn::Add (hn::Mul (mixed, p), hn::Mul (hn::LoadU (d, bypass + i), hn::Sub (one, p))), d, out + i);
    });
}

HWY_ATTR void SwitchPower (const float* bypass, float* out, const float* power, int n)
{
    forEachLane (n, [&] (auto d, int i) HWY_ATTR {
        const auto p = hn::LoadU (d, power + i);
        hn::StoreU (hn::Add (hn::Mul (hn::LoadU (d, out + i), p), hn::Mul (hn::LoadU (d, bypass + i), hn::Sub (hn::Set (d, 1.0f), p))),
                    d, out + i);
    });
}

HWY_ATTR bool AllFinite (const float* x, int n)
{
    const hn::ScalableTag<float> df;
    const hn::RebindToUnsigned<decltype (df)> du;
    auto bits = hn::Zero (du);
    const auto lanes = (int) hn::Lanes (df);
    int i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const auto v = hn::LoadU (df, x + i);
        // v - v is +0, all bits clear, for finite v and NaN otherwise, so any non-finite lane
        // leaves set bits in the running OR.
        bits = hn::Or (bits, hn::BitCast (du, hn::Sub (v, v)));
    }
    bool finite = hn::AllTrue (du, hn::Eq (bits, hn::Zero (du)));
    for (; i < n; ++i)
        finite = finite && std::isfinite (x[i]);
    return finite;
}

HWY_ATTR void ZeroNonFinite (float* x, int n)
{
    // A plain scalar loop on every target: NaN and both infinities become 0.
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (x[i]))
            x[i] = 0.0f;
}

HWY_ATTR LevelSums LevelSumsOf (const float* x, int n)
{
    // Squares summed in double lanes, so no addition waits on the one before; max (|x|, peak)
    // keeps the peak where x is NaN.
    const hn::ScalableTag<double> dd;
    // A float tag with the double tag's lane count, so each loaded float widens into exactly one
    // double lane.
    const hn::Rebind<float, decltype (dd)> df;
    auto sum = hn::Zero (dd);
    auto peak = hn::Zero (df);
    const auto lanes = (int) hn::Lanes (dd);
    int i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const auto v = hn::LoadU (df, x + i);
        const auto wide = hn::PromoteTo (dd, v);
        sum = hn::Add (sum, hn::Mul (wide, wide));
        const auto magnitude = hn::Abs (v);
        peak = hn::IfThenElse (hn::Gt (magnitude, peak), magnitude, peak);
    }

    // Store needs aligned memory; the arrays are sized for the largest lane count this target
    // allows, and only the first lanes entries are read back.
    alignas (64) double sums[hn::MaxLanes (dd)];
    alignas (64) float peaks[hn::MaxLanes (dd)];
    hn::Store (sum, dd, sums);
    hn::Store (peak, df, peaks);
    LevelSums result { 0.0, 0.0f };
    // The lane partial sums are folded first, then the tail samples are added one by one.
    for (int k = 0; k < lanes; ++k)
    {
        result.sumOfSquares += sums[k];
        result.peak = std::max (result.peak, peaks[k]);
    }
    for (; i < n; ++i)
    {
        result.sumOfSquares += (double) x[i] * (double) x[i];
        const float magnitude = std::abs (x[i]);
        result.peak = magnitude > result.peak ? magnitude : result.peak;
    }
    return result;
}

} // namespace HWY_NAMESPACE
} // namespace brevane::dsp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace brevane::dsp
{
// Each export builds a table of this function's per-target versions; HWY_DYNAMIC_DISPATCH calls
// through it, picking the best target the processor supports.
HWY_EXPORT (MixInto);
HWY_EXPORT (MixAndSwitch);
HWY_EXPORT (SwitchPower);
HWY_EXPORT (AllFinite);
HWY_EXPORT (ZeroNonFinite);
HWY_EXPORT (LevelSumsOf);

// The public wrappers only forward to the chosen target, so the same lane and tail rules apply to
// numSamples.
void mixInto (const float* dry, float* wet, const float* mix, int numSamples) noexcept
{
    HWY_DYNAMIC_DISPATCH (MixInto) (dry, wet, mix, numSamples);
}

void mixAndSwitch (const float* dry, const float* bypass, float* out, const float* mix, const float* power, int numSamples) noexcept
{
    HWY_DYNAMIC_DISPATCH (MixAndSwitch) (dry, bypass, out, mix, power, numSamples);
}

void switchPower (const float* bypass, float* out, const float* power, int numSamples) noexcept
{
    HWY_DYNAMIC_DISPATCH (SwitchPower) (bypass, out, power, numSamples);
}

bool allFinite (const float* x, int numSamples) noexcept
{
    return HWY_DYNAMIC_DISPATCH (AllFinite) (x, numSamples);
}

void zeroNonFinite (float* x, int numSamples) noexcept
{
    HWY_DYNAMIC_DISPATCH (ZeroNonFinite) (x, numSamples);
}

LevelSums levelSums (const float* x, int numSamples) noexcept
{
    return HWY_DYNAMIC_DISPATCH (LevelSumsOf) (x, numSamples);
}
} // namespace brevane::dsp
#endif
