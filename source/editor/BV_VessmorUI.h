#pragma once

#include "processor/VessmorAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class pluginLookAndFeel;
class BV_Animation;

namespace brevane
{

class FilmStripKnob;
class BV_ImageButton;
class BV_ScaledImage;

// The stomp-box face: RATE and DEPTH knobs, the CHECK lamp and the footswitch. Knob turns
// and footswitch clicks go to the parameters here; the window hears about them through
// action messages and keeps the controls in step with the parameters.
class BV_VessmorUI : public juce::Component,
                     public juce::Slider::Listener,
                     public juce::Button::Listener,
                     public juce::ActionBroadcaster
{
public:
    using ParameterMap = std::map<juce::String, VessmorAudioProcessor::Parameter*>;

    // Broadcast when the user starts dragging RATE or DEPTH.
    static constexpr const char* dragStartMessage = "bvPedalKnobDragStarted";
    // Broadcast after a footswitch click.
    static constexpr const char* paramUpdatedMessage = "paramUpdated";

    explicit BV_VessmorUI (ParameterMap& parameterMap);
    ~BV_VessmorUI() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    // Sets knobs and lamp from the parameters without writing anything back.
    void refreshFromParameters();

    FilmStripKnob& getRateKnob() noexcept { return *rateKnob; }
    FilmStripKnob& getDepthKnob() noexcept { return *depthKnob; }
    BV_Animation& getLamp() noexcept { return *lamp; }
    BV_ImageButton& getFootswitch() noexcept { return *footswitch; }
    juce::Rectangle<int> getFaceBounds() const noexcept { return face.getBounds(); }

private:
    VessmorAudioProcessor::Parameter* findParameter (const juce::String& name) const;
    VessmorAudioProcessor::Parameter* parameterForSlider (juce::Slider*) const;

    juce::Image face;
    std::unique_ptr<BV_ScaledImage> faceImage;
    std::unique_ptr<pluginLookAndFeel> panelLookAndFeel;
    std::unique_ptr<FilmStripKnob> rateKnob, depthKnob;
    std::unique_ptr<BV_Animation> lamp;
    std::unique_ptr<BV_ImageButton> footswitch;
    ParameterMap* parameterMap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_VessmorUI)
};

} // namespace brevane
