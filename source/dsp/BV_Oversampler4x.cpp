#include "BV_Oversampler4x.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

namespace brevane
{

namespace
{
    using Filter = BV_Oversampler4x::Filter;
    constexpr int maxSections = BV_Oversampler4x::maxSections;

    // A half-band filter's coefficients as juce::dsp::Oversampling lists them: the direct
    // path's sections, then the delayed path's after its plain delay, split where it splits.
    Filter design (float transitionWidth, float stopbandDb)
    {
        auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);

        std::vector<float> all;
        for (int i = 0; i < structure.directPath.size(); ++i)
            all.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
        for (int i = 1; i < structure.delayedPath.size(); ++i)
            all.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

        const auto directSections = (std::ptrdiff_t) (all.size() - all.size() / 2);
        Filter filter;
        filter.direct.assign (all.begin(), all.begin() + directSections);
        filter.delayed.assign (all.begin() + directSections, all.end());
        jassert (filter.direct.size() <= (size_t) maxSections && filter.direct.size() - filter.delayed.size() <= 1);
        return filter;
    }

    // A filter's sections in lanes { left direct, right direct, left delayed, right delayed },
    // with the counts fixed at compile time so the states stay in registers. JUCE's split
    // leaves the direct path one section longer or as long: in that last section the delayed
    // lanes pass their input on and keep their state, as JUCE's loop, which never reaches
    // them, does. (A mono block runs its channel in both sides; the right lanes' output and
    // states are never read then.)
    template <int Direct, int Delayed>
    struct Lanes
    {
        static_assert (Direct == Delayed || Direct == Delayed + 1);

        __m128 coefficient[(size_t) Direct];
        __m128 state[(size_t) Direct];

        Lanes (const Filter& filter, const float (&stored)[maxSections][4]) noexcept
        {
            for (int n = 0; n < Direct; ++n)
            {
                const float a = filter.direct[(size_t) (unsigned) n];
                const float b = n < Delayed ? filter.delayed[(size_t) (unsigned) n] : 0.0f;
                coefficient[n] = _mm_setr_ps (a, a, b, b);
                state[n] = _mm_load_ps (stored[n]);
            }
        }

        // JUCE's allpass step, section by section: out = a * in + state; state = in - a * out.
        __m128 run (__m128 x) noexcept
        {
            const __m128 directLanes = _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0));

