// The block path of BV_BBDChannel, written once over Highway's lanes and compiled for every
// target the build knows; the best one the processor has is chosen at run time.
//
// Every value is computed by the operations processSample() and processOversampledFrame() use,
// in the same order and precision, except the anti-alias corner's tangent, which comes from
// SLEEF's vector tangent (within 1 ulp of std::tan). Only the schedule differs:
// - a block runs in chunks. The modulation path never depends on the audio, so it runs first
//   for the whole chunk: its recursions (oscillator phase, smoothers, the dither generators)
//   one frame after the other, the arithmetic between them (table reads, clock, corner,
//   tangents, the dither's floats) across frames in whole vectors;
// - the audio path runs as a pipeline of turns: in turn t, a stage works on frame t - its
//   offset, and takes what the stage before it gave two turns earlier, so the stages of a turn
//   are independent and no turn waits for the one before to pass its outputs on. The one-pole
//   stages of both channels sit side by side in one set of lanes, the state-variable stages in
//   another, two lanes (left, right) per stage. A mono channel runs in both lanes.

#include "dsp/BV_BBDChannel.h"
#include "dsp/BV_DspHelpers.h"

#include <sleef.h>

// SLEEF declares its wide x86 variants only to code built for those processors; the targets
// below that use them are.
#if defined(__x86_64__)
 #include <immintrin.h>
extern "C" __m256d Sleef_tand4_u10avx2 (__m256d);
extern "C" __m512d Sleef_tand8_u10avx512f (__m512d);
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#ifndef BV_BBD_KERNEL_SHARED
#define BV_BBD_KERNEL_SHARED
namespace brevane
{

// What the block path reads and writes of a channel.
struct BBDKernelView
{
    explicit BBDKernelView (BV_BBDChannel& c) noexcept
        : channel (c),
          sampleRate (c.sampleRate),
          oversampling (c.oversampling),
          frequencyLimit (c.frequencyLimit),
          onePoles { &c.inputHighPass, &c.preHighPass, &c.preLowPassA, &c.preLowPassB,
                     &c.writeHighPass, &c.postHighPass, &c.postLowPassA, &c.postLowPassB },
          stateVariables { &c.antiAlias[0], &c.antiAlias[1], &c.antiAlias[2], &c.antiAlias[3], &c.preEmphasis, &c.deEmphasis },
          bufferSize (c.bufferSize),
          writeIndex (c.writeIndex),
          line (c.line.data()),
          ditherRandom (c.ditherRandom),
          levels (c.levels),
          quantiserMix (c.quantiserMix),
          cutoffHz (c.cutoffHz),
          stages (c.stages),
          distortion (c.distortion),
          clockHz (c.clockHz),
          antiAliasCornerHz (c.antiAliasCornerHz),
          previousSweep (c.previousStep.sweep),
          previousTangent (c.previousStep.tangent),
          previousWetShare (c.previousStep.wetShare),
          previousDelay (c.previousStep.delay),
          hasPreviousStep (c.hasPreviousStep),
          clockFactor (c.clockFactor()),
          cornerRule ((int) c.cornerRule())
    {
    }

    BV_BBDChannel& channel;
    const double sampleRate;
    const int oversampling;
    const double frequencyLimit;
    // In pipeline order within each kind; see the lane layout below.
    const std::array<BV_OnePole*, 8> onePoles;
    const std::array<BV_SVFilter*, 6> stateVariables;
    const std::uint32_t bufferSize;
    std::uint32_t& writeIndex;
    float* const line;
    BV_Random& ditherRandom;
    const int levels;
    const float quantiserMix;
    const float cutoffHz;
    const int stages;
    const float distortion;
    float& clockHz;
    float& antiAliasCornerHz;
    float& previousSweep;
    double& previousTangent;
    float& previousWetShare;
    float& previousDelay;
    bool& hasPreviousStep;
    const float clockFactor;
    const int cornerRule;
};

namespace kernel
{
    // Engine frames per chunk: an HQ host block of 256 frames is one chunk, so the pipeline
    // fills and drains once for it.
    constexpr int chunkFrames = 1024;

    // Pipeline stages and their frame offsets (turn t: frame t - offset). A stage takes the
    // output the stage before it gave `skew` turns earlier, so a turn does not wait for the
    // one before it to pass its outputs on; the delay line and the blend run inside the turn
    // of the stage before them.
    //   one-poles:       input HP 0, pre HP 2, pre LP A 3, pre LP B 4, write HP 9, post HP 10, post LP A 11, post LP B 12
    //   state-variable:  anti-alias 5, 6, 7, 8, pre-emphasis 1, de-emphasis 13
    // (times `skew`). The anti-alias slots come first, so no vector holds both kinds of
    // state-variable stage.
    constexpr int skew = 2;
    constexpr int numOnePoleSlots = 8, numStateVariableSlots = 6, numAntiAliasSlots = 4;
    constexpr std::array<int, numOnePoleSlots> onePoleOffsets { 0, 2 * skew, 3 * skew, 4 * skew, 9 * skew, 10 * skew, 11 * skew, 12 * skew };
    constexpr std::array<int, numStateVariableSlots> stateVariableOffsets { 5 * skew, 6 * skew, 7 * skew, 8 * skew, skew, 13 * skew };
    constexpr std::array<bool, numOnePoleSlots> onePoleIsHighPass { true, true, false, false, true, true, false, false };
    constexpr int lastOffset = 13 * skew;
    constexpr int delayLineOffset = 9 * skew, blendOffset = 12 * skew, dryOffset = skew, firstAntiAliasOffset = 5 * skew;

    // Slots of the buses by role.
    enum OnePoleSlot { inputHP, preHP, preLPA, preLPB, writeHP, postHP, postLPA, postLPB };
    enum StateVariableSlot { antiAlias0, antiAlias1, antiAlias2, antiAlias3, preEmphasis, deEmphasis };

    // Per-channel values of a chunk, computed by the modulation passes, with room for a last
    // vector that runs past the frames.
    constexpr int spareFrames = 64;
    struct ChannelScratch
    {
        double phases[chunkFrames + spareFrames]; // oscillator phase each host frame reads
        float swings[chunkFrames + spareFrames];  // clock swing, kHz
        float swingScales[chunkFrames + spareFrames];
        float wetShares[chunkFrames + spareFrames];
        double lfos[chunkFrames + spareFrames];
        float sweeps[chunkFrames + spareFrames];
        float clocks[chunkFrames + spareFrames], corners[chunkFrames + spareFrames];
        double designed[chunkFrames + spareFrames]; // the anti-alias sections' frequency
        double tangents[chunkFrames + spareFrames]; // corner argument, then its tangent
        float delayTargets[chunkFrames + spareFrames];
        float glidedDelays[chunkFrames + spareFrames]; // oversampled: the delay at each host frame's end
    };

    // A pair of values per engine frame, left then right, as the pipeline reads them.
    struct alignas (64) FrameScratch
    {
        float delays[2 * chunkFrames];
        float dithers[2 * (chunkFrames + spareFrames)];
        float wetShares[2 * chunkFrames];
        float drys[2 * chunkFrames];
        // The anti-alias tangents: the four anti-alias stages of a turn read frames `skew`
        // apart, newest first, as one run of lanes. So the frames are grouped by their
        // remainder over `skew`, each group in reverse order, with room on both sides.
        static constexpr int tangentPadding = 32;
        static constexpr int tangentGroup = chunkFrames / skew + 2 * tangentPadding;
        double tangents[2 * skew * tangentGroup];

