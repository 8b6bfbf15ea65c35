#include "BV_SimdTargets.h"

#include <hwy/highway.h>

#include <algorithm>

namespace brevane::dsp
{

std::vector<std::int64_t> runnableSimdTargets()
{
    auto targets = hwy::SupportedAndGeneratedTargets();
    // The portable fallback is always there, whatever the library reports.
    if ((HWY_TARGETS & HWY_EMU128) != 0 && std::find (targets.begin(), targets.end(), (std::int64_t) HWY_EMU128) == targets.end())
        targets.push_back (HWY_EMU128);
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
