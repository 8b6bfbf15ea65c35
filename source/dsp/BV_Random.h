#pragma once

#include <cstdint>
#include <limits>

namespace brevane
{

// The 48-bit linear congruential generator of juce::Random, float draws included: a seeded
// render reproduces the dither and random shapes it always made.
class BV_Random
{
public:
    // Seeded from the system's entropy, so unseeded instances differ.
    BV_Random();
    explicit BV_Random (std::int64_t initialSeed) noexcept : seed (initialSeed) {}

    void setSeed (std::int64_t newSeed) noexcept { seed = newSeed; }
    std::int64_t getSeed() const noexcept { return seed; }

    int nextInt() noexcept
    {
        seed = (std::int64_t) ((((std::uint64_t) seed) * 0x5deece66dULL + 11) & 0xffffffffffffULL);
        return (int) (seed >> 16);
    }

    // 0 .. maxValue - 1; maxValue must be positive.
    int nextInt (int maxValue) noexcept
    {
        return (int) ((((unsigned int) nextInt()) * (std::uint64_t) maxValue) >> 32);
    }

    // 0 (inclusive) .. 1 (exclusive).
    float nextFloat() noexcept
    {
        // Division by 2^32, a power of two: the same float as a multiplication by 2^-32.
        const auto result = (float) (std::uint32_t) nextInt() * 2.3283064365386963e-10f;
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

private:
    std::int64_t seed;
};

} // namespace brevane
