// The filter stages over Highway's lanes, compiled for every target the build knows.

#include "dsp/BV_Oversampler4x.h"

#include <algorithm>
#include <cstddef>

#ifndef BV_OVERSAMPLER_SHARED
#define BV_OVERSAMPLER_SHARED
namespace brevane
{
const BV_Oversampler4x::Design& BV_Oversampler4x::design()
{
    // juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod for the
    // widths 0.05, 0.1 (up) and 0.06, 0.12 (down) and the depths -90, -80 (up), -75, -65 dB
    // (down), as juce::dsp::Oversampling asks for at maximum quality; a test holds it to JUCE.
    static const Design d {
        { { { 0.045728147f, 0.332501113f, 0.663202047f, 0.933855832f }, { 0.168087542f, 0.504485726f, 0.803780854f } },
          { { 0.0542307794f, 0.398796976f, 0.86291784f }, { 0.199699581f, 0.621096849f } } },
        { { { 0.0542175248f, 0.383087337f, 0.748720944f }, { 0.196797967f, 0.573136389f, 0.914293706f } },
          { { 0.0707659498f, 0.51316756f }, { 0.257853091f, 0.817317367f } } },
        4.4326725f
    };
    return d;
}
} // namespace brevane
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/BV_Oversampler4x.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace brevane
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using D4 = hn::FixedTag<float, 4>;
using V4 = hn::Vec<D4>;
using Filter = BV_Oversampler4x::Filter;
using FilterState = BV_Oversampler4x::FilterState;
constexpr int maxSections = BV_Oversampler4x::maxSections;

// A filter's sections in lanes { left direct, right direct, left delayed, right delayed }, the
// counts fixed at compile time so the states stay in registers. JUCE's split leaves the direct
// path one section longer or as long: in that last section the delayed lanes pass their input
// on and keep their state, as JUCE's loop, which never reaches them, does. (A mono block runs
// its channel in both sides; the right lanes' output and states are never read then.)
template <int Direct, int Delayed>
struct Lanes
{
    static_assert (Direct == Delayed || Direct == Delayed + 1);

    V4 coefficient[Direct];
    V4 state[Direct];

    HWY_ATTR Lanes (const Filter& filter, const FilterState& stored) noexcept
    {
        for (int n = 0; n < Direct; ++n)
        {
            const float a = filter.direct[(size_t) n];
            const float b = n < Delayed ? filter.delayed[(size_t) n] : 0.0f;
            const float c[4] = { a, a, b, b };
            coefficient[n] = hn::LoadU (D4(), c);
            state[n] = hn::Load (D4(), stored.sections[n]);
        }
    }

    // JUCE's allpass step, section by section: out = a * in + state; state = in - a * out.
    HWY_ATTR V4 run (V4 x) noexcept
    {
        const auto directLanes = hn::FirstN (D4(), 2);

        for (int n = 0; n < Direct; ++n)
        {
            const auto out = hn::Add (hn::Mul (coefficient[n], x), state[n]);
            const auto next = hn::Sub (x, hn::Mul (coefficient[n], out));

            if (n < Delayed)
            {
                state[n] = next;
                x = out;
            }
            else
            {
                state[n] = hn::IfThenElse (directLanes, next, state[n]);
                x = hn::IfThenElse (directLanes, out, x);
            }
        }
        return x;
    }

    // Back into the stored states, snapped to zero as JUCE does after every block.
    HWY_ATTR void store (FilterState& stored) const noexcept
    {
        for (int n = 0; n < Direct; ++n)
        {
            hn::Store (state[n], D4(), stored.sections[n]);
            for (auto& v : stored.sections[n])
                if (! (v < -1.0e-8f || v > 1.0e-8f))
                    v = 0.0f;
        }
    }
};

// Both 2x stages of a direction run sample by sample, one after the other, and the lanes are
// built and taken apart in registers: a load from separate smaller stores would wait for them
// to retire, sample after sample. Each stage still sees its samples in order, so every value
// is the one the stages compute a block at a time.

// Up: each sample makes the direct path's output, then the delayed's; each of those the next
// stage's two.
HWY_ATTR void UpFourTimes (const BV_Oversampler4x::Design& design, FilterState (&stored)[2], const float* inL,
                           const float* inR, int numSamples, float* outL, float* outR)
{
    Lanes<4, 3> first (design.up[0], stored[0]);
    Lanes<3, 2> second (design.up[1], stored[1]);
    const D4 d;

    for (int i = 0; i < numSamples; ++i)
    {
        // { left, right, left, right } in; { left direct, right direct, left delayed, right delayed } out.
        const auto y = first.run (hn::InterleaveLower (d, hn::Set (d, inL[i]), hn::Set (d, inR[i])));
        alignas (16) float a[4], b[4];
        hn::Store (second.run (hn::ConcatLowerLower (d, y, y)), d, a);
        hn::Store (second.run (hn::ConcatUpperUpper (d, y, y)), d, b);
        float* r = outR + 4 * i;
        float* l = outL + 4 * i;
        r[0] = a[1], r[1] = a[3], r[2] = b[1], r[3] = b[3];
        l[0] = a[0], l[1] = a[2], l[2] = b[0], l[3] = b[2];
    }

    first.store (stored[0]);
    second.store (stored[1]);
}

