#pragma once

namespace brevane
{

namespace dsp
{
    constexpr double pi = 3.141592653589793238462643383279502884;

    // 0.43 as a float constant, widened (0.4300000071525574).
    constexpr double limitFactor = (double) 0.43f;

    // Highest corner a section may be designed at: 19 kHz from 44.1 kHz up, else a fixed
    // fraction of the rate so low rates keep the corner clear of Nyquist.
    inline double frequencyLimitFor (double sampleRate) noexcept
    {
        return sampleRate < 44100.0 ? limitFactor * sampleRate : 19000.0;
    }
} // namespace dsp

} // namespace brevane
