#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brevane
{

// Accessibility for a parameter knob: titled by the component's title (the parameter name),
// valued by the slider's own text (the parameter's text), and a value set by assistive
// technology arrives as one drag gesture, like a mouse change.
class ParameterSliderAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit ParameterSliderAccessibilityHandler (juce::Slider& slider);

private:
    class Value : public juce::AccessibilityValueInterface
    {
    public:
        explicit Value (juce::Slider& s) : slider (s) {}

        bool isReadOnly() const override { return ! slider.isEnabled(); }
        double getCurrentValue() const override { return slider.getValue(); }
        void setValue (double newValue) override
        {
            juce::Slider::ScopedDragNotification gesture (slider);
            slider.setValue (newValue, juce::sendNotificationSync);
        }
        juce::String getCurrentValueAsString() const override { return slider.getTextFromValue (slider.getValue()); }
        void setValueAsString (const juce::String& text) override { setValue (slider.getValueFromText (text)); }
        AccessibleValueRange getRange() const override
        {
            const auto interval = slider.getInterval();
            return { { slider.getMinimum(), slider.getMaximum() },
                     interval > 0.0 ? interval : (slider.getMaximum() - slider.getMinimum()) / 100.0 };
        }

    private:
        juce::Slider& slider;
    };
};

inline ParameterSliderAccessibilityHandler::ParameterSliderAccessibilityHandler (juce::Slider& slider)
    : juce::AccessibilityHandler (slider, juce::AccessibilityRole::slider, juce::AccessibilityActions{},
                                  juce::AccessibilityHandler::Interfaces { std::make_unique<Value> (slider) })
{
}

} // namespace brevane
