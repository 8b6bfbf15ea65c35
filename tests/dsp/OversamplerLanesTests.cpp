// The oversampler's lanes (both channels, both allpass paths side by side) compute on every
// SIMD target what the polyphase filters compute one channel and one path at a time. (The
// JUCE-linked suite holds the design and the result to juce::dsp::Oversampling itself.)

#include "dsp/BV_Oversampler4x.h"
#include "dsp/BV_Random.h"
#include "dsp/BV_SimdTargets.h"

#include "DspTestUtils.h"

#include <gtest/gtest.h>

#include <vector>

using namespace brevane;

namespace
{
    // One 2x stage for one channel, a path at a time, states snapped to zero after each block.
    struct PlainStage
    {
        // A reference to the design's coefficients, so the design must outlive the stage; here it
        // comes from BV_Oversampler4x::design(). direct and delayed hold one state per allpass
        // coefficient of each path.
        const BV_Oversampler4x::Filter& filter;
        std::vector<float> direct, delayed;
        float delayedOutput = 0.0f;

        explicit PlainStage (const BV_Oversampler4x::Filter& f)
            : filter (f), direct (f.direct.size()), delayed (f.delayed.size()) {}

        // A chain of first-order allpasses, each computing y = a·x + s and then s = x − a·y. With
        // a = 0.5, s = 0 and x = 1, this gives y = 0.5 and a new state of 0.75.
        static float allpasses (const std::vector<float>& coefficients, std::vector<float>& states, float x)
        {
            for (size_t k = 0; k < coefficients.size(); ++k)
            {
                const float y = coefficients[k] * x + states[k];
                states[k] = x - coefficients[k] * y;
                x = y;
            }
            return x;
        }

        // Values within ±1e-8 become zero, and NaN does too, because both comparisons fail for it.
        // The test's 1e-9 blocks fall in this window, so bit equality there needs the oversampler
        // to snap its states the same way.
        void snap()
        {
            for (auto* states : { &direct, &delayed })
                for (auto& v : *states)
                    if (! (v < -1.0e-8f || v > 1.0e-8f))
                        v = 0.0f;
        }

        // Both paths get the same input sample; the direct path fills the even output and the
        // delayed path the odd one, doubling the rate.
        std::vector<float> up (const std::vector<float>& in)
        {
            std::vector<float> out (2 * in.size());
            for (size_t i = 0; i < in.size(); ++i)
            {
                out[2 * i] = allpasses (filter.direct, direct, in[i]);
                out[2 * i + 1] = allpasses (filter.delayed, delayed, in[i]);
            }
            snap();
            return out;
        }

        // Each output averages the direct path's result for this pair with the delayed path's
        // result from the previous pair. delayedOutput carries that value across blocks, so the
        // delayed branch always lands one output later.
        std::vector<float> down (const std::vector<float>& in)
        {
            std::vector<float> out (in.size() / 2);
            for (size_t i = 0; i < out.size(); ++i)
            {
                const float directOutput = allpasses (filter.direct, direct, in[2 * i]);
                out[i] = (delayedOutput + directOutput) * 0.5f;
                delayedOutput = allpasses (filter.delayed, delayed, in[2 * i + 1]);
            }
            snap();
            return out;
        }
    };
} // namespace

TEST (OversamplerLanes, ComputeWhatThePathsComputeOneAtATime)
{
    const auto& design = BV_Oversampler4x::design();

    for (const auto target : dsp::runnableSimdTargets())
        for (const int channels : { 1, 2 })
        {
            const dsp::ScopedSimdTarget limit (target);
            SCOPED_TRACE (dsp::simdTargetName (target) + (channels == 2 ? " stereo" : " mono"));

            BV_Oversampler4x ours;
            ours.prepare (300);
            // Two 2x stages per channel in each direction make the 4x.
            std::vector<PlainStage> up[2], down[2];
            for (int c = 0; c < channels; ++c)
                for (int s = 0; s < 2; ++s)
                {
                    up[c].emplace_back (design.up[s]);
                    down[c].emplace_back (design.down[s]);
                }

            BV_Random random (21);
            for (int block = 0; block < 40; ++block)
            {
                // Block lengths vary so that state carried across blocks of any size is checked,
                // not only the state of full blocks.
                const int n = 1 + random.nextInt (300);
                std::vector<float> input[2];
                for (int c = 0; c < channels; ++c)
                {
                    input[c].resize ((size_t) n);
                    for (auto& x : input[c])
                        x = (block % 5 == 4 ? 1e-9f : 1.0f) * (2.0f * random.nextFloat() - 1.0f);
                }

                // For mono, both pointers name channel 0.
                const float* in[2] = { input[0].data(), input[channels - 1].data() };
                float* const* fourTimes = ours.processSamplesUp (in, channels, n);
                for (int c = 0; c < channels; ++c)
                {
                    // Upsampling runs stage 0 then stage 1; the way down, at 852, runs them in the
                    // opposite order.
                    const auto expected = up[c][1].up (up[c][0].up (input[c]));
                    for (int i = 0; i < 4 * n; ++i)
                        ASSERT_TRUE (dsp_test::sameBits (fourTimes[c][i], expected[(size_t) i])) << "up, block " << block << " at " << i;
                    for (int i = 0; i < 4 * n; ++i)
                        fourTimes[c][i] *= 0.5f; // something for the way down
                }

                std::vector<float> halved[2];
                for (int c = 0; c < channels; ++c)
                    halved[c].assign (fourTimes[c], fourTimes[c] + 4 * n);
                // The downsampled result is written back over the input vectors, which the check
                // below reads.
                float* out[2] = { input[0].data(), input[channels - 1].data() };
                ours.processSamplesDown (out, channels, n);
                for (int c = 0; c < channels; ++c)
                {
                    const auto expected = down[c][0].down (down[c][1].down (halved[c]));
                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE (dsp_test::sameBits (input[c][(size_t) i], expected[(size_t) i])) << "down, block " << block << " at " << i;
                }
            }
        }
}
