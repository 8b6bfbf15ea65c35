#pragma once

namespace brevane::dsp
{

// std::tan of every value in place, several at a time (SLEEF's vector tangent, within 1 ulp
// of the exact result): AVX2 where the processor has it, SSE2 otherwise. A value's result
// does not depend on where it sits in the array or how long the array is.
void tangentsInPlace (double* values, int count) noexcept;

// The two paths, for tests that compare them on any machine; the AVX2 one only where
// hasAvx2Tangents() says it can run.
void tangentsInPlaceSse2 (double* values, int count) noexcept;
void tangentsInPlaceAvx2 (double* values, int count) noexcept;
bool hasAvx2Tangents() noexcept;

} // namespace brevane::dsp
