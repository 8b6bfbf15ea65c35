// Block processing for BV_BBDChannel. Every value but one is computed by the same operations,
// in the same order and precision, as in processSample(). The exception is the anti-alias
// corner's tangent: a vector tangent, within 2 ulp of std::tan, computes a chunk's worth at
// once for a fraction of the scalar cost (its tiny differences stay below 1e-9 at the
// output). Otherwise only the schedule differs:
// - a block runs in chunks. The modulation path (oscillator, smoothers, clock and corner,
//   dither draws) never depends on the audio, so it runs first for the whole chunk, then the
//   tangents of the anti-alias corner, then the audio path, which makes no calls;
// - within a pass the stages run skewed (runPipelined), so their recursions overlap;
// - the four anti-alias sections share one corner: one tangent serves all four, and a 0 dB
//   low-pass needs no power of ten;
// - stereo runs both channels in SSE2 lanes, which round exactly like scalar instructions;
//   where the processor has AVX2, the whole audio path is one skewed pass (audioPathWide) in
//   which stages that step in the same turn share wide registers, and the modulation path's
//   table reads, arithmetic and dither run four frames or draws at a time (modulationWide,
//   ditherWide).

#include "BV_BBDChannel.h"

#include "BV_CpuFeatures.h"
#include "BV_DspHelpers.h"
#include "BV_SimdLanes.h"
#include "BV_VectorTangent.h"

#include <algorithm>
#include <limits>
#include <utility>

#if defined(__SSE2__)
 #include <immintrin.h>
#endif

namespace brevane
{

namespace
{
    constexpr int numAA = BV_BBDChannel::numAntiAliasSections;
    constexpr int chunkSize = 128;

    // The recursive part of one BV_SVFilter step with its coefficients given.
    struct SvfState
    {
        double s1, s2, bp, lp;

        void load (const BV_SVFilter& f) noexcept { s1 = f.s1; s2 = f.s2; bp = f.bp; lp = f.lp; }
        void store (BV_SVFilter& f) const noexcept { f.s1 = s1; f.s2 = s2; f.bp = bp; f.lp = lp; }

        float tick (float input, double a1, double a2, double a3, double m0, double m1, double m2) noexcept
        {
            const double x = input;
            const double d = x - s2;
            const double bpNew = a1 * s1 + a2 * d;
            const double lpNew = s2 + a2 * s1 + a3 * d;
            s1 = BV_SVFilter::flushTiny (2.0 * bpNew - s1);
            s2 = BV_SVFilter::flushTiny (2.0 * lpNew - s2);
            bp = BV_SVFilter::flushTiny (bpNew);
            lp = BV_SVFilter::flushTiny (lpNew);
            return (float) (m0 * x + m1 * bp + m2 * lp);
        }
    };

    // What BV_SVFilter::design makes of a low-pass request: the limited frequency in float.
    inline double designedFrequency (double requestHz, double limit) noexcept
    {
        return (double) (float) (requestHz < 1.0 ? 1.0 : std::min (limit, requestHz));
    }

    inline double designLimit (const BV_SVFilter& section) noexcept
    {
        return section.sampleRate < 44100.0 ? section.frequencyLimit : 19000.0;
    }

    inline int wrapInto (int i, int size) noexcept
    {
        while (i >= size) i -= size;
        while (i < 0) i += size;
        return i;
    }

    // juce::Random's generator and nextFloat() (JUCE 7), run on a copy of the seed so the block
    // loop makes no calls; the seed goes back into the channel's juce::Random afterwards. Should
    // JUCE change its generator, the bit-equality tests against processSample() fail.
    struct DitherSource
    {
        juce::Random& random;
        juce::int64 seed;

        explicit DitherSource (juce::Random& r) noexcept : random (r), seed (r.getSeed()) {}

        static constexpr juce::uint64 multiplier = 0x5deece66dULL, increment = 11, mask = 0xffffffffffffULL;

        // juce::Random's step.
        juce::int64 nextSeed() noexcept
        {
            return seed = (juce::int64) ((((juce::uint64) seed) * multiplier + increment) & mask);
        }

        float next() noexcept
        {
            nextSeed();
            const auto bits = (juce::uint32) (int) (seed >> 16);
            // juce divides by (float) UINT32_MAX + 1, which is 2^32: a power of two, so the
            // multiply by 2^-32 gives the identical float without a division.
            static_assert ((float) std::numeric_limits<juce::uint32>::max() + 1.0f == 4294967296.0f);
            const float result = (float) bits * 2.3283064365386963e-10f;
            return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
        }

        // The next four states, which the next four draws use.
        void advance (juce::int64 (&states)[4]) noexcept
        {
            for (auto& state : states)
                state = nextSeed();
        }

        void store() const noexcept { random.setSeed (seed); }
    };

    // The engine's oscillator step ("Tri", see BV_QuadratureOsc::advanceTriangle) on a local
    // copy of the phase.
    struct TriangleStepper
    {
        BV_QuadratureOsc& osc;
        const double* table;
        double phase;
        double increment;
        double output;

        explicit TriangleStepper (BV_QuadratureOsc& o) noexcept
            : osc (o),
              table (BV_QuadratureOsc::table (BV_QuadratureOsc::triangle)),
              phase (o.phase),
              increment (o.phaseIncrement),
              output (o.output)
        {
        }

        float step() noexcept
        {
            output = BV_QuadratureOsc::interpolate (table, advance());
            return (float) output;
        }

        // Steps the phase and returns the one the step reads; the caller who reads the table
        // there sets `output` before store().
        double advance() noexcept
        {
            const double read = phase;
            phase += increment;
            if (phase >= (double) BV_QuadratureOsc::tableSize)
            {
                phase -= (double) BV_QuadratureOsc::tableSize;
                osc.drawRandomValues();
            }
            return read;
        }

        void store() const noexcept
        {
            osc.phase = phase;
            osc.output = output;
        }
    };

    struct DelayLine
    {
        float* samples;
        int size;
        int writeIndex;

        float read (float delay) const noexcept
        {
            float p = (float) writeIndex - delay;
            if (p < 0.0f)
                p += (float) size;

            const int i = (int) p;
            const float f = p - (float) i;
            return (1.0f - f) * samples[wrapInto (i - 1, size)] + f * samples[wrapInto (i, size)];
        }

        void write (float w) noexcept
        {
            samples[writeIndex] = w;
            if (++writeIndex >= size)
                writeIndex = 0;
        }
    };

