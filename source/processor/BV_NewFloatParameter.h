#pragma once

#include "BV_FloatParameterBase.h"

class VessmorAudioProcessor;

namespace brevane
{

// The one concrete parameter class. Its value changes tell the owning processor to recompute
// the engine settings at the next block; the switches, RATE and SPREAD have extra duties.
class BV_NewFloatParameter final : public BV_FloatParameterBase
{
public:
    BV_NewFloatParameter (VessmorAudioProcessor& owner,
                          const juce::String& identifier,
                          const juce::String& parameterName,
                          juce::NormalisableRange<float> realRange,
                          const juce::String& unit,
                          float defaultRealValue);

    void setValue (float newValue) override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isMetaParameter() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    bool isSwitch() const noexcept { return kind == Kind::hq || kind == Kind::power || kind == Kind::sync; }

    VessmorAudioProcessor* const owner;

private:
    // RATE while SYNC is on: its texts are tempo divisions.
    bool showsDivisions() const noexcept;

    enum class Kind { continuous, hq, power, sync, rate, spread };
    const Kind kind;
};

} // namespace brevane
