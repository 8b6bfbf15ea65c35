#pragma once

#include <algorithm>
#include <vector>

namespace brevane
{

// The recent input of one channel at the host rate. In HQ mode the switched-off pedal plays it
// back delayed by the whole-sample latency the host is told about, and switching HQ on primes
// the oversampler from it.
struct DryDelayLine
{
    int writeIndex = 0;
    std::vector<float> samples;

    void allocate (int capacity)
    {
        samples.assign ((size_t) (capacity > 1 ? capacity : 1), 0.0f);
        writeIndex = 0;
    }

    int capacity() const noexcept { return (int) samples.size(); }

    void push (float x) noexcept
    {
        samples[(size_t) writeIndex] = x;
        if (++writeIndex == capacity())
            writeIndex = 0;
    }

    void push (const float* x, int n) noexcept
    {
        // As n single pushes: whatever does not fit before the end wraps to the start, and of
        // more than `capacity` samples only the last ones stay, where single pushes leave them.
        if (n <= 0)
            return;

        if (n > capacity())
        {
            const auto skipped = n - capacity();
            x += skipped;
            writeIndex = (writeIndex + skipped) % capacity();
            n = capacity();
        }

        const auto first = std::min (n, capacity() - writeIndex);
        std::copy (x, x + first, samples.begin() + writeIndex);
        std::copy (x + first, x + n, samples.begin());
        writeIndex = (writeIndex + n) % capacity();
    }

    // The sample pushed `delay` pushes ago (0: the latest); delay must be below the capacity.
    float delayed (int delay) const noexcept
    {
        auto i = writeIndex - 1 - delay;
        if (i < 0)
            i += capacity();
        return samples[(size_t) i];
    }
};

} // namespace brevane