    // Runs a chain of per-frame stages over `count` frames, skewed: in step i, stage k works on
    // frame i - k. Each stage still sees its frames in order and reads what the stage before
    // it wrote for that frame one step earlier, so every value is the one the straight loop
    // computes; but the stages of one step are independent, so the processor overlaps their
    // recursions instead of waiting for each frame to pass the whole chain.
    template <typename... Stage>
    inline void runPipelined (int count, Stage&&... stage) noexcept
    {
        constexpr int depth = (int) sizeof... (Stage);

        const auto partialStep = [&] (int i) {
            int k = 0;
            ((i - k >= 0 && i - k < count ? stage (i - k) : (void) 0, ++k), ...);
        };

        int i = 0;
        for (; i < depth - 1; ++i)
            partialStep (i);

        for (; i < count; ++i)
        {
            int k = 0;
            ((stage (i - k), ++k), ...);
        }

        for (; i < count + depth - 1; ++i)
            partialStep (i);
    }
} // namespace

void BV_BBDChannel::processBlock (float* data, int numSamples, float inputGain, float outputGain) noexcept
{
    if (numSamples <= 0 || bufferSize == 0)
        return;

    TriangleStepper osc (oscillator);
    DitherSource dither (ditherRandom);
    BV_Smoother depth = depthSmoother, scale = depthScaleSmoother, blend = blendSmoother, delay = delaySmoother;
    BV_OnePole inHP = inputHighPass, preHP = preHighPass, preLPA = preLowPassA, preLPB = preLowPassB;
    BV_OnePole writeHP = writeHighPass, postHP = postHighPass, postLPA = postLowPassA, postLPB = postLowPassB;
    DelayLine delayLine { line.data(), (int) bufferSize, (int) writeIndex };

    SvfState pre, de, aa[numAA];
    pre.load (preEmphasis);
    de.load (deEmphasis);
    const BV_SVFilter preC = preEmphasis, deC = deEmphasis;

    double k[numAA], m0[numAA], m1[numAA], m2[numAA], a1[numAA], a2[numAA], a3[numAA];
    for (int s = 0; s < numAA; ++s)
    {
        const auto& section = antiAlias[(size_t) s];
        aa[s].load (section);
        k[s] = 1.0 / section.q;
        m0[s] = section.m0;
        m1[s] = section.m1;
        m2[s] = section.m2;
    }

    const double aaRate = antiAlias[0].sampleRate;
    const double aaLimit = designLimit (antiAlias[0]);
    double designed = antiAlias[0].frequency;
    float clock = clockHz, corner = antiAliasCornerHz;

    const double rate = sampleRate, limit = frequencyLimit;
    const float stagesF = (float) stages, F = clockFactor(), cutoff = cutoffHz;
    const CornerRule rule = cornerRule();
    const float levelsF = (float) levels, mix = quantiserMix, kd = distortion;

    // Per-frame values of the chunk, handed from one pass or stage to the next.
    double tangent[chunkSize];
    float delayMs[chunkSize], delays[chunkSize], dithers[chunkSize], shares[chunkSize];
    float stage0[chunkSize], drys[chunkSize], stage1[chunkSize], stage2[chunkSize], stage3[chunkSize];
    float stage4[chunkSize], stage5[chunkSize], writes[chunkSize], stage6[chunkSize], stage7[chunkSize];

    const auto antiAliasStep = [&] (int s, int n, float input) {
        const double g = tangent[n];
        a1[s] = 1.0 / (1.0 + g * (g + k[s]));
        a2[s] = g * a1[s];
        a3[s] = g * a2[s];
        return aa[s].tick (input, a1[s], a2[s], a3[s], m0[s], m1[s], m2[s]);
    };

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int count = std::min (chunkSize, numSamples - start);

        // Modulation path: oscillator, smoothers, clock and corner, dither.
        runPipelined (count,
            [&] (int n) {
                const float lfo = osc.step();
                const float swing = depth.step();
                const float swingScale = scale.step();
                const float ms = stagesF / ((100.0f + ((swing * lfo) * 0.5f) * swingScale) * F);
                delayMs[n] = std::max (0.1f, ms);
            },
            [&] (int n) {
                const float d = delayMs[n];
                clock = stagesF / (F * d) * 1000.0f;
                delay.target = (float) ((double) d * rate * 0.001);
                delays[n] = delay.step();
                corner = cornerFor (rule, clock, cutoff);
                const double fc = corner < 1.0f ? 1.0 : std::min (limit, (double) corner);
                designed = designedFrequency (fc, aaLimit);
                tangent[n] = dsp::pi * designed / aaRate;
            },
            [&] (int n) {
                shares[n] = blend.step();
                const float ditherA = dither.next();
                const float ditherB = dither.next();
                dithers[n] = 2.0f * (ditherA + ditherB) / levelsF;
            });

        dsp::tangentsInPlace (tangent, count);

        // Audio path, one stage per filter section (see runPipelined).
        float* const io = data + start;
        runPipelined (count,
            [&] (int n) { stage0[n] = inHP.processHighPass (io[n] * inputGain); },
            [&] (int n) { drys[n] = pre.tick (stage0[n], preC.a1, preC.a2, preC.a3, preC.m0, preC.m1, preC.m2); },
            [&] (int n) { stage1[n] = preLPB.processLowPass (preLPA.processLowPass (preHP.processHighPass (drys[n]))); },
            [&] (int n) { stage2[n] = antiAliasStep (0, n, stage1[n]); },
            [&] (int n) { stage3[n] = antiAliasStep (1, n, stage2[n]); },
            [&] (int n) { stage4[n] = antiAliasStep (2, n, stage3[n]); },
            [&] (int n) { stage5[n] = antiAliasStep (3, n, stage4[n]); },
            [&] (int n) { writes[n] = writeHP.processHighPass (stage5[n]); },
            [&] (int n) {
                // Each frame reads the line before writing its own value, as the reference does.
                const float r = delayLine.read (delays[n]);
                const float v = quantise (r, dithers[n], levels, mix);
                delayLine.write (writes[n]);
                stage6[n] = v - (kd / 8.0f) * (v * v) - (kd / 16.0f) * (v * v * v);
            },
            [&] (int n) { stage7[n] = postLPB.processLowPass (postLPA.processLowPass (postHP.processHighPass (stage6[n]))); },
            [&] (int n) {
                const float W = shares[n];
                const float z = de.tick (stage7[n] * W + drys[n] * (1.0f - W), deC.a1, deC.a2, deC.a3, deC.m0, deC.m1, deC.m2);
                io[n] = z * 2.0f * outputGain;
            });
    }

    osc.store();
    dither.store();

    depthSmoother = depth;
    depthScaleSmoother = scale;
    blendSmoother = blend;
    delaySmoother = delay;

    inputHighPass = inHP;
    preHighPass = preHP;
    preLowPassA = preLPA;
    preLowPassB = preLPB;
    writeHighPass = writeHP;
    postHighPass = postHP;
    postLowPassA = postLPA;
    postLowPassB = postLPB;

    pre.store (preEmphasis);
    de.store (deEmphasis);

    for (int s = 0; s < numAA; ++s)
    {
        auto& section = antiAlias[(size_t) s];
        aa[s].store (section);
        section.frequency = designed;
        section.a1 = a1[s];
        section.a2 = a2[s];
        section.a3 = a3[s];
    }

    clockHz = clock;
    antiAliasCornerHz = corner;
    writeIndex = (juce::uint32) delayLine.writeIndex;
}

#if defined(__SSE2__)
namespace
{
    using namespace simd;

    // x's two lanes, then y's.
    inline F4 stackLanes (F4 x, F4 y) noexcept { return { _mm_movelh_ps (x.v, y.v) }; }

    struct OnePoleLanes
    {
        F4 state, g, inverse;

        void load (const BV_OnePole& l, const BV_OnePole& r) noexcept
        {
            state = pair (l.state, r.state);
            g = pair (l.g, r.g);
            inverse = pair (l.inverse, r.inverse);
        }

        void store (BV_OnePole& l, BV_OnePole& r) const noexcept
        {
            l.state = lane0 (state);
            r.state = lane1 (state);
        }

        F4 lowPass (F4 x) noexcept
        {
            const F4 lp = (state + g * x) * inverse;
            state = splat (2.0f) * lp - state;
            return lp;
        }

        F4 highPass (F4 x) noexcept { return x - lowPass (x); }

        // Two filters' lanes in one register: x's left and right, then y's.
        static OnePoleLanes stack (const OnePoleLanes& x, const OnePoleLanes& y) noexcept
        {
            return { stackLanes (x.state, y.state), stackLanes (x.g, y.g), stackLanes (x.inverse, y.inverse) };
        }

        void unstack (OnePoleLanes& x, OnePoleLanes& y) const noexcept
        {
            x.state = F4 { _mm_movelh_ps (state.v, state.v) };
            y.state = F4 { _mm_movehl_ps (state.v, state.v) };
        }
    };

    struct SmootherLanes
    {
        F4 a, b, state, target;

        void load (const BV_Smoother& l, const BV_Smoother& r) noexcept
        {
            a = pair (l.a, r.a);
            b = pair (l.b, r.b);
            state = pair (l.state, r.state);
            target = pair (l.target, r.target);
        }

        void store (BV_Smoother& l, BV_Smoother& r) const noexcept
        {
            l.state = lane0 (state);
            r.state = lane1 (state);
            l.target = lane0 (target);
            r.target = lane1 (target);
        }

        F4 step() noexcept
        {
            state = state * a + target * b;
            return state;
        }

        // Two smoothers' lanes in one register: x's left and right, then y's.
        static SmootherLanes stack (const SmootherLanes& x, const SmootherLanes& y) noexcept
        {
            return { stackLanes (x.a, y.a), stackLanes (x.b, y.b), stackLanes (x.state, y.state),
                     stackLanes (x.target, y.target) };
        }

