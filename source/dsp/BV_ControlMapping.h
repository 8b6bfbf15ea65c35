#pragma once

#include <array>
#include <string_view>

namespace brevane
{

// Parameter values (normalised 0..1 unless stated) to engine settings.

inline constexpr int numSyncDivisions = 27;

// Quarter-note beats per LFO cycle of each tempo division, longest first. The triplets are
// exact thirds: a rounded one drifts off the beat grid as the song goes on. "1/1t" is 5/3 so
// the list keeps falling.
inline constexpr std::array<double, numSyncDivisions> syncBeats {
    128.0, 64.0, 32.0, 28.0, 24.0, 20.0, 16.0, 12.0, 8.0, 6.0, 4.0, 3.0, 2.0, 5.0 / 3.0,
    1.5, 4.0 / 3.0, 1.0, 0.75, 2.0 / 3.0, 0.5, 0.375, 1.0 / 3.0, 0.25, 0.1875, 1.0 / 6.0, 0.125, 1.0 / 12.0
};

inline constexpr const char* syncDivisionList =
    "32x|16x|8x|7x|6x|5x|4x|3x|2x|1/1d|1/1|1/2d|1/2|1/1t|1/4d|1/2t|1/4|1/8d|1/4t|1/8|1/16d|1/8t|1/16|1/32d|1/16t|1/32|1/32t";

// The division names in table order; an index outside 0..26 gives an empty string.
const std::array<std::string_view, numSyncDivisions>& syncDivisionNames();
std::string_view syncDivisionName (int index);

// Free-running LFO rate in Hz; rateScale is "RMAX" / 100 (0.5 .. 2).
float freeRunningRateHz (float rateNormalised, float rateScale) noexcept;

// Tempo-locked LFO rate in Hz for a division of `beats` quarter-note beats. The divisions are
// note values, so the time signature plays no part.
double syncedRateHz (double bpm, double beats) noexcept;

// Host tempos outside this range are taken as its nearest end.
inline constexpr double minimumBpm = 1.0, maximumBpm = 999.0;

// Division index 0..26 chosen by the "RATE" knob in synchronised mode.
int syncIndexFor (float rateNormalised) noexcept;

// BBD clock swing in kHz, 3.4 .. 46.
float depthSwingKHz (float depthNormalised) noexcept;

// Wet share inside the engine, 0.01 .. 1: the wet path never fades out completely.
float blendWetShare (float blendNormalised) noexcept;

// dB to a linear factor; -100 dB and below is silence.
float gainToLinear (float decibels) noexcept;

// Phase of the right oscillator, in table entries, for a "SPREAD" value: 0 .. half a cycle.
float spreadPhase (float spreadNormalised) noexcept;

} // namespace brevane