        // The dither generators' draws, before they become floats.
        alignas (64) std::uint32_t ditherBits[4 * (chunkFrames + spareFrames)];

        double* tangentPair (int frame) noexcept
        {
            // frame + skew * tangentPadding is never negative, so the remainder and quotient
            // are those of a floor division.
            const auto shifted = (unsigned) (frame + skew * tangentPadding);
            const auto group = (int) (shifted % skew);
            const auto index = tangentPadding + chunkFrames / skew - 1 - ((int) (shifted / skew) - tangentPadding);
            return tangents + 2 * (group * tangentGroup + index);
        }
    };
    // A block's scratch, kept by the channel (on the heap: a few hundred kilobytes would be
    // much for a host's audio thread stack).
    struct BlockScratch
    {
        ChannelScratch channels[2];
        FrameScratch frames;

        static BlockScratch& of (BV_BBDChannel& channel) noexcept;
    };
} // namespace kernel
} // namespace brevane
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/BV_BBDKernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace brevane
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using namespace kernel;

using DF = hn::ScalableTag<float>;
using DD = hn::ScalableTag<double>;
using DF2 = hn::FixedTag<float, 2>;
using DI = hn::RebindToSigned<DF>;
using DHalf = hn::Half<DF>;              // half a float vector: what one double vector narrows to
using DWide = hn::Rebind<double, DHalf>; // doubles, one vector per half float vector
static_assert (hn::MaxLanes (DWide()) == hn::MaxLanes (DD()));

constexpr size_t floatLanes = hn::MaxLanes (DF());
constexpr size_t slotsPerVector = floatLanes / 2;
static_assert (floatLanes >= 4 && floatLanes % 2 == 0, "a vector holds whole slots (left, right)");

constexpr size_t vectorsFor (size_t slots) { return (2 * slots + floatLanes - 1) / floatLanes; }
constexpr size_t onePoleVectors = vectorsFor (numOnePoleSlots);
constexpr size_t stateVariableVectors = vectorsFor (numStateVariableSlots);
constexpr size_t doubleLanes = hn::MaxLanes (DD());
constexpr size_t stateVariableDoubleVectors = (2 * numStateVariableSlots + doubleLanes - 1) / doubleLanes;
constexpr size_t antiAliasDoubleVectors = 2 * numAntiAliasSlots / doubleLanes;
static_assert (2 * numAntiAliasSlots % doubleLanes == 0, "no vector mixes anti-alias and emphasis stages");

using VF = hn::Vec<DF>;
using IndicesF = decltype (hn::SetTableIndices (DF(), static_cast<const std::int32_t*> (nullptr)));
using VD = hn::Vec<DD>;
using VF2 = hn::Vec<DF2>;
using MF = hn::Mask<DF>;

//==============================================================================
// SLEEF's tangent through the entry point of this target's vectors (the tail padded with its
// own last value: a value's result does not depend on where it sits).
HWY_ATTR void tangentsInPlace (double* values, int count) noexcept
{
   #if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    using Raw = __m512d;
    constexpr int width = 8;
    const auto tangent = [] (Raw x) { return Sleef_tand8_u10avx512f (x); };
   #elif HWY_TARGET == HWY_AVX2
    using Raw = __m256d;
    constexpr int width = 4;
    const auto tangent = [] (Raw x) { return Sleef_tand4_u10avx2 (x); };
   #elif HWY_TARGET == HWY_SSE4
    using Raw = __m128d;
    constexpr int width = 2;
    const auto tangent = [] (Raw x) { return Sleef_tand2_u10sse4 (x); };
   #elif HWY_TARGET == HWY_SSSE3
    using Raw = __m128d;
    constexpr int width = 2;
    const auto tangent = [] (Raw x) { return Sleef_tand2_u10sse2 (x); };
   #elif HWY_TARGET == HWY_NEON && HWY_ARCH_ARM_A64
    using Raw = float64x2_t;
    constexpr int width = 2;
    const auto tangent = [] (Raw x) { return Sleef_tand2_u10advsimd (x); };
   #else
    using Raw = double;
    constexpr int width = 1;
    const auto tangent = [] (Raw x) { return Sleef_tand1_u10purec (x); };
   #endif

    static_assert (sizeof (Raw) == width * sizeof (double));
    const auto run = [&] (double* p) {
        Raw x;
        std::memcpy (&x, p, sizeof (x));
        x = tangent (x);
        std::memcpy (p, &x, sizeof (x));
    };

    int i = 0;
    for (; i + width <= count; i += width)
        run (values + i);

    if (i < count)
    {
        double tail[width];
        for (int k = 0; k < width; ++k)
            tail[k] = values[std::min (i + k, count - 1)];
        run (tail);
        for (int k = 0; i + k < count; ++k)
            values[i + k] = tail[k];
    }
}

//==============================================================================
// Lane helpers. A slot is a pair of lanes, left and right; a bus is a run of slots over a few
// vectors.
template <size_t Vectors>
struct Bus
{
    // Spelled out: GCC for aarch64 gives an implicit constructor none of the target's
    // attributes, and then cannot inline the vectors' own.
    HWY_ATTR Bus() noexcept {}
    VF v[Vectors];
};

HWY_ATTR inline IndicesF indicesFrom (const std::array<std::int32_t, floatLanes>& lanes) noexcept
{
    return hn::SetTableIndices (DF(), lanes.data());
}

// Lanes that hold a slot's pair within its vector.
HWY_ATTR inline MF slotMask (size_t slotInVector) noexcept
{
    const DI di;
    const auto pairIndex = hn::ShiftRight<1> (hn::Iota (di, 0));
    return hn::RebindMask (DF(), hn::Eq (pairIndex, hn::Set (di, (std::int32_t) slotInVector)));
}

// Moves slot `from` of one bus to slot `to` of another (or the same) bus.
struct SlotMove
{
    size_t fromVector, toVector;
    IndicesF lanes;
    MF mask;

    HWY_ATTR SlotMove (size_t from, size_t to) noexcept
        : fromVector (from / slotsPerVector),
          toVector (to / slotsPerVector),
          lanes (indicesFrom ([&] {
              std::array<std::int32_t, floatLanes> idx {};
              for (size_t i = 0; i < floatLanes; ++i)
                  idx[i] = (std::int32_t) i;
              const auto t = 2 * (to % slotsPerVector), f = 2 * (from % slotsPerVector);
              idx[t] = (std::int32_t) f;
              idx[t + 1] = (std::int32_t) (f + 1);
              return idx;
          }())),
          mask (slotMask (to % slotsPerVector))
    {
    }

    template <size_t A, size_t B>
    HWY_ATTR void apply (const Bus<A>& source, Bus<B>& target) const noexcept
    {
        target.v[toVector] = hn::IfThenElse (mask, hn::TableLookupLanes (source.v[fromVector], lanes), target.v[toVector]);
    }
};

// Every slot's value moves to the next slot; slot 0 keeps what the last vector's last slot
// held (the caller overwrites it).
struct SlotShift
{
    IndicesF rotate;
    MF firstSlot;