        void unstack (SmootherLanes& x, SmootherLanes& y) const noexcept
        {
            x.state = state;
            y.state = F4 { _mm_movehl_ps (state.v, state.v) };
        }
    };

    struct SvfLanes
    {
        D2 s1, s2, bp, lp;
        D2 a1, a2, a3;
        D2 m0, m1, m2;

        void load (const BV_SVFilter& l, const BV_SVFilter& r) noexcept
        {
            s1 = pair (l.s1, r.s1);
            s2 = pair (l.s2, r.s2);
            bp = pair (l.bp, r.bp);
            lp = pair (l.lp, r.lp);
            a1 = pair (l.a1, r.a1);
            a2 = pair (l.a2, r.a2);
            a3 = pair (l.a3, r.a3);
            m0 = pair (l.m0, r.m0);
            m1 = pair (l.m1, r.m1);
            m2 = pair (l.m2, r.m2);
        }

        void store (BV_SVFilter& l, BV_SVFilter& r) const noexcept
        {
            l.s1 = lane0 (s1); r.s1 = lane1 (s1);
            l.s2 = lane0 (s2); r.s2 = lane1 (s2);
            l.bp = lane0 (bp); r.bp = lane1 (bp);
            l.lp = lane0 (lp); r.lp = lane1 (lp);
            l.a1 = lane0 (a1); r.a1 = lane1 (a1);
            l.a2 = lane0 (a2); r.a2 = lane1 (a2);
            l.a3 = lane0 (a3); r.a3 = lane1 (a3);
        }

        // The design of a low-pass with damping k at tan(pi f / rate) = g.
        void designLowPass (D2 g, D2 k) noexcept
        {
            const D2 one = splat (1.0);
            a1 = one / (one + g * (g + k));
            a2 = g * a1;
            a3 = g * a2;
        }

        static D2 flush (D2 v) noexcept
        {
            const D2 offset = splat ((double) 0.1f);
            return (v + offset) - offset;
        }

        F4 tick (F4 input) noexcept { return narrow (tickRaw (widen (input))); }

        // Input and output are float values held in double lanes, for chaining sections: the
        // output is rounded to float exactly as between two scalar sections.
        D2 tickChained (D2 x) noexcept { return D2 { _mm_cvtps_pd (_mm_cvtpd_ps (tickRaw (x).v)) }; }

        D2 tickRaw (D2 x) noexcept
        {
            const D2 d = x - s2;
            const D2 bpNew = a1 * s1 + a2 * d;
            const D2 lpNew = s2 + a2 * s1 + a3 * d;
            const D2 two = splat (2.0);
            s1 = flush (two * bpNew - s1);
            s2 = flush (two * lpNew - s2);
            bp = flush (bpNew);
            lp = flush (lpNew);
            return m0 * x + m1 * bp + m2 * lp;
        }
    };

    // The anti-alias sections one after the other, each a stage of a skewed pass.
    void antiAliasPipelined (SvfLanes (&aa)[numAA], const D2 (&k)[numAA], const double* tangents,
                             const D2* input, D2* output, int count) noexcept
    {
        const auto g = [tangents] (int n) { return D2 { _mm_load_pd (tangents + 2 * n) }; };
        D2 stage2[chunkSize], stage3[chunkSize], stage4[chunkSize];

        runPipelined (count,
            [&] (int n) { aa[0].designLowPass (g (n), k[0]); stage2[n] = aa[0].tickChained (input[n]); },
            [&] (int n) { aa[1].designLowPass (g (n), k[1]); stage3[n] = aa[1].tickChained (stage2[n]); },
            [&] (int n) { aa[2].designLowPass (g (n), k[2]); stage4[n] = aa[2].tickChained (stage3[n]); },
            [&] (int n) { aa[3].designLowPass (g (n), k[3]); output[n] = aa[3].tickChained (stage4[n]); });
    }

   #define VESSMOR_WIDE __attribute__ ((target ("avx2")))

    VESSMOR_WIDE inline __m256d join (__m128d low, __m128d high) noexcept
    {
        return _mm256_insertf128_pd (_mm256_castpd128_pd256 (low), high, 1);
    }

    VESSMOR_WIDE inline void split (__m256d v, D2& low, D2& high) noexcept
    {
        low.v = _mm256_castpd256_pd128 (v);
        high.v = _mm256_extractf128_pd (v, 1);
    }

    VESSMOR_WIDE inline __m256d flushWide (__m256d v) noexcept
    {
        const __m256d offset = _mm256_set1_pd ((double) 0.1f);
        return _mm256_sub_pd (_mm256_add_pd (v, offset), offset);
    }

    inline bool isLowPass (const SvfLanes& section) noexcept
    {
        return lane0 (section.m0) == 0.0 && lane1 (section.m0) == 0.0 && lane0 (section.m1) == 0.0
            && lane1 (section.m1) == 0.0 && lane0 (section.m2) == 1.0 && lane1 (section.m2) == 1.0;
    }

    // The four sections of both channels in two AVX registers, a section to each pair of
    // lanes: in step t section s works on frame t - s, taking what section s - 1 gave in step
    // t - 1, and the last hands on frame t - 3. The lanes perform SvfLanes' operations in its
    // order, so every value equals the one the stage-by-stage pass computes, with two
    // shortcuts: a low-pass section's output 0 x + 0 bp + 1 lp is lp itself (lp is never -0,
    // being flushed), and the band-pass state is flushed once, when stored. `tangents` must be
    // readable three frames before the first and after the last.
    struct AntiAliasWide
    {
        static_assert (numAA == 4, "two registers of two sections each");
        static constexpr int lag = numAA - 1;

        __m256d s1[2], s2[2], bp[2], lp[2], kk[2]; // bp unflushed
        __m256d out[2];

        VESSMOR_WIDE void load (const SvfLanes (&aa)[numAA], const D2 (&k)[numAA]) noexcept
        {
            for (int h = 0; h < 2; ++h)
            {
                const auto& x = aa[2 * h];
                const auto& y = aa[2 * h + 1];
                s1[h] = join (x.s1.v, y.s1.v);
                s2[h] = join (x.s2.v, y.s2.v);
                bp[h] = join (x.bp.v, y.bp.v);
                lp[h] = join (x.lp.v, y.lp.v);
                jassert (isLowPass (x) && isLowPass (y));
                kk[h] = join (k[2 * h].v, k[2 * h + 1].v);
                out[h] = _mm256_setzero_pd();
            }
        }

        // The coefficients are those of the last frame's tangents (`lastTangents`), which every
        // section used last.
        VESSMOR_WIDE void store (SvfLanes (&aa)[numAA], const D2 (&k)[numAA], const double* lastTangents) const noexcept
        {
            for (int h = 0; h < 2; ++h)
            {
                auto& x = aa[2 * h];
                auto& y = aa[2 * h + 1];
                split (s1[h], x.s1, y.s1);
                split (s2[h], x.s2, y.s2);
                split (flushWide (bp[h]), x.bp, y.bp);
                split (lp[h], x.lp, y.lp);
            }

            for (int s = 0; s < numAA; ++s)
                aa[s].designLowPass (D2 { _mm_loadu_pd (lastTangents) }, k[s]);
        }

