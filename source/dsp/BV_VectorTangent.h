#pragma once

namespace brevane::dsp
{

// std::tan of every value in place, several at a time (SLEEF's vector tangent, within 1 ulp
// of the exact result): AVX2 where wideLanesAvailable(), SSE2 otherwise. A value's result
// does not depend on where it sits in the array or how long the array is.
void tangentsInPlace (double* values, int count) noexcept;

// The two paths, for tests that compare them; the AVX2 one only where processorHasAvx2().
void tangentsInPlaceSse2 (double* values, int count) noexcept;
void tangentsInPlaceAvx2 (double* values, int count) noexcept;

} // namespace brevane::dsp
