// The vector tangent the anti-alias corners use: within 2 ulp of std::tan on the engine's
// whole range of arguments (SLEEF's bound is 1 ulp of the exact value, the C library's under
// 1), on both paths, and the same for a value wherever it sits in an array.

#include "dsp/BV_CpuFeatures.h"
#include "dsp/BV_VectorTangent.h"

#include "DspTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace brevane;

namespace
{
    std::int64_t ulpDistance (double a, double b)
    {
        std::int64_t x, y;
        std::memcpy (&x, &a, sizeof (x));
        std::memcpy (&y, &b, sizeof (y));
        return x > y ? x - y : y - x; // both positive here
    }

    // pi f / rate for corners from 1 Hz up to just below Nyquist at the lowest rate.
    std::vector<double> engineArguments()
    {
        std::vector<double> args;
        for (double f = 1.0; f < 15990.0; f *= 1.0007)
            for (double rate : { 32000.0, 44100.0, 48000.0, 176400.0, 192000.0 })
                args.push_back (dsp_test::pi * (double) (float) f / rate);
        return args;
    }

    struct Path
    {
        const char* name;
        void (*run) (double*, int) noexcept;
    };

    class VectorTangent : public ::testing::TestWithParam<Path> {};
} // namespace

TEST_P (VectorTangent, StaysWithinTwoUlpOfStdTan)
{
    const auto& path = GetParam();
    if (path.run == &dsp::tangentsInPlaceAvx2 && ! dsp::processorHasAvx2())
        GTEST_SKIP() << "no AVX2 here";

    const auto args = engineArguments();
    auto values = args;
    path.run (values.data(), (int) values.size());

    std::int64_t worst = 0;
    for (size_t i = 0; i < args.size(); ++i)
        worst = std::max (worst, ulpDistance (values[i], std::tan (args[i])));
    EXPECT_LE (worst, 2) << path.name;
}

TEST_P (VectorTangent, AValueGetsOneResultWhereverItSits)
{
    const auto& path = GetParam();
    if (path.run == &dsp::tangentsInPlaceAvx2 && ! dsp::processorHasAvx2())
        GTEST_SKIP() << "no AVX2 here";

    const auto args = engineArguments();
    for (const int length : { 1, 2, 3, 5, 7, 64, 129 })
    {
        for (int offset = 0; offset < 9; ++offset)
        {
            std::vector<double> values (args.begin() + offset * 97, args.begin() + offset * 97 + length);
            path.run (values.data(), length);

            for (int i = 0; i < length; ++i)
            {
                double alone = args[(size_t) (offset * 97 + i)];
                path.run (&alone, 1);
                ASSERT_TRUE (dsp_test::sameBits (values[(size_t) i], alone)) << path.name << " length " << length << " index " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Paths, VectorTangent,
                          ::testing::Values (Path { "SSE2", &dsp::tangentsInPlaceSse2 },
                                             Path { "AVX2", &dsp::tangentsInPlaceAvx2 },
                                             Path { "dispatched", &dsp::tangentsInPlace }),
                          [] (const ::testing::TestParamInfo<Path>& p) { return std::string (p.param.name); });