    HWY_ATTR SlotShift() noexcept
        : rotate (indicesFrom ([] {
              std::array<std::int32_t, floatLanes> idx {};
              for (size_t i = 0; i < floatLanes; ++i)
                  idx[i] = (std::int32_t) ((i + floatLanes - 2) % floatLanes);
              return idx;
          }())),
          firstSlot (slotMask (0))
    {
    }

    template <size_t N>
    HWY_ATTR Bus<N> apply (const Bus<N>& bus) const noexcept
    {
        Bus<N> out;
        VF previous = hn::TableLookupLanes (bus.v[N - 1], rotate);
        for (size_t i = 0; i < N; ++i)
        {
            const auto rotated = hn::TableLookupLanes (bus.v[i], rotate);
            out.v[i] = hn::IfThenElse (firstSlot, previous, rotated);
            previous = rotated;
        }
        return out;
    }
};

// Which lanes' frames lie within the chunk in turn t, for a bank whose slots have the given
// frame offsets (D: the bank's vectors).
template <class D, size_t Vectors, size_t Slots>
struct ActiveLanes
{
    using T = hn::TFromD<D>;
    static constexpr size_t lanes = hn::MaxLanes (D());
    T offsets[Vectors * lanes];

    explicit ActiveLanes (const std::array<int, Slots>& slotOffsets) noexcept
    {
        for (size_t i = 0; i < Vectors * lanes; ++i)
            offsets[i] = i / 2 < Slots ? (T) slotOffsets[i / 2] : (T) 1.0e9; // padding never runs
    }

    HWY_ATTR hn::Mask<D> at (size_t vector, int turn, int frames) const noexcept
    {
        const D d;
        const auto k = hn::LoadU (d, offsets + vector * lanes);
        // active: turn - frames < k <= turn
        return hn::And (hn::Le (k, hn::Set (d, (T) turn)), hn::Gt (k, hn::Set (d, (T) (turn - frames))));
    }
};

using OnePoleActivity = ActiveLanes<DF, onePoleVectors, numOnePoleSlots>;
using StateVariableActivity = ActiveLanes<DD, stateVariableDoubleVectors, numStateVariableSlots>;

//==============================================================================
// Modulation at the host rate for one channel: the recursions one frame after the other.
HWY_ATTR void stepModulation (BBDKernelView& v, ChannelScratch& s, int hostFrames) noexcept
{
    auto& c = v.channel;
    auto& osc = c.oscillator;
    const double increment = osc.phaseIncrement;
    double phase = osc.phase;
    BV_Smoother depth = c.depthSmoother, scale = c.depthScaleSmoother, blend = c.blendSmoother;

    for (int n = 0; n < hostFrames; ++n)
    {
        s.phases[n] = phase;
        phase += increment;
        if (phase >= (double) BV_QuadratureOsc::tableSize)
        {
            phase -= (double) BV_QuadratureOsc::tableSize;
            osc.phase = phase;
            osc.drawRandomValues();
        }
        s.swings[n] = depth.step();
        s.swingScales[n] = scale.step();
        s.wetShares[n] = blend.step();
    }

    osc.phase = phase;
    c.depthSmoother = depth;
    c.depthScaleSmoother = scale;
    c.blendSmoother = blend;
}

// The arithmetic between the recursions, across host frames: oscillator table read, sweep,
// delay, clock, corner and the argument of its tangent. The last vector runs past the frames
// into the scratch's spare room.
HWY_ATTR void sweepAndCorner (BBDKernelView& v, ChannelScratch& s, int hostFrames, double lookAhead) noexcept
{
    const DD dd;
    const hn::Rebind<float, DD> dfh; // floats, as many as a double vector has lanes
    const hn::Rebind<std::int32_t, DD> dih;
    const hn::Rebind<std::int64_t, DD> dlh;
    static_assert ((BV_QuadratureOsc::tableSize & (BV_QuadratureOsc::tableSize - 1)) == 0);
    const double* table = BV_QuadratureOsc::table (BV_QuadratureOsc::triangle);

    const auto& aa = *v.stateVariables[antiAlias0];
    const float stagesF = (float) v.stages, factor = v.clockFactor, cutoff = v.cutoffHz;
    const int rule = v.cornerRule;
    const auto one = hn::Set (dd, 1.0);
    const auto wrap = hn::Set (dlh, BV_QuadratureOsc::tableSize - 1);
    const auto channelLimit = hn::Set (dd, v.frequencyLimit);
    const auto sectionLimit = hn::Set (dd, aa.sampleRate < 44100.0 ? aa.frequencyLimit : 19000.0);

    for (int n = 0; n < hostFrames; n += (int) hn::Lanes (dd))
    {
        // The triangle between two entries (BV_QuadratureOsc::interpolate), in double, rounded
        // to float; a power-of-two table wraps a read position by masking.
        const auto position = hn::Add (hn::LoadU (dd, s.phases + n), hn::Set (dd, lookAhead));
        const auto index = hn::PromoteTo (dlh, hn::DemoteTo (dih, position)); // truncates as (int) does
        const auto f = hn::Sub (position, hn::ConvertTo (dd, index));
        const auto t0 = hn::GatherIndex (dd, table, hn::And (index, wrap));
        const auto t1 = hn::GatherIndex (dd, table, hn::And (hn::Add (index, hn::Set (dlh, 1)), wrap));
        const auto lfoD = hn::PromoteTo (dd, hn::DemoteTo (dfh, hn::Add (hn::Mul (hn::Sub (one, f), t0), hn::Mul (f, t1))));
        hn::StoreU (lfoD, dd, s.lfos + n);
        const auto lfo = hn::DemoteTo (dfh, lfoD);

        const auto sweep = hn::Add (hn::Set (dfh, 100.0f), hn::Mul (hn::Mul (hn::Mul (hn::LoadU (dfh, s.swings + n), lfo),
                                                                            hn::Set (dfh, 0.5f)),
                                                                    hn::LoadU (dfh, s.swingScales + n)));
        hn::StoreU (sweep, dfh, s.sweeps + n);

        // std::max (0.1f, ms): ms only where 0.1 < ms.
        const auto ms = hn::Div (hn::Set (dfh, stagesF), hn::Mul (sweep, hn::Set (dfh, factor)));
        const auto shortest = hn::Set (dfh, 0.1f);
        const auto d = hn::IfThenElse (hn::Lt (shortest, ms), ms, shortest);
        const auto clock = hn::Mul (hn::Div (hn::Set (dfh, stagesF), hn::Mul (hn::Set (dfh, factor), d)), hn::Set (dfh, 1000.0f));
        hn::StoreU (clock, dfh, s.clocks + n);

        hn::Vec<decltype (dfh)> corner;
        if (rule == 1)
            corner = hn::Mul (hn::Set (dfh, 0.16666667f), clock);
        else if (rule == 2)
            corner = hn::Mul (clock, hn::Set (dfh, 0.333333f));
        else
            corner = hn::Mul (hn::Mul (hn::Mul (clock, hn::Set (dfh, 2.2675736e-05f)), hn::Set (dfh, cutoff)), hn::Set (dfh, 0.5f));
        hn::StoreU (corner, dfh, s.corners + n);

        // fc = corner < 1 ? 1 : min (limit, corner); then what design() makes of it, as
        // std::min (limit, x) does: x only where x < limit.
        const auto cornerD = hn::PromoteTo (dd, corner);
        const auto fc = hn::IfThenElse (hn::Lt (cornerD, one), one, hn::IfThenElse (hn::Lt (cornerD, channelLimit), cornerD, channelLimit));
        const auto request = hn::IfThenElse (hn::Lt (fc, one), one, hn::IfThenElse (hn::Lt (fc, sectionLimit), fc, sectionLimit));
        const auto designed = hn::PromoteTo (dd, hn::DemoteTo (dfh, request));
        hn::StoreU (designed, dd, s.designed + n);
        hn::StoreU (hn::Div (hn::Mul (hn::Set (dd, dsp::pi), designed), hn::Set (dd, aa.sampleRate)), dd, s.tangents + n);

        const auto target = hn::DemoteTo (dfh, hn::Mul (hn::Mul (hn::PromoteTo (dd, d), hn::Set (dd, v.sampleRate)), hn::Set (dd, 0.001)));
        hn::StoreU (target, dfh, s.delayTargets + n);
    }

    // The channel keeps the last frame's oscillator output, clock and corner, and its sections
    // the frequency.
    if (hostFrames > 0)
    {
        const auto last = hostFrames - 1;
        v.channel.oscillator.output = s.lfos[last];
        v.clockHz = s.clocks[last];
        v.antiAliasCornerHz = s.corners[last];
        for (int i = antiAlias0; i <= antiAlias3; ++i)
            v.stateVariables[(size_t) i]->frequency = s.designed[last];
    }
}


