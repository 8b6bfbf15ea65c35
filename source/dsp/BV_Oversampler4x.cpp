// The filter stages over Highway's lanes, compiled for every target the build knows.

#include "dsp/BV_Oversampler4x.h"

#include <algorithm>
#include <cassert>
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

// The lanes are built and taken apart in registers: a load from separate smaller stores would
// wait for them to retire, sample after sample.

// One 2x stage up: each input sample makes the direct path's output, then the delayed's.
template <int Direct, int Delayed>
HWY_ATTR void upStage (const Filter& filter, FilterState& stored, const float* inL, const float* inR, int numSamples,
                       float* outL, float* outR) noexcept
{
    Lanes<Direct, Delayed> lanes (filter, stored);
    const D4 d;

    for (int i = 0; i < numSamples; ++i)
    {
        // { left, right, left, right } in, { left direct, right direct, left delayed, right delayed } out.
        const auto y = lanes.run (hn::InterleaveLower (d, hn::Set (d, inL[i]), hn::Set (d, inR[i])));
        alignas (16) float v[4];
        hn::Store (y, d, v);
        outR[2 * i] = v[1];
        outR[2 * i + 1] = v[3];
        outL[2 * i] = v[0];
        outL[2 * i + 1] = v[2];
    }

    lanes.store (stored);
}

// One 2x stage down: the direct path takes the even samples, the delayed path the odd ones,
// and each output is the mean of the direct path's and the delayed path's previous one.
template <int Direct, int Delayed>
HWY_ATTR void downStage (const Filter& filter, FilterState& stored, const float* inL, const float* inR, int numSamples,
                         float* outL, float* outR) noexcept
{
    Lanes<Direct, Delayed> lanes (filter, stored);
    const D4 d;
    const hn::FixedTag<float, 2> d2;
    const auto half = hn::Set (d, 0.5f);
    // The delayed path's outputs of the previous sample, in the direct lanes.
    auto previous = hn::InterleaveLower (d, hn::Set (d, stored.delayed[0]), hn::Set (d, stored.delayed[1]));

    for (int i = 0; i < numSamples; ++i)
    {
        // { left even, right even, left odd, right odd }
        const auto x = hn::InterleaveLower (d, hn::ZeroExtendVector (d, hn::LoadU (d2, inL + 2 * i)),
                                            hn::ZeroExtendVector (d, hn::LoadU (d2, inR + 2 * i)));
        const auto y = lanes.run (x);
        alignas (16) float v[4];
        hn::Store (hn::Mul (hn::Add (previous, y), half), d, v);
        outR[i] = v[1];
        outL[i] = v[0];
        previous = hn::ConcatUpperUpper (d, y, y);
    }

    alignas (16) float last[4];
    hn::Store (previous, d, last);
    stored.delayed[0] = last[0];
    stored.delayed[1] = last[1];
    lanes.store (stored);
}

// The stage functions for a filter's section counts: JUCE's split makes the direct path as long
// as the delayed one or one longer, and the fixed design needs no more than four.
template <bool Up>
HWY_ATTR void runStage (const Filter& filter, FilterState& stored, const float* inL, const float* inR, int numSamples,
                        float* outL, float* outR) noexcept
{
    switch ((int) filter.direct.size() * 8 + (int) filter.delayed.size())
    {
#define BV_STAGE(D, L) \
        case D * 8 + L: \
            if constexpr (Up) upStage<D, L> (filter, stored, inL, inR, numSamples, outL, outR); \
            else downStage<D, L> (filter, stored, inL, inR, numSamples, outL, outR); \
            return;
        BV_STAGE (2, 2) BV_STAGE (3, 2) BV_STAGE (3, 3) BV_STAGE (4, 3)
#undef BV_STAGE
        default: assert (false); return;
    }
}

HWY_ATTR void StageUp (const Filter& filter, FilterState& stored, const float* inL, const float* inR, int numSamples,
                       float* outL, float* outR)
{
    runStage<true> (filter, stored, inL, inR, numSamples, outL, outR);
}

HWY_ATTR void StageDown (const Filter& filter, FilterState& stored, const float* inL, const float* inR, int numSamples,
                         float* outL, float* outR)
{
    runStage<false> (filter, stored, inL, inR, numSamples, outL, outR);
}

} // namespace HWY_NAMESPACE
} // namespace brevane
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace brevane
{
HWY_EXPORT (StageUp);
HWY_EXPORT (StageDown);

void BV_Oversampler4x::prepare (int maxBlockSize)
{
    for (auto& channel : twice)
        channel.assign ((size_t) (2 * std::max (1, maxBlockSize)), 0.0f);
    for (auto& channel : fourTimes)
        channel.assign ((size_t) (4 * std::max (1, maxBlockSize)), 0.0f);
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
    const auto& d = design();
    const float* inL = input[0];
    const float* inR = input[numChannels > 1 ? 1 : 0];
    float* twiceR = twice[numChannels > 1 ? 1 : 0].data();
    float* fourR = fourTimes[numChannels > 1 ? 1 : 0].data();

    HWY_DYNAMIC_DISPATCH (StageUp) (d.up[0], upState[0], inL, inR, numSamples, twice[0].data(), twiceR);
    HWY_DYNAMIC_DISPATCH (StageUp) (d.up[1], upState[1], twice[0].data(), twiceR, 2 * numSamples, fourTimes[0].data(), fourR);
    return fourTimesChannels;
}

void BV_Oversampler4x::processSamplesDown (float* const* output, int numChannels, int numSamples) noexcept
{
    const auto& d = design();
    float* outL = output[0];
    float* outR = output[numChannels > 1 ? 1 : 0];
    float* twiceR = twice[numChannels > 1 ? 1 : 0].data();
    const float* fourR = fourTimes[numChannels > 1 ? 1 : 0].data();

    HWY_DYNAMIC_DISPATCH (StageDown) (d.down[1], downState[1], fourTimes[0].data(), fourR, 2 * numSamples, twice[0].data(), twiceR);
    HWY_DYNAMIC_DISPATCH (StageDown) (d.down[0], downState[0], twice[0].data(), twiceR, numSamples, outL, outR);
}
} // namespace brevane
#endif
