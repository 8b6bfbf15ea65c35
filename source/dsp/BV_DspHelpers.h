#pragma once

#include <cstring>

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

    // Runs body (i, load, store) for i in [0, n): at steps of four where the compiler has vector
    // types (load and store then move four floats, whose operators work lane by lane exactly as
    // on one float), then one at a time.
    template <typename Body>
    inline void forEachInQuads (int n, Body&& body) noexcept
    {
        int i = 0;
       #if defined(__GNUC__)
        typedef float Quad __attribute__ ((vector_size (16)));
        const auto loadQuad = [] (const float* p) {
            Quad q;
            std::memcpy (&q, p, sizeof (q));
            return q;
        };
        const auto storeQuad = [] (float* p, Quad q) { std::memcpy (p, &q, sizeof (q)); };
        for (; i + 4 <= n; i += 4)
            body (i, loadQuad, storeQuad);
       #endif
        const auto loadOne = [] (const float* p) { return *p; };
        const auto storeOne = [] (float* p, float x) { *p = x; };
        for (; i < n; ++i)
            body (i, loadOne, storeOne);
    }
} // namespace dsp

} // namespace brevane
