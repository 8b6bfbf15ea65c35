/*
 * Decides whether the wide AVX2 paths may run: the processor check is made once and cached, while
 * a relaxed atomic flag lets tests force the SSE2 paths at any time.
 */
#include "BV_CpuFeatures.h"

#include <atomic>

namespace brevane::dsp
{

namespace
{
    std::atomic<bool> limitedToSse2 { false };
}

bool processorHasAvx2() noexcept
{
    static const bool available = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return available;
}

bool wideLanesAvailable() noexcept
{
    return processorHasAvx2() && ! limitedToSse2.load (std::memory_order_relaxed);
}

void limitToSse2 (bool limit) noexcept
{
    limitedToSse2.store (limit, std::memory_order_relaxed);
}

} // namespace brevane::dsp
