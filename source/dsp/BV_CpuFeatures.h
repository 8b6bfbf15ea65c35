#pragma once

namespace brevane::dsp
{

// Whether this processor has AVX2 and FMA (the compiler's check includes the OS saving the
// AVX registers).
bool processorHasAvx2() noexcept;

// Whether the engine's wide paths run: the processor has AVX2 and nothing has limited the
// process to SSE2. Tests limit it, to check the SSE2 paths on any machine.
bool wideLanesAvailable() noexcept;
void limitToSse2 (bool limit) noexcept;

} // namespace brevane::dsp
