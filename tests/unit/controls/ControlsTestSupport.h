#pragma once

#include "controls/BV_ControlMenu.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace vessmor_controls_test
{

// A mouse event as the component would receive it, without a window on the desktop.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position,
                                 juce::ModifierKeys mods = {}, int clicks = 1,
                                 juce::Point<float> downPosition = { -1.0f, -1.0f })
{
    if (downPosition.x < 0.0f)
        downPosition = position;

    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, downPosition, now, clicks,
                             position != downPosition);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys ctrlLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
inline const juce::ModifierKeys shiftLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

// Records what reaches the host, in order: "begin i", "value i", "end i".
struct HostLog
{
    juce::StringArray events;
};

// The product's parameters by host index, as the controls under test are bound to them.
enum TestParameter { kHQ, kPower, kRate, kDepth, kSync, kSpread, kBlend, kMaxRate, kMaxDepth, kInputGain, kOutputGain, kMix, numTestParameters };

// A parameter as a control sees it, with texts in the product's form ("50.0 %", "0.0 dB",
// "On"), and the writes of the control's owner recorded as the host would hear them.
class FakeParameter final : public brevane::BV_ParameterView
{
public:
    FakeParameter (int hostIndex, const char* parameterName, float start, float end, const char* unit,
                   float initialValue, HostLog& hostLog)
        : index (hostIndex), name (parameterName), range (start, end), unitLabel (unit), value (initialValue), log (hostLog)
    {
    }

    juce::String getParameterName() const override { return name; }
    float getNormalisedValue() const override { return value; }

    juce::String textForValue (float normalised) const override
    {
        if (isSwitch())
            return normalised >= 0.5f ? "On" : "Off";
        if (showsDivisions)
            return "1/8";
        const auto tenths = std::round ((double) range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)) * 10.0);
        return juce::String (tenths == 0.0 ? 0.0 : tenths / 10.0, 1) + " " + unitLabel;
    }

    float valueForText (const juce::String& text) const override
    {
        if (isSwitch())
            return text == "On" ? 1.0f : 0.0f;
        return range.convertTo0to1 (juce::jlimit (range.start, range.end, (float) text.getDoubleValue()));
    }

    // The owner's side, as the editor writes a parameter.
    float getValue() const { return value; }
    void beginChangeGesture() { log.events.add ("begin " + juce::String (index)); }
    void endChangeGesture() { log.events.add ("end " + juce::String (index)); }
    void setValueNotifyingHost (float newValue)
    {
        value = newValue;
        log.events.add ("value " + juce::String (index));
    }

    // RATE while SYNC is on: its texts are tempo divisions, which do not read back as the value.
    bool showsDivisions = false;

private:
    bool isSwitch() const { return juce::String (unitLabel).isEmpty(); }

    const int index;
    const juce::String name;
    const juce::NormalisableRange<float> range;
    const char* const unitLabel;
    float value;
    HostLog& log;
};

// A context menu that only counts how often its control opened it.
class CountingMenu final : public brevane::BV_ControlMenu
{
public:
    explicit CountingMenu (int& counter) : shown (counter) {}
    void show() override { ++shown; }

    static Hook hook (int& counter)
    {
        return [&counter] (brevane::BV_ParameterView&) { return std::make_unique<CountingMenu> (counter); };
    }

private:
    int& shown;
};

// The owner's side of a knob as the pedal panel and the window wire it: value changes and
// drag start/end go to the bound parameter.
class ParameterOwner final : public juce::Slider::Listener
{
public:
    explicit ParameterOwner (FakeParameter& p) : parameter (p) {}

    void sliderValueChanged (juce::Slider* s) override { parameter.setValueNotifyingHost ((float) s->getValue()); }
    void sliderDragStarted (juce::Slider*) override { parameter.beginChangeGesture(); ++dragStarts; }
    void sliderDragEnded (juce::Slider*) override { parameter.endChangeGesture(); }

    FakeParameter& parameter;
    int dragStarts = 0;
};

// The product's twelve parameters as fakes, at their defaults, with a host log.
class ParameterFixture : public ::testing::Test
{
protected:
    ParameterFixture()
    {
        struct Definition { const char* name; float start, end; const char* unit; float value; };
        const Definition definitions[numTestParameters] = {
            { "HQ", 0, 1, "", 0.0f },               { "Power", 0, 1, "", 1.0f },
            { "Rate", 0, 100, "%", 0.5f },          { "Depth", 0, 100, "%", 0.5f },
            { "Sync", 0, 1, "", 0.0f },             { "Spread", 0, 100, "%", 0.0f },
            { "Blend", 0, 100, "%", 0.5f },         { "Max Rate", 50, 200, "%", 1.0f / 3.0f },
            { "Max Depth", 50, 200, "%", 1.0f / 3.0f }, { "Input Gain", -24, 24, "dB", 0.5f },
            { "Output Gain", -24, 24, "dB", 0.5f }, { "Mix", 0, 100, "%", 1.0f },
        };
        int index = 0;
        for (const auto& d : definitions)
            parameters.push_back (std::make_unique<FakeParameter> (index++, d.name, d.start, d.end, d.unit, d.value, host));
    }

    FakeParameter& parameter (int index) { return *parameters[(size_t) index]; }

    HostLog host;
    std::vector<std::unique_ptr<FakeParameter>> parameters;
};

// A vertical strip of n frames, each w × h, frame k filled with grey level k.
inline juce::Image makeStrip (int frames, int w, int h)
{
    juce::Image strip (juce::Image::ARGB, w, frames * h, true);
    juce::Graphics g (strip);
    for (int k = 0; k < frames; ++k)
    {
        g.setColour (juce::Colour ((juce::uint8) k, (juce::uint8) k, (juce::uint8) k));
        g.fillRect (0, k * h, w, h);
    }
    return strip;
}

} // namespace vessmor_controls_test
