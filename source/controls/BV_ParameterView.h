#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace brevane
{

// What a control needs of the parameter it is bound to: its name (the control's title), its
// normalised value, the texts it shows for values and the value of a typed text, and the lock
// flags its context menu sets. Controls never write the value: their owners do, inside the
// host's change gestures. The processor's parameters are views of themselves.
class BV_ParameterView
{
public:
    virtual ~BV_ParameterView() = default;

    virtual juce::String getParameterName() const = 0;
    virtual float getNormalisedValue() const = 0;
    virtual juce::String textForValue (float normalisedValue) const = 0;
    virtual float valueForText (const juce::String& text) const = 0;

    // Run-time flags, kept with the parameter so that they outlive any editor. A locked
    // parameter keeps its value when a preset or state is applied and when randomising; an
    // unlock-all request is carried out by the editor's next refresh. Any thread may read them.
    std::atomic<bool> locked { false };
    std::atomic<bool> unlockAllRequest { false };
};

} // namespace brevane