           #pragma GCC unroll 8
            for (int n = 0; n < Direct; ++n)
            {
                const __m128 out = _mm_add_ps (_mm_mul_ps (coefficient[n], x), state[n]);
                const __m128 next = _mm_sub_ps (x, _mm_mul_ps (coefficient[n], out));

                if (n < Delayed)
                {
                    state[n] = next;
                    x = out;
                }
                else
                {
                    state[n] = _mm_or_ps (_mm_and_ps (directLanes, next), _mm_andnot_ps (directLanes, state[n]));
                    x = _mm_or_ps (_mm_and_ps (directLanes, out), _mm_andnot_ps (directLanes, x));
                }
            }
            return x;
        }

        // Back into the stored states, snapped to zero as JUCE does after every block.
        void store (float (&stored)[maxSections][4]) const noexcept
        {
            for (int n = 0; n < Direct; ++n)
            {
                _mm_store_ps (stored[n], state[n]);
                for (auto& v : stored[n])
                    juce::dsp::util::snapToZero (v);
            }
        }
    };

    // One 2x stage up: each input sample makes the direct path's output, then the delayed's.
    template <int Direct, int Delayed>
    void upStage (const Filter& filter, float (&stored)[maxSections][4], const float* const* in, int numChannels,
                  int numSamples, float* const* out) noexcept
    {
        Lanes<Direct, Delayed> lanes (filter, stored);
        const float* const inL = in[0];
        const float* const inR = in[numChannels - 1];
        float* const outL = out[0];
        float* const outR = out[numChannels - 1];

        for (int i = 0; i < numSamples; ++i)
        {
            alignas (16) float v[4];
            _mm_store_ps (v, lanes.run (_mm_setr_ps (inL[i], inR[i], inL[i], inR[i])));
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
    void downStage (const Filter& filter, float (&stored)[maxSections][4], float (&delay)[2], const float* const* in,
                    int numChannels, int numSamples, float* const* out) noexcept
    {
        Lanes<Direct, Delayed> lanes (filter, stored);
        const float* const inL = in[0];
        const float* const inR = in[numChannels - 1];
        float* const outL = out[0];
        float* const outR = out[numChannels - 1];
        const __m128 half = _mm_set1_ps (0.5f);
        __m128 previous = _mm_setr_ps (delay[0], delay[1], 0.0f, 0.0f);

        for (int i = 0; i < numSamples; ++i)
        {
            const __m128 y = lanes.run (_mm_setr_ps (inL[2 * i], inR[2 * i], inL[2 * i + 1], inR[2 * i + 1]));
            alignas (16) float v[4];
            _mm_store_ps (v, _mm_mul_ps (_mm_add_ps (previous, y), half));
            outR[i] = v[1];
            outL[i] = v[0];
            previous = _mm_movehl_ps (y, y); // the delayed path's outputs, for the next sample
        }

        alignas (16) float last[4];
        _mm_store_ps (last, previous);
        delay[0] = last[0];
        delay[1] = last[1];
        lanes.store (stored);
    }

    template <int Direct, int Delayed>
    constexpr BV_Oversampler4x::StageFunctions functions() noexcept
    {
        return { &upStage<Direct, Delayed>, &downStage<Direct, Delayed> };
    }

    // The stage functions for a filter's section counts: JUCE's split makes the direct path as
    // long as the delayed one or one longer, and the fixed design needs no more than four.
    BV_Oversampler4x::StageFunctions functionsFor (const Filter& filter) noexcept
    {
        switch ((int) filter.direct.size() * 8 + (int) filter.delayed.size())
        {
            case 1 * 8 + 0: return functions<1, 0>();
            case 1 * 8 + 1: return functions<1, 1>();
            case 2 * 8 + 1: return functions<2, 1>();
            case 2 * 8 + 2: return functions<2, 2>();
            case 3 * 8 + 2: return functions<3, 2>();
            case 3 * 8 + 3: return functions<3, 3>();
            case 4 * 8 + 3: return functions<4, 3>();
            case 4 * 8 + 4: return functions<4, 4>();
            default: jassertfalse; return {};
        }
    }
} // namespace

BV_Oversampler4x::BV_Oversampler4x()
{
    // What juce::dsp::Oversampling (factor 2, polyphase IIR, maximum quality) designs for its
    // two stages.
    for (int n = 0; n < 2; ++n)
    {
        stages[n].up = design (0.10f * (n == 0 ? 0.5f : 1.0f), -90.0f + 10.0f * (float) n);
        stages[n].down = design (0.12f * (n == 0 ? 0.5f : 1.0f), -75.0f + 10.0f * (float) n);
        stages[n].runUp = functionsFor (stages[n].up).up;
        stages[n].runDown = functionsFor (stages[n].down).down;
    }

    latency = juce::dsp::Oversampling<float> (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
                  .getLatencyInSamples();
}

void BV_Oversampler4x::prepare (int maxBlockSize)
{
    twice.setSize (2, 2 * maxBlockSize);
    fourTimes.setSize (2, 4 * maxBlockSize);
    reset();
}

void BV_Oversampler4x::reset() noexcept
{
    for (auto& stage : stages)
    {
        for (auto* states : { &stage.upState, &stage.downState })
            for (auto& section : *states)
                std::fill (std::begin (section), std::end (section), 0.0f);
        stage.delayDown[0] = stage.delayDown[1] = 0.0f;
    }
    twice.clear();
    fourTimes.clear();
}

juce::dsp::AudioBlock<float> BV_Oversampler4x::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const auto numChannels = (int) std::min<size_t> (input.getNumChannels(), 2);
    const auto numSamples = (int) input.getNumSamples();
    jassert (2 * numSamples <= twice.getNumSamples());

    const float* in[2] = { input.getChannelPointer (0), input.getChannelPointer ((size_t) numChannels - 1) };
    stages[0].runUp (stages[0].up, stages[0].upState, in, numChannels, numSamples, twice.getArrayOfWritePointers());
    stages[1].runUp (stages[1].up, stages[1].upState, twice.getArrayOfReadPointers(), numChannels, 2 * numSamples,
                     fourTimes.getArrayOfWritePointers());

    return juce::dsp::AudioBlock<float> (fourTimes).getSubsetChannelBlock (0, (size_t) numChannels).getSubBlock (0, (size_t) (4 * numSamples));
}

void BV_Oversampler4x::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto numChannels = (int) std::min<size_t> (output.getNumChannels(), 2);
    const auto numSamples = (int) output.getNumSamples();
    float* out[2] = { output.getChannelPointer (0), output.getChannelPointer ((size_t) numChannels - 1) };

    stages[1].runDown (stages[1].down, stages[1].downState, stages[1].delayDown, fourTimes.getArrayOfReadPointers(), numChannels,
                       2 * numSamples, twice.getArrayOfWritePointers());
    stages[0].runDown (stages[0].down, stages[0].downState, stages[0].delayDown, twice.getArrayOfReadPointers(), numChannels,
                       numSamples, out);
}

} // namespace brevane