// The dither of both lanes for `count` engine frames: two draws of each lane's generator per
// frame, 2 (a + b) / levels. The generators step in scalar code; turning their states into
// floats and pairs runs across frames. A mono channel's two lanes share its generator: the
// right lane copies the left.
HWY_ATTR void drawDither (const std::array<BBDKernelView*, 2>& views, int channels, FrameScratch& f, int count) noexcept
{
    // Per frame: left a, left b, right a, right b. Each generator's a and b draws run as two
    // chains, each stepping two draws at once, so the multiplies of up to four chains overlap
    // instead of each waiting for the one before.
    std::uint32_t* const bits = f.ditherBits;
    constexpr std::uint64_t multiplier = 0x5deece66dULL, increment = 11, mask = 0xffffffffffffULL;
    constexpr std::uint64_t multiplier2 = (multiplier * multiplier) & mask, increment2 = (increment * (multiplier + 1)) & mask;
    const auto step = [] (std::uint64_t seed) { return (seed * multiplier + increment) & mask; };
    const auto step2 = [] (std::uint64_t seed) { return (seed * multiplier2 + increment2) & mask; };
    const auto draw = [] (std::uint64_t seed) { return (std::uint32_t) (seed >> 16); };

    if (count <= 0)
        return;
    // A mono channel's right lane copies the left.
    const auto leftSeed = (std::uint64_t) views[0]->ditherRandom.getSeed();
    const auto rightSeed = channels == 2 ? (std::uint64_t) views[1]->ditherRandom.getSeed() : leftSeed;
    std::uint64_t leftA = step (leftSeed), rightA = step (rightSeed);
    std::uint64_t leftB = step (leftA), rightB = step (rightA);
    for (int e = 0;;)
    {
        bits[4 * e] = draw (leftA);
        bits[4 * e + 1] = draw (leftB);
        bits[4 * e + 2] = draw (rightA);
        bits[4 * e + 3] = draw (rightB);
        if (++e == count)
            break;
        leftA = step2 (leftA);
        leftB = step2 (leftB);
        rightA = step2 (rightA);
        rightB = step2 (rightB);
    }
    views[0]->ditherRandom.setSeed ((std::int64_t) leftB);
    if (channels == 2)
        views[1]->ditherRandom.setSeed ((std::int64_t) rightB);

    // BV_Random::nextFloat: the 32 bits as a float (their high and low halves, exact, added
    // with the one rounding of the direct conversion), times 2^-32, held below 1.
    const DF df;
    const DI di;
    const auto scale = hn::Set (df, 2.3283064365386963e-10f);
    const auto one = hn::Set (df, 1.0f);
    const auto belowOne = hn::Set (df, 1.0f - std::numeric_limits<float>::epsilon());
    const auto toFloat = [&] (hn::Vec<DI> b) HWY_ATTR {
        const auto high = hn::ConvertTo (df, hn::BitCast (di, hn::ShiftRight<16> (hn::BitCast (hn::RebindToUnsigned<DI>(), b))));
        const auto low = hn::ConvertTo (df, hn::And (b, hn::Set (di, 0xffff)));
        const auto x = hn::Mul (hn::Add (hn::Mul (high, hn::Set (df, 65536.0f)), low), scale);
        return hn::IfThenElse (hn::Eq (x, one), belowOne, x);
    };
    alignas (64) float levels[floatLanes];
    for (size_t i = 0; i < floatLanes; ++i)
        levels[i] = (float) views[i % 2]->levels;
    const auto levelsV = hn::Load (df, levels);
    const auto two = hn::Set (df, 2.0f);

    // Pairs of draws (a, b) in frame order give the left and right dither of each frame. The
    // last vector runs past the frames into the scratch's spare room.
    for (int n = 0; n < 2 * count; n += (int) floatLanes)
    {
        hn::Vec<DI> a, b;
        hn::LoadInterleaved2 (di, reinterpret_cast<const std::int32_t*> (bits + 2 * n), a, b);
        hn::Store (hn::Div (hn::Mul (two, hn::Add (toFloat (a), toFloat (b))), levelsV), df, f.dithers + n);
    }
}

// Engine-rate values of one channel at the host rate: the delay glide, the blend and the
// tangents, written into lane `lane` of the pairs.
HWY_ATTR void engineRateValues (BBDKernelView& v, const ChannelScratch& s, FrameScratch& f, int lane, int hostFrames) noexcept
{
    BV_Smoother delay = v.channel.delaySmoother;
    for (int n = 0; n < hostFrames; ++n)
    {
        delay.target = s.delayTargets[n];
        f.delays[2 * n + lane] = delay.step();
        f.wetShares[2 * n + lane] = s.wetShares[n];
        f.tangentPair (n)[lane] = s.tangents[n];
    }
    v.channel.delaySmoother = delay;
}