        // Step t of count + lag: feeds frame t (zero once t >= count) and returns frame t - lag.
        // Only steps near the chunk's edges need `mayBeEdge`.
        VESSMOR_WIDE D2 step (int t, __m128d fresh, const double* tangents, int count, bool mayBeEdge) noexcept
        {
            const __m256d one = _mm256_set1_pd (1.0);
            const __m256d two = _mm256_set1_pd (2.0);
            const __m256d in[2] = { join (fresh, _mm256_castpd256_pd128 (out[0])),
                                    _mm256_permute2f128_pd (out[0], out[1], 0x21) };

            // Frames t and t - 1, then t - 2 and t - 3: stored in rising order, so swap halves.
            const __m256d g[2] = { _mm256_permute2f128_pd (_mm256_loadu_pd (tangents + 2 * (t - 1)), _mm256_setzero_pd(), 0x01),
                                   _mm256_permute2f128_pd (_mm256_loadu_pd (tangents + 2 * (t - 3)), _mm256_setzero_pd(), 0x01) };

            // At the edges of a chunk some sections have no frame: they keep their state.
            const bool edge = mayBeEdge && (t < lag || t >= count);

            for (int h = 0; h < 2; ++h)
            {
                const __m256d A1 = _mm256_div_pd (one, _mm256_add_pd (one, _mm256_mul_pd (g[h], _mm256_add_pd (g[h], kk[h]))));
                const __m256d A2 = _mm256_mul_pd (g[h], A1);
                const __m256d A3 = _mm256_mul_pd (g[h], A2);

                const __m256d x = in[h];
                const __m256d d = _mm256_sub_pd (x, s2[h]);
                const __m256d bpNew = _mm256_add_pd (_mm256_mul_pd (A1, s1[h]), _mm256_mul_pd (A2, d));
                const __m256d lpNew = _mm256_add_pd (_mm256_add_pd (s2[h], _mm256_mul_pd (A2, s1[h])), _mm256_mul_pd (A3, d));
                const __m256d S1 = flushWide (_mm256_sub_pd (_mm256_mul_pd (two, bpNew), s1[h]));
                const __m256d S2 = flushWide (_mm256_sub_pd (_mm256_mul_pd (two, lpNew), s2[h]));
                const __m256d LP = flushWide (lpNew);
                out[h] = _mm256_cvtps_pd (_mm256_cvtpd_ps (LP));

                if (edge)
                {
                    const __m256d sectionOf = h == 0 ? _mm256_setr_pd (0.0, 0.0, 1.0, 1.0) : _mm256_setr_pd (2.0, 2.0, 3.0, 3.0);
                    const __m256d frame = _mm256_sub_pd (_mm256_set1_pd ((double) t), sectionOf);
                    const __m256d active = _mm256_and_pd (_mm256_cmp_pd (frame, _mm256_setzero_pd(), _CMP_GE_OQ),
                                                          _mm256_cmp_pd (frame, _mm256_set1_pd ((double) count), _CMP_LT_OQ));
                    s1[h] = _mm256_blendv_pd (s1[h], S1, active);
                    s2[h] = _mm256_blendv_pd (s2[h], S2, active);
                    bp[h] = _mm256_blendv_pd (bp[h], bpNew, active);
                    lp[h] = _mm256_blendv_pd (lp[h], LP, active);
                }
                else
                {
                    s1[h] = S1;
                    s2[h] = S2;
                    bp[h] = bpNew;
                    lp[h] = LP;
                }
            }

            return D2 { _mm256_extractf128_pd (out[1], 1) };
        }
    };

    // The audio path of both channels: its filters, delay lines and constants, and its stages
    // in the order a frame passes them. Both the SSE2 passes and the wide pass run these.
    struct AudioLanes
    {
        OnePoleLanes inHP, preHP, preLPA, preLPB, writeHP, postHP, postLPA, postLPB;
        SvfLanes pre, de, aa[numAA];
        D2 k[numAA];
        DelayLine lineL, lineR;
        F4 q, qLimit, qLimitNeg, mix, cleanMix, k8, k16, inGain, outGain;

        F4 input (float left, float right) noexcept { return inHP.highPass (pair (left, right) * inGain); }
        F4 emphasis (F4 x) noexcept { return pre.tick (x); }
        D2 preFilters (F4 dry) noexcept { return widen (preLPB.lowPass (preLPA.lowPass (preHP.highPass (dry)))); }
        F4 writeFilter (D2 x) noexcept { return writeHP.highPass (narrow (x)); }

        F4 read (F4 delay) const noexcept { return pair (lineL.read (lane0 (delay)), lineR.read (lane1 (delay))); }

        // From what the lines gave (r) and its offset copy rounded to the quantiser's steps. Each
        // frame reads the line before writing its own value, as the reference does.
        F4 bucketBrigade (F4 r, F4 rounded, F4 write) noexcept
        {
            const F4 U = select (_mm_cmplt_ps (rounded.v, qLimitNeg.v), qLimitNeg,
                                 select (_mm_cmpgt_ps (rounded.v, qLimit.v), qLimit, rounded));
            const F4 v = mix * (U / q) + cleanMix * r;
            lineL.write (lane0 (write));
            lineR.write (lane1 (write));
            return v - k8 * (v * v) - k16 * (v * v * v);
        }

        F4 postFilters (F4 x) noexcept { return postLPB.lowPass (postLPA.lowPass (postHP.highPass (x))); }

        static F4 blend (F4 wet, F4 dry, F4 share) noexcept { return wet * share + dry * (splat (1.0f) - share); }

        void output (F4 deEmphasised, float& left, float& right) const noexcept
        {
            const F4 out = deEmphasised * splat (2.0f) * outGain;
            left = lane0 (out);
            right = lane1 (out);
        }
    };

    // Emphasis and de-emphasis of both channels in one AVX register (lanes: emphasis left and
    // right, de-emphasis left and right), performing SvfLanes' operations in its order. In the
    // audio pass they work on different frames in the same step.
    struct EmphasisPairWide
    {
        __m256d s1, s2, bp, lp, a1, a2, a3, m0, m1, m2;

        VESSMOR_WIDE void load (const SvfLanes& pre, const SvfLanes& de) noexcept
        {
            s1 = join (pre.s1.v, de.s1.v);
            s2 = join (pre.s2.v, de.s2.v);
            bp = join (pre.bp.v, de.bp.v);
            lp = join (pre.lp.v, de.lp.v);
            a1 = join (pre.a1.v, de.a1.v);
            a2 = join (pre.a2.v, de.a2.v);
            a3 = join (pre.a3.v, de.a3.v);
            m0 = join (pre.m0.v, de.m0.v);
            m1 = join (pre.m1.v, de.m1.v);
            m2 = join (pre.m2.v, de.m2.v);
        }

        VESSMOR_WIDE void store (SvfLanes& pre, SvfLanes& de) const noexcept
        {
            split (s1, pre.s1, de.s1);
            split (s2, pre.s2, de.s2);
            split (bp, pre.bp, de.bp);
            split (lp, pre.lp, de.lp);
        }

        // Both inputs, left and right of each; returns the outputs as floats in the same order.
        // Where `whole` is false, only the halves `active` marks take a step.
        VESSMOR_WIDE __m128 tick (F4 emphasisInput, F4 deEmphasisInput, bool whole, __m256d active) noexcept
        {
            const __m256d x = _mm256_cvtps_pd (_mm_movelh_ps (emphasisInput.v, deEmphasisInput.v));
            const __m256d two = _mm256_set1_pd (2.0);
            const __m256d d = _mm256_sub_pd (x, s2);
            const __m256d bpNew = _mm256_add_pd (_mm256_mul_pd (a1, s1), _mm256_mul_pd (a2, d));
            const __m256d lpNew = _mm256_add_pd (_mm256_add_pd (s2, _mm256_mul_pd (a2, s1)), _mm256_mul_pd (a3, d));
            const __m256d S1 = flushWide (_mm256_sub_pd (_mm256_mul_pd (two, bpNew), s1));
            const __m256d S2 = flushWide (_mm256_sub_pd (_mm256_mul_pd (two, lpNew), s2));
            const __m256d BP = flushWide (bpNew);
            const __m256d LP = flushWide (lpNew);
            const __m256d y = _mm256_add_pd (_mm256_add_pd (_mm256_mul_pd (m0, x), _mm256_mul_pd (m1, BP)), _mm256_mul_pd (m2, LP));

            s1 = whole ? S1 : _mm256_blendv_pd (s1, S1, active);
            s2 = whole ? S2 : _mm256_blendv_pd (s2, S2, active);
            bp = whole ? BP : _mm256_blendv_pd (bp, BP, active);
            lp = whole ? LP : _mm256_blendv_pd (lp, LP, active);
            return _mm256_cvtpd_ps (y);
        }
    };

    VESSMOR_WIDE inline F4 roundHalfUpWide (F4 x) noexcept
    {
        const __m128 lower = _mm_floor_ps (x.v);
        return { _mm_blendv_ps (_mm_ceil_ps (x.v), lower, _mm_cmplt_ps (_mm_sub_ps (x.v, lower), _mm_set1_ps (0.5f))) };
    }

