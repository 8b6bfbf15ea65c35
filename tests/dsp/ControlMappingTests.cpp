/*
 * Checks the functions that turn normalised controls into engine values. These are the
 * free-running and tempo-synced sweep rates, the index and name of each sync division, the depth
 * swing, the blend wet share, dB gain and stereo spread phase. Each test compares results against
 * closed-form expectations or exact landmarks, mostly with tolerances relative to the expected
 * value.
 */
#include "dsp/BV_ControlMapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

using namespace brevane;

namespace
{
    int divisionIndex (std::string_view name)
    {
        // Position of a name in the division table, or −1 when absent so callers can assert on it.
        const auto& names = syncDivisionNames();
        const auto found = std::find (names.begin(), names.end(), name);
        return found == names.end() ? -1 : (int) (found - names.begin());
    }
} // namespace

TEST (ControlMapping, FreeRunningRate)
{
    struct Case { float rate, scale; double expectedHz; };
    // The rate follows 0.295 + 3.425 · rate^1.0528 Hz times the scale: rate 1 gives 3.72 Hz, and
    // scale 2 doubles it to 7.44.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.295 },
        { 1.0f, 1.0f, 3.72 },
        { 0.0f, 0.5f, 0.1475 },
        { 1.0f, 2.0f, 7.44 },
        { 0.5f, 1.0f, 0.295 + 3.425 * std::pow (0.5, 1.052763891438652) },
        { 0.25f, 1.5f, (0.295 + 3.425 * std::pow (0.25, 1.052763891438652)) * 1.5 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (freeRunningRateHz (c.rate, c.scale), c.expectedHz, 1e-6 * c.expectedHz) << c.rate << " x " << c.scale;

    // At rate 0 the result must be exactly 0.295, not merely within tolerance.
    EXPECT_EQ (freeRunningRateHz (0.0f, 1.0f), 0.295f);
}

TEST (ControlMapping, SyncedRateAtTheDefaultTempoRecord)
{
    struct Case { const char* name; double expectedHz; };
    // At 120 bpm a quarter-note beat lasts 0.5 s, so Hz = 2 / beats: "32x" spans 128 beats,
    // 0.015625 Hz, and "1/32t" a twelfth of a beat, 24 Hz.
    const Case cases[] = {
        { "32x", 0.015625 }, { "1/1", 0.5 }, { "1/2", 1.0 }, { "1/4", 2.0 }, { "1/8", 4.0 },
        { "1/16", 8.0 }, { "1/32", 16.0 }, { "1/4d", 2.0 / 1.5 }, { "1/32t", 24.0 }, { "1/8t", 6.0 },
    };

    const auto names = syncDivisionNames();
    for (const auto& c : cases)
    {
        const int index = divisionIndex (c.name);
        ASSERT_GE (index, 0) << c.name;
        EXPECT_NEAR (syncedRateHz (120.0, syncBeats[(size_t) index]), c.expectedHz, 1e-6 * c.expectedHz) << c.name;
    }
}

TEST (ControlMapping, SyncedRateFollowsTempoInQuarterNoteBeats)
{
    // The metre never scales a division: "1/4" at 120 bpm is 2 Hz in 3/4, 6/8 or 12/8 alike.
    struct Case { double bpm; double beats; double expectedHz; };
    // Hz = bpm / 60 / beats: 90 bpm over one beat gives 1.5 Hz, and 60 bpm over 128 beats gives
    // 1/128 Hz.
    const Case cases[] = {
        { 90.0, 1.0, 1.5 },
        { 123.5, 1.0, 123.5 / 60.0 },
        { 120.0, 1.0, 2.0 },
        { 120.0, 0.5, 4.0 },
        { 60.0, 128.0, 1.0 / 128.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (syncedRateHz (c.bpm, c.beats), c.expectedHz, 1e-12 * c.expectedHz) << c.bpm << " bpm";
}

TEST (ControlMapping, SyncIndexLandmarks)
{
    struct Case { float rate; int index; const char* name; };
    // The cases fit index = floor(rate × 26) over 27 divisions: 0.5 gives 13, 0.999 gives 25.97
    // and so 25, and only 1 reaches 26. The added 0.001 keeps 16/26 from landing just below 16 in
    // float.
    const Case cases[] = {
        { 0.0f, 0, "32x" },
        { 0.5f, 13, "1/1t" },
        { 0.999f, 25, "1/32" },
        { 1.0f, 26, "1/32t" },
        { 1.0f / 26.0f, 1, "16x" },
        { 16.0f / 26.0f + 0.001f, 16, "1/4" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (syncIndexFor (c.rate), c.index) << c.rate;
        EXPECT_EQ (syncDivisionName (syncIndexFor (c.rate)), std::string_view (c.name)) << c.rate;
    }
}

TEST (ControlMapping, DivisionTable)
{
    const auto names = syncDivisionNames();
    ASSERT_EQ ((int) names.size(), numSyncDivisions);
    std::string joined;
    for (const auto name : names)
        joined += (joined.empty() ? "" : "|") + std::string (name);
    EXPECT_EQ (joined, syncDivisionList);
    // Indices outside 0 to 26 yield an empty name.
    EXPECT_EQ (syncDivisionName (-1), std::string_view());
    EXPECT_EQ (syncDivisionName (27), std::string_view());

    // Longest first, strictly falling, with exact thirds for the triplets.
    for (size_t i = 1; i < syncBeats.size(); ++i)
        EXPECT_LT (syncBeats[i], syncBeats[i - 1]) << names[(int) i];

    EXPECT_EQ (syncBeats[(size_t) divisionIndex ("1/1t")], 5.0 / 3.0);
    EXPECT_EQ (syncBeats[(size_t) divisionIndex ("1/16t")], 1.0 / 6.0);
}

TEST (ControlMapping, DepthSwingBlendAndGainEnds)
{
    struct Case { const char* what; float value, expected, tolerance; };
    // Depth swing is 3.4 + 42.6 · d^1.2429 kHz and wet share 0.01 + 0.99 · b^1.3551, so neither
    // reaches 0. Gain is plain dB to linear down to −99.9 dB, about 1e-5, and exactly 0 from −100
    // dB down.
    const Case cases[] = {
        { "depth 0", depthSwingKHz (0.0f), 3.4f, 0.0f },
        { "depth 1", depthSwingKHz (1.0f), 46.0f, 1e-5f },
        { "depth 0.5", depthSwingKHz (0.5f), (float) (3.4 + 42.6 * std::pow (0.5, 1.2428565588848097)), 1e-5f },
        { "blend 0", blendWetShare (0.0f), 0.01f, 0.0f },
        { "blend 1", blendWetShare (1.0f), 1.0f, 1e-7f },
        { "blend 0.5", blendWetShare (0.5f), (float) (0.01 + 0.99 * std::pow (0.5, 1.3550949032094861)), 1e-7f },
        { "gain -24 dB", gainToLinear (-24.0f), 0.0630957f, 1e-6f },
        { "gain 0 dB", gainToLinear (0.0f), 1.0f, 0.0f },
        { "gain +24 dB", gainToLinear (24.0f), 15.848932f, 1e-4f },
        { "gain -99.9 dB", gainToLinear (-99.9f), 1.0115795e-5f, 1e-10f },
        { "gain -100 dB", gainToLinear (-100.0f), 0.0f, 0.0f },
        { "gain -300 dB", gainToLinear (-300.0f), 0.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.value, c.expected, c.tolerance) << c.what;
}

TEST (ControlMapping, SpreadPhase)
{
    struct Case { float spread, phase; };
    // The phase is 2047.5 times the spread, linear from 0.
    for (const auto c : { Case { 0.0f, 0.0f }, Case { 1.0f, 2047.5f }, Case { 0.5f, 1023.75f }, Case { 0.25f, 511.875f } })
        EXPECT_FLOAT_EQ (spreadPhase (c.spread), c.phase) << c.spread;

    // Full spread must give 2047.5 exactly, not just within float tolerance.
    EXPECT_EQ (spreadPhase (1.0f), 2047.5f);
}
