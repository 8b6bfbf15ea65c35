#pragma once

#include "processor/StateDocument.h"
#include "processor/VessmorAudioProcessor.h"

#include <array>

namespace vessmor::factory
{

// Real parameter values, in parameter order:
// HQ, Power, Rate %, Depth %, Sync, Spread %, Blend %, Max Rate %, Max Depth %, Input Gain dB,
// Output Gain dB, Mix %. With Sync on, Rate picks the tempo division (index = trunc(Rate% * 0.26)).
using Values = std::array<float, brevane::kNumParameters>;

struct FactoryPreset
{
    const char* name;
    Values values;
};

constexpr Values defaultValues()
{
    Values values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = brevane::parameterTable[i].defaultValue;
    return values;
}

//                                          HQ Pwr  Rate Depth Sync Sprd Blend RMax DMax  InG   OutG  Mix
inline const std::array<FactoryPreset, 13> bank { {
    { "00 - INIT",                   defaultValues() },
    { "01 - Subtle Doubler",         { 0, 1,  20.0, 15.0, 0,  25.0, 40.0,  60, 60,   0.0,  0.0,  45.0 } },
    { "02 - Classic Stereo Chorus",  { 0, 1,  40.0, 55.0, 0,  50.0, 50.0, 100, 100,  0.0,  0.0, 100.0 } },
    { "03 - Slow Lush",              { 0, 1,  10.0, 80.0, 0,  75.0, 55.0,  60, 140,  0.0, -1.0, 100.0 } },
    { "04 - Fast Warble",            { 0, 1,  85.0, 45.0, 0,  20.0, 50.0, 180, 90,   0.0,  0.0, 100.0 } },
    { "05 - True Vibrato",           { 0, 1,  55.0, 40.0, 0,   0.0, 100.0, 130, 80,  0.0,  0.0, 100.0 } },
    { "06 - Synced Quarter Pulse",   { 0, 1,  63.5, 60.0, 1,  50.0, 55.0, 100, 100,  0.0,  0.0, 100.0 } },
    { "07 - Synced Eighth Shimmer",  { 0, 1,  75.0, 45.0, 1,  25.0, 50.0, 100, 90,   0.0,  0.0,  80.0 } },
    { "08 - Wide Spread",            { 0, 1,  30.0, 50.0, 0, 100.0, 50.0,  80, 110,  0.0,  0.0, 100.0 } },
    { "09 - Dark Lo-Fi",             { 0, 1,  35.0, 65.0, 0,  40.0, 60.0,  90, 130, -10.0, 6.0, 100.0 } },
    { "10 - Keys Ensemble",          { 0, 1,  45.0, 35.0, 0,  70.0, 45.0, 120, 80,   0.0,  0.0,  80.0 } },
    { "11 - Mix Bus Width",          { 0, 1,  25.0, 20.0, 0, 100.0, 30.0,  70, 70,   0.0,  0.0,  30.0 } },
    { "12 - Seasick Tape",           { 0, 1,  18.0, 100.0, 0, 10.0, 100.0, 60, 200,  0.0,  0.0, 100.0 } },
} };

// The preset file text of one entry, produced the way the product saves a preset: the
// processor's state document in its preset form, named after the file.
inline juce::String renderPreset (VessmorAudioProcessor& processor, const FactoryPreset& preset)
{
    for (size_t i = 0; i < preset.values.size(); ++i)
    {
        auto* parameter = processor.parameters[i];
        parameter->locked = false;
        parameter->setValueNotifyingHost (parameter->getRange().convertTo0to1 (preset.values[i]));
    }

    return brevane::state::toPresetFileText (*processor.createPresetDocument (preset.name));
}

inline juce::String fileNameFor (const FactoryPreset& preset)
{
    return juce::String (preset.name) + ".bvp";
}

} // namespace vessmor::factory
