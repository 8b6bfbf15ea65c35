#pragma once

#include "processor/VessmorAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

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
class HostLog final : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.add ("value " + juce::String (index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("begin " + juce::String (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.add ("end " + juce::String (index)); }

    juce::StringArray events;
};

// The owner's side of a knob as the pedal panel and the window wire it: value changes and
// drag start/end go to the bound parameter.
class ParameterOwner final : public juce::Slider::Listener
{
public:
    explicit ParameterOwner (juce::AudioProcessorParameter& p) : parameter (p) {}

    void sliderValueChanged (juce::Slider* s) override { parameter.setValueNotifyingHost ((float) s->getValue()); }
    void sliderDragStarted (juce::Slider*) override { parameter.beginChangeGesture(); ++dragStarts; }
    void sliderDragEnded (juce::Slider*) override { parameter.endChangeGesture(); }

    juce::AudioProcessorParameter& parameter;
    int dragStarts = 0;
};

// A processor with its real parameters and a host log attached.
class ProcessorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<VessmorAudioProcessor>();
        processor->addListener (&host);
    }

    void TearDown() override
    {
        processor->removeListener (&host);
        processor.reset();
    }

    VessmorAudioProcessor::Parameter& parameter (int index) { return *processor->getParameterByIndex (index); }

    std::unique_ptr<VessmorAudioProcessor> processor;
    HostLog host;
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
