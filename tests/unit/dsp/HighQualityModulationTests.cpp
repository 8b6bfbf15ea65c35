// In HQ the modulation steps at the host rate and is interpolated across the four engine
// samples of a host frame; the audio path and its dither still step every engine sample. Its
// output must stay within -90 dB (of the output's RMS) of the engine that steps everything four
// times per host frame, on the demo phrase and at the fastest, deepest sweep.

#include "dsp/BV_BBDChannel.h"
#include "dsp/BV_ControlMapping.h"
#include "dsp/BV_Oversampler4x.h"

#include "../../../tools/render/DemoPhrase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

using namespace brevane;

namespace
{
    struct Sweep
    {
        const char* name;
        float rate, depth, rateScale, depthScale;
    };

    // The demo phrase through oversampler, channels and back at 48 kHz, all wet: the channels
    // either step their modulation per engine sample (oversampling 1 at the 4x rate) or per
    // host frame (oversampling 4).
    std::vector<std::vector<float>> render (const juce::AudioBuffer<float>& input, const Sweep& sweep, int oversampling)
    {
        constexpr double hostRate = 48000.0;
        constexpr int block = 256;
        BV_Oversampler4x oversampler;
        oversampler.prepare (block);

        BV_BBDChannel channels[2];
        for (int c = 0; c < 2; ++c)
        {
            auto& ch = channels[c];
            ch.prepare (hostRate * BV_Oversampler4x::factor, oversampling);
            ch.setDitherSeed (7 + c);
            ch.rateScale = sweep.rateScale;
            ch.oscillator.setRate (freeRunningRateHz (sweep.rate, sweep.rateScale));
            ch.depthSmoother.setTarget (depthSwingKHz (sweep.depth));
            ch.depthScaleSmoother.setTarget (sweep.depthScale);
            ch.blendSmoother.setTarget (blendWetShare (0.5f));
            ch.snapSmoothersToTargets();
        }
        channels[1].oscillator.phase = spreadPhase (0.5f);

        std::vector<std::vector<float>> out (2, std::vector<float> ((size_t) input.getNumSamples()));
        std::vector<float> l (block), r (block);
        for (int start = 0; start + block <= input.getNumSamples(); start += block)
        {
            std::copy_n (input.getReadPointer (0) + start, block, l.begin());
            std::copy_n (input.getReadPointer (1) + start, block, r.begin());
            const float* in[2] = { l.data(), r.data() };
            float* const* up = oversampler.processSamplesUp (in, 2, block);
            const int n = BV_Oversampler4x::factor * block;

            if (oversampling == 1)
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        up[c][i] = channels[c].processSample (up[c][i], 1.0f, 1.0f);
            else
                BV_BBDChannel::processStereo (channels[0], channels[1], up[0], up[1], n, 1.0f, 1.0f);

            float* io[2] = { l.data(), r.data() };
            oversampler.processSamplesDown (io, 2, block);
            for (int c = 0; c < 2; ++c)
                std::copy (io[c], io[c] + block, out[(size_t) c].begin() + start);
        }
        return out;
    }

    double differenceDb (const std::vector<std::vector<float>>& exact, const std::vector<std::vector<float>>& hq)
    {
        double signal = 0.0, difference = 0.0;
        for (size_t c = 0; c < exact.size(); ++c)
            for (size_t i = 0; i < exact[c].size(); ++i)
            {
                signal += (double) exact[c][i] * exact[c][i];
                const double d = (double) hq[c][i] - exact[c][i];
                difference += d * d;
            }
        return 10.0 * std::log10 (difference / signal);
    }

    class HighQualityModulation : public ::testing::TestWithParam<Sweep> {};
} // namespace

TEST_P (HighQualityModulation, StaysWithin90dBOfTheEngineThatModulatesEverySample)
{
    const auto input = vessmor::makeDemoPhrase (48000.0);
    const auto exact = render (input, GetParam(), 1);
    const auto hq = render (input, GetParam(), BV_Oversampler4x::factor);

    const auto db = differenceDb (exact, hq);
    std::cout << GetParam().name << ": difference " << db << " dB of the output's RMS\n";
    EXPECT_LT (db, -90.0);
}

INSTANTIATE_TEST_SUITE_P (Sweeps, HighQualityModulation,
                          ::testing::Values (Sweep { "Demo", 0.5f, 0.5f, 1.0f, 1.0f },
                                             Sweep { "FastAndDeep", 1.0f, 1.0f, 1.0f, 1.0f },
                                             Sweep { "FastestAndDeepestAtTheScalesEnds", 1.0f, 1.0f, 2.0f, 2.0f }),
                          [] (const ::testing::TestParamInfo<Sweep>& p) { return std::string (p.param.name); });