// Engine-rate values of both lanes when oversampled. The delay glides once a host frame, aimed
// where it stands for the frame's last engine sample; the frame's engine samples lie on straight
// lines from the previous frame's values. A mono channel's right lane copies the left.
HWY_ATTR void oversampledEngineValues (const std::array<BBDKernelView*, 2>& views, ChannelScratch (&scratch)[2],
                                       FrameScratch& f, int channels, int hostFrames) noexcept
{
    if (hostFrames <= 0)
        return;

    for (int c = 0; c < channels; ++c)
    {
        auto& v = *views[(size_t) c];
        auto& s = scratch[c];
        BV_Smoother delay = v.channel.delaySmoother;
        if (! v.hasPreviousStep)
        {
            v.previousSweep = s.sweeps[0];
            v.previousTangent = s.tangents[0];
            v.previousWetShare = s.wetShares[0];
            v.previousDelay = delay.state;
            v.hasPreviousStep = true;
        }

        const float aim = BV_BBDChannel::delayGlideAim (v.oversampling);
        const float stagesF = (float) v.stages;
        float sweep0 = v.previousSweep;
        for (int n = 0; n < hostFrames; ++n)
        {
            const float aimedSweep = (1.0f - aim) * sweep0 + aim * s.sweeps[n];
            delay.target = (float) ((double) std::max (0.1f, stagesF / (aimedSweep * v.clockFactor)) * v.sampleRate * 0.001);
            s.glidedDelays[n] = delay.step();
            sweep0 = s.sweeps[n];
        }
        v.previousSweep = sweep0;
        v.channel.delaySmoother = delay;
    }

    // The four engine frames of a host frame, left and right side by side: frames 0 and 1 in
    // one vector, 2 and 3 in the next; the tangents a frame at a time.
    static_assert (BV_BBDChannel::maxOversampling == 4);
    const hn::FixedTag<float, 4> d4;
    const hn::FixedTag<double, 2> d2;
    alignas (16) static constexpr float firstWeights[4] = { 0.25f, 0.25f, 0.5f, 0.5f }; // (j + 1) / 4
    alignas (16) static constexpr float secondWeights[4] = { 0.75f, 0.75f, 1.0f, 1.0f };
    const auto w01 = hn::Load (d4, firstWeights), w23 = hn::Load (d4, secondWeights);
    const auto back01 = hn::Sub (hn::Set (d4, 1.0f), w01), back23 = hn::Sub (hn::Set (d4, 1.0f), w23);
    const auto pair = [&] (float l, float r) HWY_ATTR { return hn::InterleaveLower (d4, hn::Set (d4, l), hn::Set (d4, r)); };

    const auto& left = *views[0];
    const auto& right = *views[(size_t) channels - 1];
    const auto& ls = scratch[0];
    const auto& rs = scratch[channels - 1];
    auto delay0 = pair (left.previousDelay, right.previousDelay);
    auto share0 = pair (left.previousWetShare, right.previousWetShare);
    auto tangent0 = hn::InterleaveLower (d2, hn::Set (d2, left.previousTangent), hn::Set (d2, right.previousTangent));

    for (int n = 0; n < hostFrames; ++n)
    {
        const auto delay1 = pair (ls.glidedDelays[n], rs.glidedDelays[n]);
        const auto share1 = pair (ls.wetShares[n], rs.wetShares[n]);
        const auto tangent1 = hn::InterleaveLower (d2, hn::Set (d2, ls.tangents[n]), hn::Set (d2, rs.tangents[n]));
        float* const delays = f.delays + 8 * n;
        float* const shares = f.wetShares + 8 * n;
        hn::StoreU (hn::Add (hn::Mul (back01, delay0), hn::Mul (w01, delay1)), d4, delays);
        hn::StoreU (hn::Add (hn::Mul (back23, delay0), hn::Mul (w23, delay1)), d4, delays + 4);
        hn::StoreU (hn::Add (hn::Mul (back01, share0), hn::Mul (w01, share1)), d4, shares);
        hn::StoreU (hn::Add (hn::Mul (back23, share0), hn::Mul (w23, share1)), d4, shares + 4);
        for (int j = 0; j < 4; ++j)
        {
            const auto w = hn::Set (d2, 0.25 * (j + 1));
            hn::StoreU (hn::Add (hn::Mul (hn::Sub (hn::Set (d2, 1.0), w), tangent0), hn::Mul (w, tangent1)), d2, f.tangentPair (4 * n + j));
        }
        delay0 = delay1;
        share0 = share1;
        tangent0 = tangent1;
    }

    for (int c = 0; c < channels; ++c)
    {
        auto& v = *views[(size_t) c];
        const auto& s = scratch[c];
        v.previousWetShare = s.wetShares[hostFrames - 1];
        v.previousTangent = s.tangents[hostFrames - 1];
        v.previousDelay = s.glidedDelays[hostFrames - 1];
    }
}

//==============================================================================
// The audio path of one or two channels, a pipeline of turns (see the top of the file). Its
// states and constants live in local vectors while a chunk runs, so they stay in registers.
class AudioPipeline
{
public:
    AudioPipeline (const std::array<BBDKernelView*, 2>& channelViews, int numChannels, float inGain, float outGain) noexcept
        : views (channelViews), channels (numChannels), inputGain (inGain), outputGain (outGain)
    {
        for (size_t i = 0; i < onePoleFloats; ++i)
        {
            const auto slot = i / 2;
            const auto* section = views[i % 2]->onePoles[slot];
            onePole.g[i] = section->g;
            onePole.inverse[i] = section->inverse;
            onePole.highPass[i] = onePoleIsHighPass[slot] ? 1.0f : 0.0f;
            onePole.state[i] = section->state;
        }

        for (size_t i = 0; i < stateVariableDoubles; ++i)
        {
            const auto slot = i / 2;
            const bool real = slot < numStateVariableSlots;
            // Padding lanes run a copy of the first section; nothing reads them.
            const auto* f = views[i % 2]->stateVariables[real ? slot : 0];
            stateVariable.k[i] = f->damping;
            stateVariable.m0[i] = f->m0;
            stateVariable.m1[i] = f->m1;
            stateVariable.m2[i] = f->m2;
            stateVariable.a1[i] = f->a1;
            stateVariable.a2[i] = f->a2;
            stateVariable.a3[i] = f->a3;
            stateVariable.s1[i] = real ? f->s1 : 0.0;
            stateVariable.s2[i] = real ? f->s2 : 0.0;
            stateVariable.bp[i] = real ? f->bp : 0.0;
            stateVariable.lp[i] = real ? f->lp : 0.0;
        }

        for (int c = 0; c < 2; ++c)
        {
            const auto& v = *views[(size_t) c];
            const float q = (float) v.levels * 0.5f - 1.0f;
            quantiser.q[c] = q;
            quantiser.limit[c] = BV_BBDChannel::roundHalfUp (q);
            quantiser.mix[c] = v.quantiserMix;
            quantiser.k8[c] = v.distortion / 8.0f;
            quantiser.k16[c] = v.distortion / 16.0f;
        }

        for (int k = 0; k < skew; ++k)
        {
            std::fill (std::begin (buses.onePole[k]), std::end (buses.onePole[k]), 0.0f);
            std::fill (std::begin (buses.stateVariable[k]), std::end (buses.stateVariable[k]), 0.0f);
        }
    }

    // Writes the states back; the anti-alias sections also take the coefficients of the last
    // frame's tangent, as design() leaves them.
    void store (const double (&lastTangent)[2]) const noexcept
    {
        for (size_t i = 0; i < 2 * numOnePoleSlots; ++i)
            if ((int) (i % 2) < channels)
                views[i % 2]->onePoles[i / 2]->state = onePole.state[i];

        for (size_t i = 0; i < 2 * numStateVariableSlots; ++i)
        {
            if ((int) (i % 2) >= channels)
                continue;
            auto* f = views[i % 2]->stateVariables[i / 2];
            f->s1 = stateVariable.s1[i];
            f->s2 = stateVariable.s2[i];
            f->lp = stateVariable.lp[i];
            if (i / 2 >= numAntiAliasSlots)
            {
                f->bp = stateVariable.bp[i];
            }
            else
            {
                // The anti-alias stages carry their last band-pass value unflushed: nothing
                // reads it but the stored state.
                f->bp = BV_SVFilter::flushTiny (stateVariable.bp[i]);
                const double t = lastTangent[i % 2];
                f->warp = t;
                f->a1 = 1.0 / (1.0 + t * (t + f->damping));
                f->a2 = t * f->a1;
                f->a3 = t * f->a2;
            }
        }
    }

