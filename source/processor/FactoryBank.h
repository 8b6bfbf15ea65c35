#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace brevane::factory
{
// One preset of the factory bank built into the binary, named like its file in the installed
// bank ("00 - INIT").
struct Program
{
    juce::String name;
    juce::String documentText;
};

// The bank in file-name order.
const std::vector<Program>& programs();
} // namespace brevane::factory