// Down: the direct path takes the even samples, the delayed path the odd ones, and each output
// is the mean of the direct path's and the delayed path's previous one.
HWY_ATTR void DownFourTimes (const BV_Oversampler4x::Design& design, FilterState (&stored)[2], const float* inL,
                             const float* inR, int numSamples, float* outL, float* outR)
{
    Lanes<3, 3> first (design.down[0], stored[0]);
    Lanes<2, 2> second (design.down[1], stored[1]);
    const D4 d;
    const hn::FixedTag<float, 2> d2;
    const auto half = hn::Set (d, 0.5f);
    // The delayed paths' outputs of the previous sample, in the direct lanes.
    auto previousFirst = hn::InterleaveLower (d, hn::Set (d, stored[0].delayed[0]), hn::Set (d, stored[0].delayed[1]));
    auto previousSecond = hn::InterleaveLower (d, hn::Set (d, stored[1].delayed[0]), hn::Set (d, stored[1].delayed[1]));

    const auto step = [&] (auto& lanes, auto& previous, hn::Vec<D4> x) HWY_ATTR {
        const auto y = lanes.run (x);
        const auto out = hn::Mul (hn::Add (previous, y), half);
        previous = hn::ConcatUpperUpper (d, y, y);
        return out;
    };
    // { left even, right even, left odd, right odd } from a pair of samples of each side.
    const auto pairs = [&] (const float* l, const float* r) HWY_ATTR {
        return hn::InterleaveLower (d, hn::ZeroExtendVector (d, hn::LoadU (d2, l)), hn::ZeroExtendVector (d, hn::LoadU (d2, r)));
    };

    for (int i = 0; i < numSamples; ++i)
    {
        const auto even = step (second, previousSecond, pairs (inL + 4 * i, inR + 4 * i));
        const auto odd = step (second, previousSecond, pairs (inL + 4 * i + 2, inR + 4 * i + 2));
        alignas (16) float v[4];
        hn::Store (step (first, previousFirst, hn::ConcatLowerLower (d, odd, even)), d, v);
        outR[i] = v[1];
        outL[i] = v[0];
    }

    const auto keep = [&] (hn::Vec<D4> previous, FilterState& state) HWY_ATTR {
        alignas (16) float last[4];
        hn::Store (previous, d, last);
        state.delayed[0] = last[0];
        state.delayed[1] = last[1];
    };
    keep (previousFirst, stored[0]);
    keep (previousSecond, stored[1]);
    first.store (stored[0]);
    second.store (stored[1]);
}

} // namespace HWY_NAMESPACE
} // namespace brevane
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace brevane
{
HWY_EXPORT (UpFourTimes);
HWY_EXPORT (DownFourTimes);

void BV_Oversampler4x::prepare (int maxBlockSize)
{
    for (auto& channel : fourTimes)
        channel.assign ((size_t) (factor * std::max (1, maxBlockSize)), 0.0f);
    fourTimesChannels[0] = fourTimes[0].data();
    fourTimesChannels[1] = fourTimes[1].data();
    reset();
}

void BV_Oversampler4x::reset() noexcept
{
    for (auto* states : { &upState, &downState })
        for (auto& state : *states)
            state = {};
}

float* const* BV_Oversampler4x::processSamplesUp (const float* const* input, int numChannels, int numSamples) noexcept
{
    const auto right = numChannels > 1 ? 1 : 0;
    HWY_DYNAMIC_DISPATCH (UpFourTimes) (design(), upState, input[0], input[right], numSamples, fourTimes[0].data(),
                                        fourTimes[(size_t) right].data());
    return fourTimesChannels;
}

void BV_Oversampler4x::processSamplesDown (float* const* output, int numChannels, int numSamples) noexcept
{
    const auto right = numChannels > 1 ? 1 : 0;
    HWY_DYNAMIC_DISPATCH (DownFourTimes) (design(), downState, fourTimes[0].data(), fourTimes[(size_t) right].data(),
                                          numSamples, output[0], output[right]);
}
} // namespace brevane
#endif