    HWY_ATTR void run (FrameScratch& f, int frames, float* const* io) noexcept;

private:
    static constexpr size_t onePoleFloats = onePoleVectors * floatLanes;
    static constexpr size_t stateVariableDoubles = stateVariableDoubleVectors * doubleLanes;

    std::array<BBDKernelView*, 2> views;
    int channels;
    float inputGain, outputGain;

    // Lane by lane: slot (stage) major, then left and right.
    struct alignas (64)
    {
        float g[onePoleFloats], inverse[onePoleFloats], highPass[onePoleFloats], state[onePoleFloats];
    } onePole;

    struct alignas (64)
    {
        double k[stateVariableDoubles], m0[stateVariableDoubles], m1[stateVariableDoubles], m2[stateVariableDoubles];
        double a1[stateVariableDoubles], a2[stateVariableDoubles], a3[stateVariableDoubles];
        double s1[stateVariableDoubles], s2[stateVariableDoubles], bp[stateVariableDoubles], lp[stateVariableDoubles];
    } stateVariable;

    // The delay line's quantiser and saturation, left and right.
    struct
    {
        float q[2], limit[2], mix[2], k8[2], k16[2];
    } quantiser;

    // What each stage receives next, carried from one chunk to the next.
    struct alignas (64)
    {
        float onePole[skew][onePoleFloats];
        float stateVariable[skew][stateVariableVectors * floatLanes];
    } buses;
};

// (v + 0.1) - 0.1 with the float 0.1, as BV_SVFilter::flushTiny.
HWY_ATTR inline VD flushTiny (VD v) noexcept
{
    const auto offset = hn::Set (DD(), (double) 0.1f);
    return hn::Sub (hn::Add (v, offset), offset);
}

// A pair of floats from memory as a whole vector's worth of copies.
HWY_ATTR inline VF broadcastPair (const float* pair) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, pair, sizeof (bits));
    const hn::Repartition<std::uint64_t, DF> du;
    return hn::BitCast (DF(), hn::Set (du, bits));
}

HWY_ATTR inline VF broadcastPair (VF2 pair) noexcept
{
    alignas (8) float lanes[2];
    hn::Store (pair, DF2(), lanes);
    return broadcastPair (lanes);
}

HWY_ATTR inline void storePair (VF vector, size_t slotInVector, float* pair) noexcept
{
    alignas (64) float lanes[floatLanes];
    hn::Store (vector, DF(), lanes);
    std::memcpy (pair, lanes + 2 * slotInVector, 2 * sizeof (float));
}

