#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <vector>

namespace vessmor_test
{

// Magnitude in dB of the transfer function from `in` to `out` at each frequency, as a
// measuring microphone would take it: Hann-windowed frames with half overlap, cross spectrum
// over input power (Welch). Noise the system adds on its own averages out.
inline std::vector<double> transferMagnitudeDb (const float* in, const float* out, int numSamples, double sampleRate,
                                                const std::vector<double>& frequencies)
{
    constexpr int order = 12;
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann, false);

    std::vector<std::complex<double>> cross (size / 2 + 1);
    std::vector<double> power (size / 2 + 1);
    std::vector<float> x (2 * size), y (2 * size);

    for (int start = 0; start + size <= numSamples; start += size / 2)
    {
        std::copy (in + start, in + start + size, x.begin());
        std::copy (out + start, out + start + size, y.begin());
        window.multiplyWithWindowingTable (x.data(), size);
        window.multiplyWithWindowingTable (y.data(), size);
        fft.performRealOnlyForwardTransform (x.data());
        fft.performRealOnlyForwardTransform (y.data());

        for (int k = 0; k <= size / 2; ++k)
        {
            const std::complex<double> X (x[(size_t) (2 * k)], x[(size_t) (2 * k + 1)]);
            const std::complex<double> Y (y[(size_t) (2 * k)], y[(size_t) (2 * k + 1)]);
            cross[(size_t) k] += Y * std::conj (X);
            power[(size_t) k] += std::norm (X);
        }
    }

    std::vector<double> result;
    for (auto f : frequencies)
    {
        // A few neighbouring bins together steady the estimate.
        const auto centre = (int) std::lround (f * size / sampleRate);
        std::complex<double> c;
        double p = 0.0;
        for (int k = centre - 2; k <= centre + 2; ++k)
        {
            c += cross[(size_t) k];
            p += power[(size_t) k];
        }
        result.push_back (20.0 * std::log10 (std::abs (c) / p));
    }
    return result;
}

} // namespace vessmor_test
