#include "BV_SimdTargets.h"

#include <hwy/highway.h>

#include <algorithm>

namespace brevane::dsp
{

std::vector<std::int64_t> runnableSimdTargets()
{
    auto targets = hwy::SupportedAndGeneratedTargets();
    // The target the build is for always runs, whatever the library reports: the portable
    // fallback on x86-64, NEON on aarch64 (Highway 1.0 counts NEON only with the AES extension,
    // which the Raspberry Pi 4 lacks and the engine does not use).
    if (std::find (targets.begin(), targets.end(), (std::int64_t) HWY_STATIC_TARGET) == targets.end())
        targets.push_back (HWY_STATIC_TARGET);
    return targets;
}

std::string simdTargetName (std::int64_t target)
{
    return hwy::TargetName (target);
}

std::string currentSimdTargetName()
{
    const auto targets = runnableSimdTargets();
    return targets.empty() ? std::string() : simdTargetName (targets.front());
}

ScopedSimdTarget::ScopedSimdTarget (std::int64_t target)
{
    hwy::SetSupportedTargetsForTest (target);
}

ScopedSimdTarget::~ScopedSimdTarget()
{
    hwy::SetSupportedTargetsForTest (0);
}

} // namespace brevane::dsp
