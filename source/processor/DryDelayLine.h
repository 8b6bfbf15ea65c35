#pragma once

#include <vector>

namespace brevane
{

// Ring buffer that delays the dry signal by the oversampler's (fractional) latency in HQ mode.
struct DryDelayLine
{
    int capacity = 0;
    int writeIndex = 0;
    std::vector<float> samples;

    void allocate (int newCapacity)
    {
        capacity = newCapacity > 1 ? newCapacity : 1;
        samples.assign ((size_t) capacity, 0.0f);
        writeIndex = 0;
    }

    // The sample `latency` samples before the slot about to be written, linearly interpolated;
    // called before write(), so the result lies latency + 1 samples behind the current input.
    float read (float latency) const noexcept
    {
        if (capacity == 0)
            return 0.0f;

        auto pos = (float) writeIndex - latency;
        if (pos >= (float) capacity) pos -= (float) capacity;
        if (pos < 0.0f)              pos += (float) capacity;

        const auto k = (int) pos;
        const auto f = pos - (float) k;
        const auto i1 = wrap (k - 1);
        const auto i2 = wrap (k);
        return (1.0f - f) * samples[(size_t) i1] + f * samples[(size_t) i2];
    }

    void write (float x) noexcept
    {
        if (capacity == 0)
            return;

        const auto k = writeIndex % capacity;
        samples[(size_t) k] = x;
        writeIndex = k + 1;
    }

private:
    int wrap (int i) const noexcept
    {
        while (i >= capacity) i -= capacity;
        while (i < 0)         i += capacity;
        return i;
    }
};

} // namespace brevane
