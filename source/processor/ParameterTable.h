/*
 * Lists the host parameters as a constant table. Each ParameterSpec row holds an identifier, a
 * name, a range, a default, a unit label and switch and randomise flags. ParameterIndex gives each
 * row's position, so code indexes the table with it.
 */
#pragma once

#include <array>

namespace brevane
{

// The twelve host parameters, in host index order. Identifiers and names are part of saved
// host projects and preset files: never rename or reorder them.
struct ParameterSpec
{
    const char* identifier;
    const char* name;
    float rangeStart;
    float rangeEnd;
    // Given in the row's own range, not normalised: Max Rate's 100 lies a third of the way through
    // 50..200.
    float defaultValue; // real units
    const char* unitLabel;
    bool isSwitch;
    bool randomisable;
};

enum ParameterIndex
{
    kHQ = 0,
    kPower,
    kRate,
    kDepth,
    kSync,
    kSpread,
    kBlend,
    kMaxRate,
    kMaxDepth,
    kInputGain,
    kOutputGain,
    kMix,
    // Stays last, so it counts the entries before it and sizes parameterTable.
    kNumParameters
};

// Rows must follow ParameterIndex order, because code looks them up by those indices. Switch rows
// use the 0..1 range.
inline constexpr std::array<ParameterSpec, kNumParameters> parameterTable { {
    { "HQ",     "HQ",          0.0f,    1.0f,   0.0f,   "",   true,  false },
    { "POWER",  "Power",       0.0f,    1.0f,   1.0f,   "",   true,  false },
    { "RATE",   "Rate",        0.0f,    100.0f, 50.0f,  "%",  false, true  },
    { "DEPTH",  "Depth",       0.0f,    100.0f, 50.0f,  "%",  false, true  },
    { "SYNC",   "Sync",        0.0f,    1.0f,   0.0f,   "",   true,  true  },
    { "SPREAD", "Spread",      0.0f,    100.0f, 0.0f,   "%",  false, true  },
    { "BLEND",  "Blend",       0.0f,    100.0f, 50.0f,  "%",  false, true  },
    { "RMAX",   "Max Rate",    50.0f,   200.0f, 100.0f, "%",  false, true  },
    { "DMAX",   "Max Depth",   50.0f,   200.0f, 100.0f, "%",  false, true  },
    { "IGAIN",  "Input Gain",  -24.0f,  24.0f,  0.0f,   "dB", false, false },
    { "OGAIN",  "Output Gain", -24.0f,  24.0f,  0.0f,   "dB", false, false },
    { "MIX",    "Mix",         0.0f,    100.0f, 100.0f, "%",  false, false },
} };

} // namespace brevane
