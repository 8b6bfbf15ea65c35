#pragma once

#include "controls/BV_ParameterView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Common base of the plug-in's parameters: a normalised value over a linear real range, plus
// the run-time flags the context menu and the preset randomiser use. Every field that another
// thread may read while it changes is atomic. The controls see it through its view.
class BV_FloatParameterBase : public juce::AudioProcessorParameterWithID,
                              public brevane::BV_ParameterView
{
public:
    BV_FloatParameterBase (const juce::String& identifier,
                           const juce::String& parameterName,
                           juce::NormalisableRange<float> realRange,
                           const juce::String& unit,
                           float defaultRealValue)
        : juce::AudioProcessorParameterWithID (juce::ParameterID { identifier, 1 },
                                               parameterName,
                                               juce::AudioProcessorParameterWithIDAttributes().withLabel (unit)),
          defaultValue (defaultRealValue),
          displayName (parameterName),
          unitLabel (unit),
          range (realRange)
    {
    }

    float getValue() const override { return value.load (std::memory_order_relaxed); }
    float getDefaultValue() const override { return range.convertTo0to1 (defaultValue); }
    juce::String getName (int) const override { return displayName; }
    juce::String getLabel() const override { return {}; }

    float getRealValue() const { return range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, getValue())); }
    int getRealValueRounded() const { return juce::roundToInt (getRealValue()); }

    // The one threshold of the switches, shared by their text, the engine and the editor.
    static bool isOnValue (float normalised) noexcept { return normalised >= 0.5f; }
    bool isSwitchedOn() const noexcept { return isOnValue (getValue()); }

    const juce::NormalisableRange<float>& getRange() const noexcept { return range; }
    const juce::String& getUnitLabel() const noexcept { return unitLabel; }

    // The view: the host's texts, whatever length a control has room for.
    juce::String getParameterName() const override { return displayName; }
    float getNormalisedValue() const override { return getValue(); }
    juce::String textForValue (float normalisedValue) const override { return getText (normalisedValue, 1024); }
    float valueForText (const juce::String& text) const override { return getValueForText (text); }

    const float defaultValue;
    std::atomic<bool> randomisable { true };

protected:
    std::atomic<float> value { 0.0f };
    const juce::String displayName;
    const juce::String unitLabel;
    const juce::NormalisableRange<float> range;
};