    // AudioLanes::read for both lines at once. Where a read position would wrap, the lanes
    // fall back to the scalar read.
    VESSMOR_WIDE inline F4 readWide (const AudioLanes& a, F4 delay) noexcept
    {
        const __m128i writeIndex = _mm_setr_epi32 (a.lineL.writeIndex, a.lineR.writeIndex, a.lineL.writeIndex, a.lineR.writeIndex);
        const __m128i size = _mm_setr_epi32 (a.lineL.size, a.lineR.size, a.lineL.size, a.lineR.size);
        __m128 p = _mm_sub_ps (_mm_cvtepi32_ps (writeIndex), delay.v);
        p = _mm_blendv_ps (p, _mm_add_ps (p, _mm_cvtepi32_ps (size)), _mm_cmplt_ps (p, _mm_setzero_ps()));
        const __m128i i = _mm_cvttps_epi32 (p);

        // Both neighbours i - 1 and i inside the line: no wrapping.
        const __m128i inside = _mm_and_si128 (_mm_cmpgt_epi32 (i, _mm_setzero_si128()), _mm_cmpgt_epi32 (size, i));
        if (__builtin_expect (_mm_movemask_ps (_mm_castsi128_ps (inside)) != 0xf, 0))
            return a.read (delay);

        const __m128 f = _mm_sub_ps (p, _mm_cvtepi32_ps (i));
        const int iL = _mm_cvtsi128_si32 (i), iR = _mm_extract_epi32 (i, 1);
        const __m128 older = _mm_setr_ps (a.lineL.samples[iL - 1], a.lineR.samples[iR - 1], 0.0f, 0.0f);
        const __m128 newer = _mm_setr_ps (a.lineL.samples[iL], a.lineR.samples[iR], 0.0f, 0.0f);
        const __m128 r = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_set1_ps (1.0f), f), older), _mm_mul_ps (f, newer));
        return { _mm_movelh_ps (r, r) };
    }

    // The whole audio path of a chunk as one skewed pass, the anti-alias sections in wide
    // lanes: the filters' recursions before, in and after the anti-alias filter all overlap.
    // In step t: input on frame t, emphasis on t - 1, pre-filters on t - 2, the anti-alias step
    // t - 3 (handing on frame t - 6), then write filter, bucket brigade, post-filters and
    // output on frames t - 7 to t - 10.
    VESSMOR_WIDE void audioPathWide (AudioLanes& lanes, const double* tangents, const F4* delays, const F4* dithers,
                                     const F4* shares, float* left, float* right, int count) noexcept
    {
        constexpr int aaStart = 3, postStart = aaStart + AntiAliasWide::lag + 1, depth = postStart + 4;

        // A local copy, so the stores to the output cannot alias the filter states.
        AudioLanes a = lanes;
        AntiAliasWide aa;
        aa.load (a.aa, a.k);
        EmphasisPairWide emphasis;
        emphasis.load (a.pre, a.de);

        // The one-pole stages that step in the same turn share registers: the input high-pass
        // with the write high-pass, the pre filters with the post filters.
        OnePoleLanes inAndWrite = OnePoleLanes::stack (a.inHP, a.writeHP);
        OnePoleLanes highPasses = OnePoleLanes::stack (a.preHP, a.postHP);
        OnePoleLanes lowPassesA = OnePoleLanes::stack (a.preLPA, a.postLPA);
        OnePoleLanes lowPassesB = OnePoleLanes::stack (a.preLPB, a.postLPB);

        F4 stage0[chunkSize], drys[chunkSize], writes[chunkSize], stage6[chunkSize], stage7[chunkSize];
        D2 stage1[chunkSize], stage5[chunkSize];

        const auto steps = [&] (int t, auto guarded) __attribute__ ((always_inline, target ("avx2"))) {
            // Whether the stage `offset` steps behind has a frame; unguarded steps lie wholly
            // inside the chunk.
            const auto has = [t] (int offset, int end) {
                return ! decltype (guarded)::value || (t - offset >= 0 && t - offset < end);
            };

            // Emphasis of frame t - 1 and de-emphasis of the last stage's frame, then the output.
            {
                constexpr bool guard = decltype (guarded)::value;
                const int last = t - postStart - 3;
                const bool emphasise = has (1, count), output = has (postStart + 3, count);
                const F4 zero {};
                const __m128 z = emphasis.tick (emphasise ? stage0[t - 1] : zero,
                                                output ? AudioLanes::blend (stage7[last], drys[last], shares[last]) : zero,
                                                ! guard, guard ? join (emphasise ? _mm_castsi128_pd (_mm_set1_epi32 (-1)) : _mm_setzero_pd(),
                                                                       output ? _mm_castsi128_pd (_mm_set1_epi32 (-1)) : _mm_setzero_pd())
                                                               : _mm256_setzero_pd());
                if (emphasise)
                    drys[t - 1].v = _mm_movelh_ps (z, z);
                if (output)
                    a.output (F4 { _mm_movehl_ps (z, z) }, left[last], right[last]);
            }
            // Lanes of the halves that have a frame; the other halves' filters keep their state.
            const auto halves = [] (bool low, bool high) {
                return _mm_castsi128_ps (_mm_setr_epi32 (low ? -1 : 0, low ? -1 : 0, high ? -1 : 0, high ? -1 : 0));
            };
            const auto keepIdle = [] (__m128 active, std::initializer_list<std::pair<OnePoleLanes*, F4>> filters)
                                      __attribute__ ((always_inline, target ("avx2"))) {
                for (const auto& [f, before] : filters)
                    f->state.v = _mm_blendv_ps (before.v, f->state.v, active);
            };

            // Input high-pass of frame t, write high-pass of the frame after the anti-alias filter.
            if (const int n = t - postStart, in = has (0, count), write = has (postStart, count); in || write)
            {
                const F4 before = inAndWrite.state;
                const F4 y = inAndWrite.highPass (stackLanes (in ? pair (left[t], right[t]) * a.inGain : F4 {},
                                                              write ? F4 { _mm_cvtpd_ps (stage5[n].v) } : F4 {}));
                if (decltype (guarded)::value)
                    keepIdle (halves (in, write), { { &inAndWrite, before } });
                if (in)
                    stage0[t] = y;
                if (write)
                    writes[n] = F4 { _mm_movehl_ps (y.v, y.v) };
            }

            // Pre filters of frame t - 2, post filters of the frame after the bucket brigade.
            if (const int n = t - postStart - 2, pre = has (2, count), post = has (postStart + 2, count); pre || post)
            {
                const F4 before[] = { highPasses.state, lowPassesA.state, lowPassesB.state };
                const F4 y = lowPassesB.lowPass (lowPassesA.lowPass (highPasses.highPass (
                                 stackLanes (pre ? drys[t - 2] : F4 {}, post ? stage6[n] : F4 {}))));
                if (decltype (guarded)::value)
                    keepIdle (halves (pre, post), { { &highPasses, before[0] }, { &lowPassesA, before[1] }, { &lowPassesB, before[2] } });
                if (pre)
                    stage1[t - 2] = widen (y);
                if (post)
                    stage7[n] = F4 { _mm_movehl_ps (y.v, y.v) };
            }
            if (const int s = t - aaStart; has (aaStart, count + AntiAliasWide::lag))
            {
                constexpr bool guard = decltype (guarded)::value;
                const D2 out = aa.step (s, ! guard || s < count ? stage1[s].v : _mm_setzero_pd(), tangents, count, guard);
                if (! guard || s >= AntiAliasWide::lag)
                    stage5[s - AntiAliasWide::lag] = out;
            }
            if (const int n = t - postStart - 1; has (postStart + 1, count))
            {
                const F4 r = readWide (a, delays[n]);
                stage6[n] = a.bucketBrigade (r, roundHalfUpWide (a.q * (r + dithers[n])), writes[n]);
            }
        };

        int t = 0;
        for (; t < std::min (depth - 1, count); ++t)
            steps (t, std::true_type {});
        for (; t < count; ++t)
            steps (t, std::false_type {});
        for (; t < count + depth - 1; ++t)
            steps (t, std::true_type {});

        aa.store (a.aa, a.k, tangents + 2 * (count - 1));
        emphasis.store (a.pre, a.de);
        inAndWrite.unstack (a.inHP, a.writeHP);
        highPasses.unstack (a.preHP, a.postHP);
        lowPassesA.unstack (a.preLPA, a.postLPA);
        lowPassesB.unstack (a.preLPB, a.postLPB);
        lanes = a;
    }

    // Low 64 bits of the lanes' products.
    VESSMOR_WIDE inline __m256i multiplyLow64 (__m256i a, __m256i b) noexcept
    {
        const __m256i cross = _mm256_add_epi64 (_mm256_mul_epu32 (_mm256_srli_epi64 (a, 32), b),
                                                _mm256_mul_epu32 (a, _mm256_srli_epi64 (b, 32)));
        return _mm256_add_epi64 (_mm256_mul_epu32 (a, b), _mm256_slli_epi64 (cross, 32));
    }

    // DitherSource::next() of four successive draws, one to a lane.
    VESSMOR_WIDE inline __m128 ditherDraws (__m256i states) noexcept
    {
        // The 32 bits below the state's top 16, exactly as a double, then rounded to float once,
        // as the scalar conversion rounds.
        const __m256d exponent = _mm256_castsi256_pd (_mm256_set1_epi64x (0x4330000000000000LL));
        const __m256d bits = _mm256_sub_pd (_mm256_or_pd (_mm256_castsi256_pd (_mm256_srli_epi64 (states, 16)), exponent),
                                            exponent);
        const __m128 result = _mm_mul_ps (_mm256_cvtpd_ps (bits), _mm_set1_ps (2.3283064365386963e-10f));
        return _mm_blendv_ps (result, _mm_set1_ps (1.0f - std::numeric_limits<float>::epsilon()),
                              _mm_cmpeq_ps (result, _mm_set1_ps (1.0f)));
    }

    // The dither of `count` frames, both channels: per channel the draws A and B of each frame
    // come from its own generator in turn, as in the two-lane pass; four draws a step, the lanes
    // jumping four states ahead.
    VESSMOR_WIDE void ditherWide (DitherSource& left, DitherSource& right, F4 levels, int count, F4* dithers) noexcept
    {
        using D = DitherSource;
        constexpr auto jump = [] (int steps) {
            juce::uint64 a = 1, c = 0;
            for (int i = 0; i < steps; ++i)
            {
                a = (a * D::multiplier) & D::mask;
                c = (c * D::multiplier + D::increment) & D::mask;
            }
            return std::pair { a, c };
        };
        constexpr auto four = jump (4);

        const __m256i a4 = _mm256_set1_epi64x ((long long) four.first), c4 = _mm256_set1_epi64x ((long long) four.second);
        const __m256i mask = _mm256_set1_epi64x ((long long) D::mask);

        // 2 (a + b) / levels, with levels per channel as the lanes below hold them.
        const __m128 levelsByDraw = _mm_shuffle_ps (levels.v, levels.v, _MM_SHUFFLE (1, 1, 0, 0));
        const int pairs = count / 2;

        if (pairs > 0)
        {
            juce::int64 firstL[4], firstR[4];
            left.advance (firstL);
            right.advance (firstR);
            __m256i statesL = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (firstL));
            __m256i statesR = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (firstR));

            for (int i = 0;; ++i)
            {
                // Left draws A B A B of frames n and n + 1, then right's; summed per frame.
                const __m128 sums = _mm_hadd_ps (ditherDraws (statesL), ditherDraws (statesR));
                const __m128 values = _mm_div_ps (_mm_mul_ps (_mm_set1_ps (2.0f), sums), levelsByDraw);
                dithers[2 * i].v = _mm_shuffle_ps (values, values, _MM_SHUFFLE (2, 0, 2, 0));
                dithers[2 * i + 1].v = _mm_shuffle_ps (values, values, _MM_SHUFFLE (3, 1, 3, 1));

                if (i + 1 == pairs)
                    break;

                statesL = _mm256_and_si256 (_mm256_add_epi64 (multiplyLow64 (statesL, a4), c4), mask);
                statesR = _mm256_and_si256 (_mm256_add_epi64 (multiplyLow64 (statesR, a4), c4), mask);
            }

            // The generators stand at the last draw taken.
            left.seed = _mm256_extract_epi64 (statesL, 3);
            right.seed = _mm256_extract_epi64 (statesR, 3);
        }

        if (count % 2 != 0)
        {
            const float la = left.next(), lb = left.next(), ra = right.next(), rb = right.next();
            dithers[count - 1] = splat (2.0f) * (pair (la, ra) + pair (lb, rb)) / levels;
        }
    }

    // The modulation path's per-channel constants, for the wide pass.
    struct ModulationLanes
    {
        F4 stages, clockFactor, cutoff;
        D2 rate, channelLimit, aaLimit, aaRate;
        int rule; // the corner rule: 0 scaled by the cutoff, 1 a sixth of the clock, 2 a third
    };

    VESSMOR_WIDE inline __m256 twice (__m128 v) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (v), v, 1);
    }

    VESSMOR_WIDE inline __m256d minWithCeilingWide (__m256d ceiling, __m256d x) noexcept
    {
        return _mm256_blendv_pd (ceiling, x, _mm256_cmp_pd (x, ceiling, _CMP_LT_OQ));
    }

    // The oscillator's values at four phases: BV_QuadratureOsc::interpolate's arithmetic, lane by
    // lane, for phases inside the table (the oscillator keeps them there); else the scalar one.
    VESSMOR_WIDE inline __m128 readTableWide (const double* table, const double* phases) noexcept
    {
        constexpr int size = BV_QuadratureOsc::tableSize;
        const __m256d position = _mm256_loadu_pd (phases);
        const __m128i i = _mm256_cvttpd_epi32 (position);
        const __m128i outside = _mm_or_si128 (_mm_cmplt_epi32 (i, _mm_setzero_si128()),
                                              _mm_cmpgt_epi32 (i, _mm_set1_epi32 (size - 1)));
        if (__builtin_expect (_mm_movemask_epi8 (outside) != 0, 0))
        {
            alignas (16) float values[4];
            for (int lane = 0; lane < 4; ++lane)
                values[lane] = (float) BV_QuadratureOsc::interpolate (table, phases[lane]);
            return _mm_load_ps (values);
        }

        const __m256d f = _mm256_sub_pd (position, _mm256_cvtepi32_pd (i));
        const __m128i next = _mm_add_epi32 (i, _mm_set1_epi32 (1));
        const __m128i i1 = _mm_andnot_si128 (_mm_cmpeq_epi32 (next, _mm_set1_epi32 (size)), next);
        const __m256d t0 = _mm256_i32gather_pd (table, i, 8);
        const __m256d t1 = _mm256_i32gather_pd (table, i1, 8);
        return _mm256_cvtpd_ps (_mm256_add_pd (_mm256_mul_pd (_mm256_sub_pd (_mm256_set1_pd (1.0), f), t0),
                                               _mm256_mul_pd (f, t1)));
    }

    // What the modulation path derives from each frame's oscillator phase and smoother values,
    // four frames at a time (lanes left, right, left, right ...): the oscillator's value, the
    // delay in ms, the clock, the delay smoother's target, the anti-alias corner, its designed
    // frequency and its tangent's argument. The lanes perform the two-lane path's operations in
    // its order. The arrays hold whole groups of four frames.
    VESSMOR_WIDE void modulationWide (const ModulationLanes& k, const double* table, const double* phases,
                                      const float* swing, const float* scale, int count, float* lfos, float* targets,
                                      float* clocks, float* corners, double* designed, double* tangentArguments) noexcept
    {
        const __m256 stages = twice (k.stages.v), clockFactor = twice (k.clockFactor.v), cutoff = twice (k.cutoff.v);
        const __m256d rate = join (k.rate.v, k.rate.v), channelLimit = join (k.channelLimit.v, k.channelLimit.v);
        const __m256d aaLimit = join (k.aaLimit.v, k.aaLimit.v), aaRate = join (k.aaRate.v, k.aaRate.v);
        const __m256 half = _mm256_set1_ps (0.5f), floor = _mm256_set1_ps (0.1f);
        const __m256d oneD = _mm256_set1_pd (1.0);

        for (int n = 0; n < count; n += 4)
        {
            const auto i = (size_t) (2 * n);
            const __m256 lfo = _mm256_insertf128_ps (_mm256_castps128_ps256 (readTableWide (table, phases + i)),
                                                     readTableWide (table, phases + i + 4), 1);
            _mm256_storeu_ps (lfos + i, lfo);
            const __m256 swingLfo = _mm256_mul_ps (_mm256_mul_ps (_mm256_loadu_ps (swing + i), lfo), half);
            const __m256 ms = _mm256_div_ps (stages, _mm256_mul_ps (_mm256_add_ps (_mm256_set1_ps (100.0f),
                                                                                   _mm256_mul_ps (swingLfo, _mm256_loadu_ps (scale + i))),
                                                                     clockFactor));
            const __m256 d = _mm256_blendv_ps (floor, ms, _mm256_cmp_ps (floor, ms, _CMP_LT_OQ));
            const __m256 clock = _mm256_mul_ps (_mm256_div_ps (stages, _mm256_mul_ps (clockFactor, d)), _mm256_set1_ps (1000.0f));
            _mm256_storeu_ps (clocks + i, clock);

            __m256 corner;
            switch (k.rule)
            {
                case 1:  corner = _mm256_mul_ps (_mm256_set1_ps (0.16666667f), clock); break;
                case 2:  corner = _mm256_mul_ps (clock, _mm256_set1_ps (0.333333f)); break;
                default: corner = _mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (clock, _mm256_set1_ps (2.2675736e-05f)), cutoff), half); break;
            }
            _mm256_storeu_ps (corners + i, corner);

            for (int h = 0; h < 2; ++h)
            {
                const __m128 dHalf = h == 0 ? _mm256_castps256_ps128 (d) : _mm256_extractf128_ps (d, 1);
                const __m128 cornerHalf = h == 0 ? _mm256_castps256_ps128 (corner) : _mm256_extractf128_ps (corner, 1);
                const auto j = i + (size_t) (4 * h);

                const __m256d target = _mm256_mul_pd (_mm256_mul_pd (_mm256_cvtps_pd (dHalf), rate), _mm256_set1_pd (0.001));
                _mm_storeu_ps (targets + j, _mm256_cvtpd_ps (target));

                const __m256d cornerD = _mm256_cvtps_pd (cornerHalf);
                const __m256d fc = _mm256_blendv_pd (minWithCeilingWide (channelLimit, cornerD), oneD,
                                                     _mm256_cmp_pd (cornerD, oneD, _CMP_LT_OQ));
                const __m256d limited = _mm256_blendv_pd (minWithCeilingWide (aaLimit, fc), oneD, _mm256_cmp_pd (fc, oneD, _CMP_LT_OQ));
                const __m256d frequency = _mm256_cvtps_pd (_mm256_cvtpd_ps (limited));
                _mm256_storeu_pd (designed + j, frequency);
                _mm256_storeu_pd (tangentArguments + j, _mm256_div_pd (_mm256_mul_pd (_mm256_set1_pd (dsp::pi), frequency), aaRate));
            }
        }
    }

} // namespace

