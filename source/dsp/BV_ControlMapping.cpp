/*
 * Maps normalised knob values to engine settings: free-running or tempo-locked LFO rates, BBD
 * clock swing, wet share, linear gains and the right oscillator's phase offset, plus the sync
 * division names split once from their '|'-separated list.
 */
#include "BV_ControlMapping.h"

#include "BV_QuadratureOsc.h"

#include <algorithm>
#include <cmath>

namespace brevane
{

const std::array<std::string_view, numSyncDivisions>& syncDivisionNames()
{
    // Split once on first use; the views point into the literal, so they stay valid, and any names
    // past the last bar stay empty.
    static const auto names = [] {
        std::array<std::string_view, numSyncDivisions> split {};
        std::string_view rest (syncDivisionList);
        for (auto& name : split)
        {
            const auto bar = rest.find ('|');
            name = rest.substr (0, bar);
            rest = bar == std::string_view::npos ? std::string_view() : rest.substr (bar + 1);
        }
        return split;
    }();
    return names;
}

std::string_view syncDivisionName (int index)
{
    if (index < 0 || index >= numSyncDivisions)
        return {};

    return syncDivisionNames()[(size_t) index];
}

// The curves are powers taken in double with float constants; results are stored as float.

float freeRunningRateHz (float rateNormalised, float rateScale) noexcept
{
    // RATE 0 gives 0.295 Hz and RATE 1 gives 3.72 Hz, both times rateScale.
    const double curve = std::pow ((double) rateNormalised, 1.052763891438652);
    return (float) (((double) 0.295f + (double) 3.425f * curve) * (double) rateScale);
}

double syncedRateHz (double bpm, double beats) noexcept
{
    // For example, 120 BPM over a 1-beat division gives 120 / 60 / 1 = 2 Hz.
    return bpm / 60.0 / beats;
}

int syncIndexFor (float rateNormalised) noexcept
{
    // Truncates, so RATE 0.5 gives 13 ("1/1t") and RATE 1.0 gives 26, the last division.
    return std::clamp ((int) (rateNormalised * 26.0f), 0, numSyncDivisions - 1);
}

float depthSwingKHz (float depthNormalised) noexcept
{
    const double curve = std::pow ((double) depthNormalised, 1.2428565588848097);
    return (float) ((double) 3.4f + (double) 42.6f * curve);
}

float blendWetShare (float blendNormalised) noexcept
{
    const double curve = std::pow ((double) blendNormalised, 1.3550949032094861);
    return (float) ((double) 0.01f + (double) 0.99f * curve);
}

float gainToLinear (float decibels) noexcept
{
    if (decibels <= -100.0f)
        return 0.0f;

    return std::pow (10.0f, 0.05f * decibels);
}

float spreadPhase (float spreadNormalised) noexcept
{
    return (float) (BV_QuadratureOsc::tableSize - 1) * (spreadNormalised * 180.0f * (1.0f / 360.0f));
}

} // namespace brevane