HWY_ATTR void AudioPipeline::run (FrameScratch& f, int frames, float* const* io) noexcept
{
    const DF df;
    const DD dd;
    const DF2 d2;
    const DHalf dh;
    const DWide dw;

    // States and constants into registers.
    // What each stage takes next, one set per turn of the skew.
    VF opBus[skew][onePoleVectors], svBus[skew][stateVariableVectors];
    for (int k = 0; k < skew; ++k)
    {
        for (size_t i = 0; i < onePoleVectors; ++i)
            opBus[k][i] = hn::Load (df, buses.onePole[k] + i * floatLanes);
        for (size_t i = 0; i < stateVariableVectors; ++i)
            svBus[k][i] = hn::Load (df, buses.stateVariable[k] + i * floatLanes);
    }

    VF opState[onePoleVectors], opG[onePoleVectors], opInverse[onePoleVectors];
    MF opHighPass[onePoleVectors];
    for (size_t i = 0; i < onePoleVectors; ++i)
    {
        opState[i] = hn::Load (df, onePole.state + i * floatLanes);
        opG[i] = hn::Load (df, onePole.g + i * floatLanes);
        opInverse[i] = hn::Load (df, onePole.inverse + i * floatLanes);
        opHighPass[i] = hn::Gt (hn::Load (df, onePole.highPass + i * floatLanes), hn::Zero (df));
    }


    constexpr size_t W = stateVariableDoubleVectors;
    VD s1[W], s2[W], bp[W], lp[W], k[W], m0[W], m1[W], m2[W], a1Fixed[W], a2Fixed[W], a3Fixed[W];
    for (size_t w = 0; w < W; ++w)
    {
        const auto lane = w * doubleLanes;
        s1[w] = hn::Load (dd, stateVariable.s1 + lane);
        s2[w] = hn::Load (dd, stateVariable.s2 + lane);
        bp[w] = hn::Load (dd, stateVariable.bp + lane);
        lp[w] = hn::Load (dd, stateVariable.lp + lane);
        k[w] = hn::Load (dd, stateVariable.k + lane);
        m0[w] = hn::Load (dd, stateVariable.m0 + lane);
        m1[w] = hn::Load (dd, stateVariable.m1 + lane);
        m2[w] = hn::Load (dd, stateVariable.m2 + lane);
        a1Fixed[w] = hn::Load (dd, stateVariable.a1 + lane);
        a2Fixed[w] = hn::Load (dd, stateVariable.a2 + lane);
        a3Fixed[w] = hn::Load (dd, stateVariable.a3 + lane);
    }

    const auto q = hn::LoadU (d2, quantiser.q), limit = hn::LoadU (d2, quantiser.limit);
    const auto mix = hn::LoadU (d2, quantiser.mix), k8 = hn::LoadU (d2, quantiser.k8), k16 = hn::LoadU (d2, quantiser.k16);
    const auto cleanMix = hn::Sub (hn::Set (d2, 1.0f), mix);
    const auto negativeLimit = hn::Neg (limit);
    const auto inGainWide = hn::Set (df, inputGain);
    const auto outGain = hn::Set (d2, outputGain);

    const SlotShift shift;
    const SlotMove preEmphasisToPreHP (preEmphasis, preHP), antiAlias3ToWriteHP (antiAlias3, writeHP);
    const SlotMove inputHPToPreEmphasis (inputHP, preEmphasis), preLPBToAntiAlias0 (preLPB, antiAlias0);
    const SlotMove blendToDeEmphasis (postLPB, deEmphasis);
    const OnePoleActivity onePoleActive (onePoleOffsets);
    const StateVariableActivity stateVariableActive (stateVariableOffsets);

    float* const left = io[0];
    float* const right = io[1];

    // The delay lines. A mono channel's two lanes share its line: they read the same samples
    // and write the same value to the same place.
    struct Line
    {
        float* samples;
        int size, writeIndex;
    };
    Line lines[2];
    for (int c = 0; c < 2; ++c)
        lines[c] = { views[(size_t) c]->line, (int) views[(size_t) c]->bufferSize, (int) views[(size_t) c]->writeIndex };

    const auto firstSlot = slotMask (0);
    const auto postHPSlot = slotMask (postHP % slotsPerVector);

    // Inlined, so that the states above stay in registers.
    const auto turn = [&] (int t, auto edge, auto parity) HWY_ATTR __attribute__ ((always_inline)) {
        constexpr bool Edge = decltype (edge)::value;
        auto& opIn = opBus[decltype (parity)::value];
        auto& svIn = svBus[decltype (parity)::value];
        const auto active = [&] (int offset) { return ! Edge || (t - offset >= 0 && t - offset < frames); };

        // New input into the first stage.
        if (active (0))
        {
            // Left and right side by side in every pair of lanes (built in registers: a load
            // from the two separate stores of a pair would wait for them to retire).
            const auto x = hn::Mul (hn::InterleaveLower (df, hn::Set (df, left[t]), hn::Set (df, right[t])), inGainWide);
            opIn[0] = hn::IfThenElse (firstSlot, x, opIn[0]);
        }

        // One-pole stages: lp = (state + g x) / (1 + g); a high-pass gives x - lp.
        Bus<onePoleVectors> opOut;
        for (size_t i = 0; i < onePoleVectors; ++i)
        {
            const auto x = opIn[i];
            const auto lowPass = hn::Mul (hn::Add (opState[i], hn::Mul (opG[i], x)), opInverse[i]);
            const auto next = hn::Sub (hn::Add (lowPass, lowPass), opState[i]);
            opOut.v[i] = hn::IfThenElse (opHighPass[i], hn::Sub (x, lowPass), lowPass);
            if constexpr (Edge)
                opState[i] = hn::IfThenElse (onePoleActive.at (i, t, frames), next, opState[i]);
            else
                opState[i] = next;
        }

        // State-variable stages. The anti-alias ones take their frame's tangent and give their
        // low-pass state (their band-pass and input weights are zero); the emphasis shelves
        // keep their design.
        Bus<stateVariableVectors> svOut;
        const double* tangentRun = f.tangentPair (t - firstAntiAliasOffset);
        for (size_t w = 0; w < W; ++w)
        {
            const bool isAntiAlias = w < antiAliasDoubleVectors;
            const auto floats = svIn[w / 2];
            const auto x = hn::PromoteTo (dw, (w % 2) == 0 ? hn::LowerHalf (dh, floats) : hn::UpperHalf (dh, floats));

            VD a1 = a1Fixed[w], a2 = a2Fixed[w], a3 = a3Fixed[w];
            if (isAntiAlias)
            {
                const auto one = hn::Set (dd, 1.0);
                const auto g = hn::LoadU (dd, tangentRun + w * doubleLanes);
                a1 = hn::Div (one, hn::Add (one, hn::Mul (g, hn::Add (g, k[w]))));
                a2 = hn::Mul (g, a1);
                a3 = hn::Mul (g, a2);
            }

            const auto d = hn::Sub (x, s2[w]);
            const auto bpNew = hn::Add (hn::Mul (a1, s1[w]), hn::Mul (a2, d));
            const auto lpNew = hn::Add (hn::Add (s2[w], hn::Mul (a2, s1[w])), hn::Mul (a3, d));
            const auto s1Next = flushTiny (hn::Sub (hn::Add (bpNew, bpNew), s1[w]));
            const auto s2Next = flushTiny (hn::Sub (hn::Add (lpNew, lpNew), s2[w]));
            const auto bpNext = isAntiAlias ? bpNew : flushTiny (bpNew);
            const auto lpNext = flushTiny (lpNew);
            const auto out = isAntiAlias ? lpNext
                                         : hn::Add (hn::Add (hn::Mul (m0[w], x), hn::Mul (m1[w], bpNext)), hn::Mul (m2[w], lpNext));

            if constexpr (Edge)
            {
                const auto on = stateVariableActive.at (w, t, frames);
                s1[w] = hn::IfThenElse (on, s1Next, s1[w]);
                s2[w] = hn::IfThenElse (on, s2Next, s2[w]);
                bp[w] = hn::IfThenElse (on, bpNext, bp[w]);
                lp[w] = hn::IfThenElse (on, lpNext, lp[w]);
            }
            else
            {
                s1[w] = s1Next;
                s2[w] = s2Next;
                bp[w] = bpNext;
                lp[w] = lpNext;
            }

            const auto narrow = hn::DemoteTo (dh, out);
            svOut.v[w / 2] = (w % 2) == 0 ? hn::Combine (df, hn::Zero (dh), narrow)
                                          : hn::Combine (df, narrow, hn::LowerHalf (dh, svOut.v[w / 2]));
        }
        for (size_t i = W / 2 + W % 2; i < stateVariableVectors; ++i)
            svOut.v[i] = hn::Zero (df);

        // The delay line, read before write, then the dithered quantiser and the chip's soft
        // saturation; the result goes on to the post HP.
        VF delayLineOut = hn::Zero (df);
        if (active (delayLineOffset))
        {
            const int frame = t - delayLineOffset;
            alignas (8) float w[2];
            storePair (opOut.v[writeHP / slotsPerVector], writeHP % slotsPerVector, w);
            float r[2];
            for (int c = 0; c < 2; ++c)
            {
                auto& line = lines[c];
                float pos = (float) line.writeIndex - f.delays[2 * frame + c];
                if (pos < 0.0f)
                    pos += (float) line.size;
                const int i = (int) pos;
                const float fraction = pos - (float) i;
                const int j0 = i - 1 < 0 ? i - 1 + line.size : i - 1;
                const int j1 = i >= line.size ? i - line.size : i;
                r[c] = (1.0f - fraction) * line.samples[j0] + fraction * line.samples[j1];
                line.samples[line.writeIndex] = w[c];
                line.writeIndex = line.writeIndex + 1 < line.size ? line.writeIndex + 1 : 0;
            }

            const auto rv = hn::InterleaveLower (d2, hn::Set (d2, r[0]), hn::Set (d2, r[1]));
            const auto x = hn::Mul (q, hn::Add (rv, hn::LoadU (d2, f.dithers + 2 * frame)));
            const auto lower = hn::Floor (x);
            const auto unclamped = hn::IfThenElse (hn::Lt (hn::Sub (x, lower), hn::Set (d2, 0.5f)), lower, hn::Ceil (x));
            const auto U = hn::IfThenElse (hn::Lt (unclamped, negativeLimit), negativeLimit,
                                           hn::IfThenElse (hn::Gt (unclamped, limit), limit, unclamped));
            const auto value = hn::Add (hn::Mul (mix, hn::Div (U, q)), hn::Mul (cleanMix, rv));
            const auto square = hn::Mul (value, value);
            const auto saturated = hn::Sub (hn::Sub (value, hn::Mul (k8, square)), hn::Mul (k16, hn::Mul (square, value)));
            delayLineOut = broadcastPair (saturated);
        }

        // The wet path blended with the engine's dry signal, in the post LP B's own lanes.
        Bus<onePoleVectors> blended = opOut;
        if (active (blendOffset))
        {
            const int frame = t - blendOffset;
            constexpr auto vector = postLPB / slotsPerVector;
            const auto share = broadcastPair (f.wetShares + 2 * frame);
            const auto dry = broadcastPair (f.drys + 2 * frame);
            blended.v[vector] = hn::Add (hn::Mul (opOut.v[vector], share), hn::Mul (dry, hn::Sub (hn::Set (df, 1.0f), share)));
        }

        if (active (dryOffset))
            storePair (svOut.v[preEmphasis / slotsPerVector], preEmphasis % slotsPerVector, f.drys + 2 * (t - dryOffset));

        if (active (lastOffset))
        {
            alignas (8) float pair[2];
            storePair (svOut.v[deEmphasis / slotsPerVector], deEmphasis % slotsPerVector, pair);
            alignas (8) float out[2];
            hn::Store (hn::Mul (hn::Mul (hn::Load (d2, pair), hn::Set (d2, 2.0f)), outGain), d2, out);
            const int frame = t - lastOffset;
            right[frame] = out[1];
            left[frame] = out[0];
        }

        // Every output one stage on.
        Bus<onePoleVectors> opNext = shift.apply (opOut);
        Bus<stateVariableVectors> svNext = shift.apply (svOut);
        preEmphasisToPreHP.apply (svOut, opNext);
        antiAlias3ToWriteHP.apply (svOut, opNext);
        inputHPToPreEmphasis.apply (opOut, svNext);
        preLPBToAntiAlias0.apply (opOut, svNext);
        blendToDeEmphasis.apply (blended, svNext);
        opNext.v[postHP / slotsPerVector] = hn::IfThenElse (postHPSlot, delayLineOut, opNext.v[postHP / slotsPerVector]);
        for (size_t i = 0; i < onePoleVectors; ++i)
            opIn[i] = opNext.v[i];
        for (size_t i = 0; i < stateVariableVectors; ++i)
            svIn[i] = svNext.v[i];
    };

    // The turns of the skew each with their own set of inputs, named at compile time.
    static_assert (skew == 2);
    const auto edgeTurn = [&] (int t) HWY_ATTR __attribute__ ((always_inline)) {
        if (t % 2 == 0)
            turn (t, std::true_type(), std::integral_constant<int, 0>());
        else
            turn (t, std::true_type(), std::integral_constant<int, 1>());
    };

    const int turns = frames + lastOffset;
    int t = 0;
    for (; t < std::min (lastOffset, turns); ++t)
        edgeTurn (t);
    for (; t + 1 < frames; t += 2)
    {
        turn (t, std::false_type(), std::integral_constant<int, 0>());
        turn (t + 1, std::false_type(), std::integral_constant<int, 1>());
    }
    for (; t < turns; ++t)
        edgeTurn (t);

    // Back from registers.
    for (int c = 0; c < channels; ++c)
        views[(size_t) c]->writeIndex = (std::uint32_t) lines[c].writeIndex;
    for (int k = 0; k < skew; ++k)
    {
        for (size_t i = 0; i < onePoleVectors; ++i)
            hn::Store (opBus[k][i], df, buses.onePole[k] + i * floatLanes);
        for (size_t i = 0; i < stateVariableVectors; ++i)
            hn::Store (svBus[k][i], df, buses.stateVariable[k] + i * floatLanes);
    }
    for (size_t i = 0; i < onePoleVectors; ++i)
        hn::Store (opState[i], df, onePole.state + i * floatLanes);
    for (size_t w = 0; w < W; ++w)
    {
        const auto lane = w * doubleLanes;
        hn::Store (s1[w], dd, stateVariable.s1 + lane);
        hn::Store (s2[w], dd, stateVariable.s2 + lane);
        hn::Store (bp[w], dd, stateVariable.bp + lane);
        hn::Store (lp[w], dd, stateVariable.lp + lane);
    }
}

