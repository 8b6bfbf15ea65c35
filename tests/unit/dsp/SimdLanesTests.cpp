/*
 * Checks the SSE2 two-lane helpers against their scalar counterparts, and the whole file compiles
 * only when __SSE2__ is defined. Each test packs two inputs with pair, runs one lane operation and
 * compares lane0 and lane1 with sameBits against std::floor, std::ceil,
 * BV_BBDChannel::roundHalfUp, std::max/std::min or plain casts. The inputs come from
 * awkwardValues, and the loops consume them two at a time.
 */
#include "dsp/BV_BBDChannel.h"
#include "dsp/BV_SimdLanes.h"

#include "DspTestUtils.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#if defined(__SSE2__)

using namespace brevane;
using namespace brevane::simd;
using dsp_test::sameBits;

namespace
{
    // The 36 fixed values sit on rounding ties, the 2^23 point (8388608) beyond which floats hold
    // only whole numbers, the int32 limits, infinities and the smallest normals. The loop then
    // adds 400000 more, so the list holds 400036 values, which is even.
    std::vector<float> awkwardValues()
    {
        std::vector<float> values { 0.0f, -0.0f, 0.3f, -0.3f, 0.5f, -0.5f, 0.49999997f, -0.49999997f, 0.50000006f,
                                    -0.50000006f, 1.0f, -1.0f, 1.5f, -1.5f, 2.5f, -2.5f, 4094.5f, -4095.5f,
                                    4095.4998f, 8388607.5f, -8388607.5f, 8388608.0f, -8388609.0f, 1e9f, -1e9f,
                                    2147483520.0f, 2147483648.0f, -2147483648.0f, 3e9f, -3e9f, 1e38f, -1e38f,
                                    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::min(), -std::numeric_limits<float>::min() };

        // A fixed seed keeps the random inputs the same on every run, so a failure can be
        // reproduced.
        juce::Random random (12);
        for (int i = 0; i < 200000; ++i)
        {
            // 10^(-6 + 16u) with u in [0, 1) spans 1e-6 up to just under 1e10; for example, u =
            // 0.5 gives 10^2 = 100.
            const float magnitude = std::pow (10.0f, -6.0f + 16.0f * random.nextFloat());
            values.push_back ((random.nextBool() ? 1.0f : -1.0f) * magnitude);
            // nextInt (20000) gives 0..19999, so this yields -5000 to 4999.5 in steps of 0.5, and
            // every other value is an exact tie.
            values.push_back ((float) (random.nextInt (20000) - 10000) * 0.5f); // exact halves
        }
        return values;
    }
} // namespace

TEST (SimdLanes, FloorAndCeilMatchTheLibraryIncludingSignedZeros)
{
    const auto values = awkwardValues();
    // The i + 1 bound stops the loop before a lone final value, although the list length is even
    // anyway.
    for (size_t i = 0; i + 1 < values.size(); i += 2)
    {
        const float a = values[i], b = values[i + 1];
        F4 lower, upper;
        floorAndCeil (pair (a, b), lower, upper);

        // The streamed input goes into the failure message, so the value that broke the check is
        // shown.
        ASSERT_TRUE (sameBits (lane0 (lower), std::floor (a))) << a;
        ASSERT_TRUE (sameBits (lane1 (lower), std::floor (b))) << b;
        ASSERT_TRUE (sameBits (lane0 (upper), std::ceil (a))) << a;
        ASSERT_TRUE (sameBits (lane1 (upper), std::ceil (b))) << b;
    }
}

TEST (SimdLanes, HalfUpRoundingMatchesTheScalarRule)
{
    const auto values = awkwardValues();
    for (size_t i = 0; i + 1 < values.size(); i += 2)
    {
        const F4 rounded = roundHalfUpLanes (pair (values[i], values[i + 1]));
        ASSERT_TRUE (sameBits (lane0 (rounded), BV_BBDChannel::roundHalfUp (values[i]))) << values[i];
        ASSERT_TRUE (sameBits (lane1 (rounded), BV_BBDChannel::roundHalfUp (values[i + 1]))) << values[i + 1];
    }

    // A NaN in lane 0 must come out as NaN and must leave lane 1's result untouched.
    const F4 nan = roundHalfUpLanes (pair (std::numeric_limits<float>::quiet_NaN(), 1.0f));
    EXPECT_TRUE (std::isnan (lane0 (nan)));
    EXPECT_EQ (lane1 (nan), 1.0f);
}

TEST (SimdLanes, MinAndMaxKeepTheScalarArgumentOrder)
{
    // std::max (lo, x) returns lo unless lo < x; std::min (hi, x) returns hi unless x < hi.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float lo, x; };
    // The cases put x below, above and equal to lo, then NaN, then -0.0 against 0.0. By the rule
    // above, the last two must give lo (0.1 and 0.0) and not x.
    for (const auto c : { Case { 0.1f, 0.05f }, Case { 0.1f, 0.2f }, Case { 0.1f, 0.1f }, Case { 0.1f, nan }, Case { 0.0f, -0.0f } })
    {
        const F4 m = maxWithFloor (pair (c.lo, c.lo), pair (c.x, c.x));
        EXPECT_TRUE (sameBits (lane0 (m), std::max (c.lo, c.x))) << c.lo << ", " << c.x;

        // The double path repeats the same cases and checks lane 1, while the float path checks
        // lane 0.
        const D2 n = minWithCeiling (pair ((double) c.lo, (double) c.lo), pair ((double) c.x, (double) c.x));
        EXPECT_TRUE (sameBits (lane1 (n), std::min ((double) c.lo, (double) c.x))) << c.lo << ", " << c.x;
    }
}

TEST (SimdLanes, WideningAndNarrowingRoundLikeScalarCasts)
{
    juce::Random random (3);
    for (int i = 0; i < 100000; ++i)
    {
        // The scale 10^(k - 30) with k in 0..59 puts a between about 1e-31 and 5e28 in magnitude,
        // so narrowing rounds across many exponents.
        const double a = (random.nextDouble() - 0.5) * std::pow (10.0, random.nextInt (60) - 30);
        const double b = (random.nextDouble() - 0.5) * 1e5;
        const F4 n = narrow (pair (a, b));
        ASSERT_TRUE (sameBits (lane0 (n), (float) a));
        ASSERT_TRUE (sameBits (lane1 (n), (float) b));
        // Widening the narrowed lanes must give exactly the double of each float, with no further
        // rounding.
        const D2 w = widen (n);
        ASSERT_TRUE (sameBits (lane0 (w), (double) (float) a));
        ASSERT_TRUE (sameBits (lane1 (w), (double) (float) b));
    }
}

#endif
