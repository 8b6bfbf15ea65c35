#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace brevane
{

// Data-sheet figures of one bucket-brigade delay chip.
struct BV_ChipModel
{
    juce::String name;
    int stages;
    float minDelayMs;
    float maxDelayMs;
    float dynamicRangeDb;
    float thdPercent;
    float cutoffHz;
};

inline constexpr int numChipModels = 12;

const std::array<BV_ChipModel, numChipModels>& chipModels();

// The chip the engine is built with ("MN3007").
const BV_ChipModel& activeChipModel();

} // namespace brevane
