// The whole-block arithmetic around the engine computes, on every SIMD target, what its
// per-sample formulas compute, whatever the block's length.

#include "dsp/BV_BlockOps.h"
#include "dsp/BV_Random.h"
#include "dsp/BV_SimdTargets.h"

#include "DspTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace brevane;

namespace
{
    // Noise scaled as 2·r − 1 from a seeded BV_Random, so each seed gives the same block on every
    // target.
    std::vector<float> noise (int n, std::int64_t seed)
    {
        BV_Random random (seed);
        std::vector<float> x ((size_t) n);
        for (auto& v : x)
            v = 2.0f * random.nextFloat() - 1.0f;
        return x;
    }

    std::vector<float> ramp (int n)
    {
        std::vector<float> x ((size_t) n);
        // Mix runs from 0 to 1 inclusive; std::max keeps the divisor at least 1 for blocks of 0 or
        // 1 samples.
        for (int i = 0; i < n; ++i)
            x[(size_t) i] = (float) i / (float) std::max (1, n - 1);
        return x;
    }

    template <typename Body>
    void onEveryTargetAndLength (Body&& body)
    {
        dsp_test::onEveryTarget ([&] {
            // The lengths sit at and around multiples of 4, 8 and 16, plus 0 and 257, so each
            // vector width meets full chunks, leftover samples and the empty block.
            for (const int n : { 0, 1, 3, 4, 7, 8, 15, 16, 17, 31, 64, 65, 257 })
            {
                SCOPED_TRACE (n);
                body (n);
            }
        });
    }
} // namespace

TEST (BlockOps, CrossfadesComputeThePerSampleFormulas)
{
    onEveryTargetAndLength ([] (int n) {
        const auto dry = noise (n, 1), wet = noise (n, 2), bypass = noise (n, 3), mix = ramp (n), power = noise (n, 4);

        auto mixed = wet;
        dsp::mixInto (dry.data(), mixed.data(), mix.data(), n);
        auto switched = wet;
        dsp::mixAndSwitch (dry.data(), bypass.data(), switched.data(), mix.data(), power.data(), n);
        auto powered = wet;
        dsp::switchPower (bypass.data(), powered.data(), power.data(), n);

        for (size_t i = 0; i < (size_t) n; ++i)
        {
            // sameBits demands bit-for-bit equality, so the block code must compute exactly dry·(1
            // − m) + wet·m in this order; an algebraically equal rewrite would round differently
            // and fail.
            const float m = dry[i] * (1.0f - mix[i]) + wet[i] * mix[i];
            ASSERT_TRUE (dsp_test::sameBits (mixed[i], m)) << i;
            // mixAndSwitch must equal the crossfade followed by the power crossfade toward bypass,
            // which switchPower alone applies to wet.
            ASSERT_TRUE (dsp_test::sameBits (switched[i], m * power[i] + bypass[i] * (1.0f - power[i]))) << i;
            ASSERT_TRUE (dsp_test::sameBits (powered[i], wet[i] * power[i] + bypass[i] * (1.0f - power[i]))) << i;
        }
    });
}

TEST (BlockOps, FindEveryNonFiniteSampleWhereverItSits)
{
    onEveryTargetAndLength ([] (int n) {
        auto x = noise (n, 5);
        EXPECT_TRUE (dsp::allFinite (x.data(), n));
        // NaN, +∞ and −∞ are each planted at every position in turn, so a lane or tail that skips
        // a sample shows.
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity() })
            for (int at = 0; at < n; ++at)
            {
                auto y = x;
                y[(size_t) at] = bad;
                ASSERT_FALSE (dsp::allFinite (y.data(), n)) << at;
                dsp::zeroNonFinite (y.data(), n);
                // zeroNonFinite replaces the bad sample with exactly 0.
                ASSERT_EQ (y[(size_t) at], 0.0f);
                ASSERT_TRUE (dsp::allFinite (y.data(), n));
            }
    });
}

TEST (BlockOps, LevelSumsGiveTheSumOfSquaresAndThePeak)
{
    onEveryTargetAndLength ([] (int n) {
        auto x = noise (n, 6);
        double sum = 0.0;
        float peak = 0.0f;
        for (const float v : x)
        {
            sum += (double) v * v;
            peak = std::max (peak, std::abs (v));
        }
        const auto sums = dsp::levelSums (x.data(), n);
        // Targets may add in a different order, so the sum gets a relative tolerance; the peak is
        // a maximum and must match exactly.
        EXPECT_NEAR (sums.sumOfSquares, sum, 1e-12 * std::max (1.0, sum));
        EXPECT_EQ (sums.peak, peak);

        if (n > 2)
        {
            // A NaN sample leaves the peak but poisons the sum, so the meter can tell.
            x[1] = std::numeric_limits<float>::quiet_NaN();
            const auto broken = dsp::levelSums (x.data(), n);
            EXPECT_FALSE (std::isfinite (broken.sumOfSquares));
            EXPECT_TRUE (std::isfinite (broken.peak));
        }
    });
}