//==============================================================================
HWY_ATTR void ProcessBlockImpl (BV_BBDChannel& left, BV_BBDChannel* right, float* leftData, float* rightData,
                                int numSamples, float inputGain, float outputGain, int passes)
{
    if (numSamples <= 0 || left.getBufferSize() == 0 || (right != nullptr && right->getBufferSize() == 0))
        return;

    BBDKernelView leftView (left);
    // A mono channel runs in both lanes; only the left lane is stored back.
    BV_BBDChannel& rightChannel = right != nullptr ? *right : left;
    BBDKernelView rightView (rightChannel);
    const int channels = right != nullptr ? 2 : 1;
    const std::array<BBDKernelView*, 2> views { &leftView, &rightView };
    float* rightIo = right != nullptr ? rightData : leftData;

    const int os = left.getOversampling();

    auto& blockScratch = BlockScratch::of (left);
    auto& scratch = blockScratch.channels;
    auto& frameScratch = blockScratch.frames;

    AudioPipeline pipeline (views, channels, inputGain, outputGain);

    double lastTangent[2] = { leftView.stateVariables[antiAlias0]->warp, rightView.stateVariables[antiAlias0]->warp };

    for (int start = 0; start < numSamples; start += chunkFrames)
    {
        const int frames = std::min (chunkFrames, numSamples - start);
        const int hostFrames = frames / os;

        for (int c = 0; c < channels; ++c)
        {
            auto& v = *views[(size_t) c];
            stepModulation (v, scratch[c], hostFrames);
            // An oversampled channel reads its oscillator where the frame's last engine sample is.
            sweepAndCorner (v, scratch[c], hostFrames, v.channel.oscillator.phaseIncrement * (double) (os - 1) / (double) os);
        }
        if (passes == (int) BV_BBDChannel::Passes::modulation)
            continue;

        for (int c = 0; c < channels; ++c)
            tangentsInPlace (scratch[c].tangents, hostFrames);
        if (passes == (int) BV_BBDChannel::Passes::modulationAndTangents)
            continue;

        if (os == 1)
            for (int c = 0; c < channels; ++c)
                engineRateValues (*views[(size_t) c], scratch[c], frameScratch, c, hostFrames);
        else
            oversampledEngineValues (views, scratch, frameScratch, channels, hostFrames);
        for (int c = 0; c < channels; ++c)
            if (hostFrames > 0)
                lastTangent[c] = scratch[c].tangents[hostFrames - 1];
        drawDither (views, channels, frameScratch, frames);
        if (channels == 1)
        {
            lastTangent[1] = lastTangent[0];
            if (os == 1)
                for (int e = 0; e < frames; ++e)
                {
                    frameScratch.delays[2 * e + 1] = frameScratch.delays[2 * e];
                    frameScratch.wetShares[2 * e + 1] = frameScratch.wetShares[2 * e];
                    frameScratch.tangentPair (e)[1] = frameScratch.tangentPair (e)[0];
                }
        }

        float* io[2] = { leftData + start, rightIo + start };
        pipeline.run (frameScratch, frames, io);
    }

    if (passes != (int) BV_BBDChannel::Passes::all)
        return;

    pipeline.store (lastTangent);
}

} // namespace HWY_NAMESPACE
} // namespace brevane
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace brevane
{
std::size_t BV_BBDChannel::blockScratchBytes() noexcept
{
    return sizeof (kernel::BlockScratch) + alignof (kernel::BlockScratch);
}

kernel::BlockScratch& kernel::BlockScratch::of (BV_BBDChannel& channel) noexcept
{
    void* start = channel.blockScratch.data();
    auto space = channel.blockScratch.size();
    return *static_cast<BlockScratch*> (std::align (alignof (BlockScratch), sizeof (BlockScratch), start, space));
}

HWY_EXPORT (ProcessBlockImpl);

void BV_BBDChannel::processBlock (BV_BBDChannel& left, BV_BBDChannel* right, float* leftData, float* rightData,
                                  int numSamples, float inputGain, float outputGain, Passes passes) noexcept
{
    HWY_DYNAMIC_DISPATCH (ProcessBlockImpl) (left, right, leftData, rightData, numSamples, inputGain, outputGain, (int) passes);
}
} // namespace brevane
#endif