void BV_BBDChannel::processStereoSimd (BV_BBDChannel& L, BV_BBDChannel& R, float* leftData, float* rightData,
                                       int numSamples, float inputGain, float outputGain, Passes passes) noexcept
{
    if (numSamples <= 0)
        return;

    TriangleStepper oscL (L.oscillator), oscR (R.oscillator);
    DitherSource ditherL (L.ditherRandom), ditherR (R.ditherRandom);

    SmootherLanes depth, scale, blend, delay;
    depth.load (L.depthSmoother, R.depthSmoother);
    scale.load (L.depthScaleSmoother, R.depthScaleSmoother);
    blend.load (L.blendSmoother, R.blendSmoother);
    delay.load (L.delaySmoother, R.delaySmoother);

    AudioLanes a;
    a.inHP.load (L.inputHighPass, R.inputHighPass);
    a.preHP.load (L.preHighPass, R.preHighPass);
    a.preLPA.load (L.preLowPassA, R.preLowPassA);
    a.preLPB.load (L.preLowPassB, R.preLowPassB);
    a.writeHP.load (L.writeHighPass, R.writeHighPass);
    a.postHP.load (L.postHighPass, R.postHighPass);
    a.postLPA.load (L.postLowPassA, R.postLowPassA);
    a.postLPB.load (L.postLowPassB, R.postLowPassB);
    a.pre.load (L.preEmphasis, R.preEmphasis);
    a.de.load (L.deEmphasis, R.deEmphasis);

    for (int s = 0; s < numAA; ++s)
    {
        a.aa[s].load (L.antiAlias[(size_t) s], R.antiAlias[(size_t) s]);
        a.k[s] = pair (1.0 / L.antiAlias[(size_t) s].q, 1.0 / R.antiAlias[(size_t) s].q);
    }

    const D2 aaRate = pair (L.antiAlias[0].sampleRate, R.antiAlias[0].sampleRate);
    const D2 aaLimit = pair (designLimit (L.antiAlias[0]), designLimit (R.antiAlias[0]));
    D2 designed = pair (L.antiAlias[0].frequency, R.antiAlias[0].frequency);

    const F4 stagesF = pair ((float) L.stages, (float) R.stages);
    const F4 clockFactor = pair (L.clockFactor(), R.clockFactor());
    const D2 rate = pair (L.sampleRate, R.sampleRate);
    const D2 channelLimit = pair (L.frequencyLimit, R.frequencyLimit);
    const F4 cutoff = pair (L.cutoffHz, R.cutoffHz);
    const CornerRule rule = L.cornerRule();
    F4 clock = pair (L.clockHz, R.clockHz);
    F4 corner = pair (L.antiAliasCornerHz, R.antiAliasCornerHz);

    // Quantiser: the same float values quantise() derives from `levels` each call.
    const float qL = (float) L.levels * 0.5f - 1.0f, qR = (float) R.levels * 0.5f - 1.0f;
    a.q = pair (qL, qR);
    a.qLimit = pair (roundHalfUp (qL), roundHalfUp (qR));
    a.qLimitNeg = pair (-roundHalfUp (qL), -roundHalfUp (qR));
    a.mix = pair (L.quantiserMix, R.quantiserMix);
    a.cleanMix = pair (1.0f - L.quantiserMix, 1.0f - R.quantiserMix);
    a.k8 = pair (L.distortion / 8.0f, R.distortion / 8.0f);
    a.k16 = pair (L.distortion / 16.0f, R.distortion / 16.0f);
    a.lineL = { L.line.data(), (int) L.bufferSize, (int) L.writeIndex };
    a.lineR = { R.line.data(), (int) R.bufferSize, (int) R.writeIndex };
    a.inGain = splat (inputGain);
    a.outGain = splat (outputGain);

    const F4 levelsF = pair ((float) L.levels, (float) R.levels);
    const F4 half = splat (0.5f);
    const F4 two = splat (2.0f);
    const D2 oneD = splat (1.0);

    // Per-frame values of the chunk, handed from one pass or stage to the next.
    // Left and right of each frame, with three frames to spare either side for the wide
    // anti-alias pass's edges.
    constexpr int spare = numAA - 1;
    alignas (16) double tangentStore[2 * (chunkSize + 2 * spare)];
    double* const tangents = tangentStore + 2 * spare;
    std::fill (tangentStore, tangents, 0.5); // the spare after a chunk is filled per chunk
    const bool wide = dsp::wideLanesAvailable();
    F4 delays[chunkSize], dithers[chunkSize], shares[chunkSize];

    const ModulationLanes modulationLanes { stagesF, clockFactor, cutoff, rate, channelLimit, aaLimit, aaRate,
                                            rule == CornerRule::sixth ? 1 : (rule == CornerRule::third ? 2 : 0) };
    // The wide pass steps the depth and its scale in one register.
    auto depthAndScale = SmootherLanes::stack (depth, scale);

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int count = std::min (chunkSize, numSamples - start);

        // Modulation path: oscillator, smoothers, clock and corner, dither.
        const auto shareAndDither = [&] (int n) {
            shares[n] = blend.step();
            const float ditherLA = ditherL.next();
            const float ditherLB = ditherL.next();
            const float ditherRA = ditherR.next();
            const float ditherRB = ditherR.next();
            dithers[n] = two * (pair (ditherLA, ditherRA) + pair (ditherLB, ditherRB)) / levelsF;
        };

        if (wide)
        {
            // The wide modulation pass's per-frame values, left and right of each frame; it
            // reads whole groups of four frames, so what lies past the chunk's end must be
            // harmless.
            float lfos[2 * chunkSize], swings[2 * chunkSize], scales[2 * chunkSize], targets[2 * chunkSize];
            float clocks[2 * chunkSize], corners[2 * chunkSize];
            double phases[2 * chunkSize], frequencies[2 * chunkSize];
            const int whole = 2 * ((count + 3) / 4 * 4);
            std::fill (phases + 2 * count, phases + whole, 0.0);
            std::fill (swings + 2 * count, swings + whole, 1.0f);
            std::fill (scales + 2 * count, scales + whole, 1.0f);

            runPipelined (count,
                [&] (int n) {
                    phases[2 * n] = oscL.advance();
                    phases[2 * n + 1] = oscR.advance();
                    const F4 swingAndScale = depthAndScale.step();
                    _mm_storel_pi (reinterpret_cast<__m64*> (swings + 2 * n), swingAndScale.v);
                    _mm_storeh_pi (reinterpret_cast<__m64*> (scales + 2 * n), swingAndScale.v);
                },
                [&] (int n) { shares[n] = blend.step(); });

            ditherWide (ditherL, ditherR, levelsF, count, dithers);

            modulationWide (modulationLanes, oscL.table, phases, swings, scales, count, lfos, targets, clocks, corners,
                            frequencies, tangents);

            for (int n = 0; n < count; ++n)
            {
                delay.target = pair (targets[2 * n], targets[2 * n + 1]);
                delays[n] = delay.step();
            }

            const auto last = 2 * (count - 1);
            oscL.output = lfos[last];
            oscR.output = lfos[last + 1];
            clock = pair (clocks[last], clocks[last + 1]);
            corner = pair (corners[last], corners[last + 1]);
            designed = pair (frequencies[last], frequencies[last + 1]);
        }
        else
        {
            F4 delayMs[chunkSize];
            runPipelined (count,
                [&] (int n) {
                    const float lfoL = oscL.step();
                    const float lfoR = oscR.step();
                    const F4 lfo = pair (lfoL, lfoR);
                    const F4 swing = depth.step();
                    const F4 swingScale = scale.step();
                    const F4 ms = stagesF / ((splat (100.0f) + ((swing * lfo) * half) * swingScale) * clockFactor);
                    delayMs[n] = maxWithFloor (splat (0.1f), ms);
                },
                [&] (int n) {
                    const F4 d = delayMs[n];
                    clock = stagesF / (clockFactor * d) * splat (1000.0f);
                    delay.target = narrow (widen (d) * rate * splat (0.001));
                    delays[n] = delay.step();

                    switch (rule)
                    {
                        case CornerRule::sixth:  corner = splat (0.16666667f) * clock; break;
                        case CornerRule::third:  corner = clock * splat (0.333333f); break;
                        case CornerRule::scaledByCutoff: corner = clock * splat (2.2675736e-05f) * cutoff * half; break;
                    }

                    const D2 cornerD = widen (corner);
                    const D2 fc = select (_mm_cmplt_pd (cornerD.v, oneD.v), oneD, minWithCeiling (channelLimit, cornerD));
                    designed = widen (narrow (select (_mm_cmplt_pd (fc.v, oneD.v), oneD, minWithCeiling (aaLimit, fc))));
                    _mm_store_pd (tangents + 2 * n, (splat (dsp::pi) * designed / aaRate).v);
                },
                shareAndDither);
        }

        if (passes == Passes::modulation)
            continue;

        dsp::tangentsInPlace (tangents, 2 * count);

        if (passes == Passes::modulationAndTangents)
            continue;

        float* const left = leftData + start;
        float* const right = rightData + start;

        if (wide)
        {
            std::fill (tangents + 2 * count, tangents + 2 * (count + spare), 0.5);
            audioPathWide (a, tangents, delays, dithers, shares, left, right, count);
            continue;
        }

        // Audio path: up to the anti-alias filter, the filter, and on from it, each a pass of
        // its own with one stage per section (see runPipelined).
        F4 stage0[chunkSize], drys[chunkSize], writes[chunkSize], stage6[chunkSize], stage7[chunkSize];
        D2 stage1[chunkSize], stage5[chunkSize];
        runPipelined (count,
            [&] (int n) { stage0[n] = a.input (left[n], right[n]); },
            [&] (int n) { drys[n] = a.emphasis (stage0[n]); },
            [&] (int n) { stage1[n] = a.preFilters (drys[n]); });

        antiAliasPipelined (a.aa, a.k, tangents, stage1, stage5, count);

        runPipelined (count,
            [&] (int n) { writes[n] = a.writeFilter (stage5[n]); },
            [&] (int n) {
                const F4 r = a.read (delays[n]);
                stage6[n] = a.bucketBrigade (r, roundHalfUpLanes (a.q * (r + dithers[n])), writes[n]);
            },
            [&] (int n) { stage7[n] = a.postFilters (stage6[n]); },
            [&] (int n) { a.output (a.de.tick (AudioLanes::blend (stage7[n], drys[n], shares[n])), left[n], right[n]); });
    }

    if (wide)
        depthAndScale.unstack (depth, scale);

    oscL.store();
    oscR.store();
    ditherL.store();
    ditherR.store();

    depth.store (L.depthSmoother, R.depthSmoother);
    scale.store (L.depthScaleSmoother, R.depthScaleSmoother);
    blend.store (L.blendSmoother, R.blendSmoother);
    delay.store (L.delaySmoother, R.delaySmoother);

    a.inHP.store (L.inputHighPass, R.inputHighPass);
    a.preHP.store (L.preHighPass, R.preHighPass);
    a.preLPA.store (L.preLowPassA, R.preLowPassA);
    a.preLPB.store (L.preLowPassB, R.preLowPassB);
    a.writeHP.store (L.writeHighPass, R.writeHighPass);
    a.postHP.store (L.postHighPass, R.postHighPass);
    a.postLPA.store (L.postLowPassA, R.postLowPassA);
    a.postLPB.store (L.postLowPassB, R.postLowPassB);

    a.pre.store (L.preEmphasis, R.preEmphasis);
    a.de.store (L.deEmphasis, R.deEmphasis);

    for (int s = 0; s < numAA; ++s)
    {
        auto& sectionL = L.antiAlias[(size_t) s];
        auto& sectionR = R.antiAlias[(size_t) s];
        a.aa[s].store (sectionL, sectionR);
        sectionL.frequency = lane0 (designed);
        sectionR.frequency = lane1 (designed);
    }

    L.clockHz = lane0 (clock);
    R.clockHz = lane1 (clock);
    L.antiAliasCornerHz = lane0 (corner);
    R.antiAliasCornerHz = lane1 (corner);
    L.writeIndex = (juce::uint32) a.lineL.writeIndex;
    R.writeIndex = (juce::uint32) a.lineR.writeIndex;
}
#endif

bool BV_BBDChannel::canShareLanes (const BV_BBDChannel& a, const BV_BBDChannel& b) noexcept
{
    return &a != &b && a.bufferSize != 0 && b.bufferSize != 0 && a.cornerRule() == b.cornerRule();
}

void BV_BBDChannel::processStereo (BV_BBDChannel& left, BV_BBDChannel& right, float* leftData, float* rightData,
                                   int numSamples, float inputGain, float outputGain, Passes passes) noexcept
{
#if defined(__SSE2__)
    if (canShareLanes (left, right))
    {
        processStereoSimd (left, right, leftData, rightData, numSamples, inputGain, outputGain, passes);
        return;
    }
#endif

    // The channels are independent, so one after the other gives the same result.
    left.processBlock (leftData, numSamples, inputGain, outputGain);
    right.processBlock (rightData, numSamples, inputGain, outputGain);
}

} // namespace brevane
