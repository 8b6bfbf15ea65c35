#pragma once

#include <array>
#include <string_view>

namespace brevane
{

// Data-sheet figures of one bucket-brigade delay chip.
struct BV_ChipModel
{
    std::string_view name;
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
