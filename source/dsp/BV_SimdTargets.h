#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brevane::dsp
{

// The SIMD targets the engine's block paths are built for that this processor can run, best
// first (Highway's target bits). The engine runs the first unless a test limits it.
std::vector<std::int64_t> runnableSimdTargets();
std::string simdTargetName (std::int64_t target);

// The target the engine runs now.
std::string currentSimdTargetName();

// Limits the engine to one target while it lives, so tests can run every one.
class ScopedSimdTarget
{
public:
    explicit ScopedSimdTarget (std::int64_t target);
    ~ScopedSimdTarget();

    ScopedSimdTarget (const ScopedSimdTarget&) = delete;
    ScopedSimdTarget& operator= (const ScopedSimdTarget&) = delete;
};

} // namespace brevane::dsp
