/*
 * Builds the pedal face from embedded images and ties its two film-strip knobs and its footswitch
 * to processor parameters looked up by name in the shared map. Knob turns and footswitch clicks
 * write the parameters with host gestures and broadcast action messages for the window.
 * refreshFromParameters runs the other way, setting the knobs and the lamp silently so nothing is
 * written back. Every child sits at a fixed layout position in the face image's own pixel space.
 */
#include "editor/BV_VessmorUI.h"

#include "controls/BV_Animation.h"
#include "controls/BV_ImageButton.h"
#include "controls/BV_ScaledImage.h"
#include "controls/FilmStripKnob.h"
#include "controls/pluginLookAndFeel.h"
#include "editor/BV_EditorLayout.h"
#include "framework/BV_ControlContextualMenu.h"

#include "VessmorBinaryData.h"

namespace brevane
{

namespace
{
    juce::Image embeddedImage (const char* data, int size)
    {
        // ImageCache keeps the decoded image, so repeated loads of the same embedded data share
        // one image. Data that fails to decode gives an invalid image.
        return juce::ImageCache::getFromMemory (data, size);
    }
}

BV_VessmorUI::BV_VessmorUI (ParameterMap& map) : parameterMap (&map)
{
    panelLookAndFeel = std::make_unique<pluginLookAndFeel>();
    panelLookAndFeel->applyTheme (juce::Colour (theme::dark), juce::Colour (theme::light));
    setLookAndFeel (panelLookAndFeel.get());

    face = embeddedImage (VessmorBinaryData::pedal_face_png, VessmorBinaryData::pedal_face_pngSize);
    faceImage = std::make_unique<BV_ScaledImage>();
    addAndMakeVisible (*faceImage);
    faceImage->setName ("Plugin BG");

    const auto strip = embeddedImage (VessmorBinaryData::knob_strip_png, VessmorBinaryData::knob_strip_pngSize);

    auto makeKnob = [&] (const juce::String& parameterName, const juce::String& knobName)
    {
        // A name missing from the map gives nullptr; the knob is still built, with 0 as its reset
        // value.
        auto* parameter = findParameter (parameterName);
        auto knob = std::make_unique<FilmStripKnob> (strip, parameter, BV_ControlContextualMenu::create);
        addAndMakeVisible (*knob);
        knob->setName (knobName);
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob->setTextValueSuffix ({});
        knob->enablePopups (this);
        knob->contextMenuEnabled = true;
        knob->setLookAndFeel (panelLookAndFeel.get());
        knob->addListener (this);
        // The range is 0 to 1 because sliderValueChanged hands the slider value to the parameter
        // unchanged, and refreshFromParameters copies getValue straight back.
        knob->setRange (0.0, 1.0, 0.0);
        // A double-click, or a single click with Alt held, returns the knob to the parameter's
        // default.
        knob->setDoubleClickReturnValue (true, parameter != nullptr ? parameter->getDefaultValue() : 0.0,
                                         juce::ModifierKeys::altModifier);
        return knob;
    };

    rateKnob = makeKnob ("Rate", "rateSlider");
    depthKnob = makeKnob ("Depth", "depthSlider");

    // No listener is attached, so the lamp writes no parameter; refreshFromParameters drives it
    // from Power.
    lamp = std::make_unique<BV_Animation> (embeddedImage (VessmorBinaryData::lamp_png, VessmorBinaryData::lamp_pngSize), 2);
    addAndMakeVisible (*lamp);
    lamp->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    lamp->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    lamp->setRange (0.0, 1.0);

    const auto up = embeddedImage (VessmorBinaryData::footswitch_up_png, VessmorBinaryData::footswitch_up_pngSize);
    const auto down = embeddedImage (VessmorBinaryData::footswitch_down_png, VessmorBinaryData::footswitch_down_pngSize);
    footswitch = std::make_unique<BV_ImageButton> (findParameter ("Power"), BV_ControlContextualMenu::create);
    addAndMakeVisible (*footswitch);
    footswitch->setImages (true, true, true,
                           up, 1.0f, juce::Colours::transparentBlack,
                           {}, 1.0f, juce::Colours::transparentBlack,
                           down, 1.0f, juce::Colours::transparentBlack,
                           0.0f);
    footswitch->addListener (this);
    // The button keeps no toggle state of its own; buttonClicked flips the Power parameter
    // instead.
    footswitch->setClickingTogglesState (false);

    // The component takes the face image's size, so an image that failed to load gives 0 x 0.
    setSize (face.getWidth(), face.getHeight());
}

BV_VessmorUI::~BV_VessmorUI()
{
    rateKnob->removeListener (this);
    depthKnob->removeListener (this);
    footswitch->removeListener (this);
    // Each component is detached from panelLookAndFeel before that look-and-feel is destroyed,
    // because JUCE asserts when a LookAndFeel is deleted while still in use.
    rateKnob->setLookAndFeel (nullptr);
    depthKnob->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void BV_VessmorUI::resized()
{
    faceImage->setBounds (0, 0, face.getWidth(), face.getHeight());
    faceImage->setImage (face);
    faceImage->setScale (1.0f);
    rateKnob->setBounds (layout::pedalRateKnob);
    depthKnob->setBounds (layout::pedalDepthKnob);
    lamp->setBounds (layout::pedalLamp);
    footswitch->setBounds (layout::pedalFootswitch);
}

VessmorAudioProcessor::Parameter* BV_VessmorUI::findParameter (const juce::String& name) const
{
    const auto found = parameterMap->find (name);
    return found != parameterMap->end() ? found->second : nullptr;
}

VessmorAudioProcessor::Parameter* BV_VessmorUI::parameterForSlider (juce::Slider* slider) const
{
    if (slider == rateKnob.get())
        return findParameter ("Rate");
    if (slider == depthKnob.get())
        return findParameter ("Depth");
    return nullptr;
}

void BV_VessmorUI::sliderValueChanged (juce::Slider* slider)
{
    // No gesture is begun here; sliderDragStarted and sliderDragEnded bracket a drag with begin
    // and end.
    if (auto* parameter = parameterForSlider (slider))
        parameter->setValueNotifyingHost ((float) slider->getValue());
}

void BV_VessmorUI::sliderDragStarted (juce::Slider* slider)
{
    if (auto* parameter = parameterForSlider (slider))
    {
        parameter->beginChangeGesture();
        // sendActionMessage is asynchronous, so listeners get the message later on the message
        // thread, after the gesture has begun.
        sendActionMessage (dragStartMessage);
    }
}

void BV_VessmorUI::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = parameterForSlider (slider))
        parameter->endChangeGesture();
}

void BV_VessmorUI::buttonClicked (juce::Button* button)
{
    if (button != footswitch.get())
        return;

    if (auto* power = findParameter ("Power"))
    {
        power->beginChangeGesture();
        // Flips Power inside one gesture, so the host records a single change: on gives 0, off
        // gives 1.
        power->setValueNotifyingHost (power->isSwitchedOn() ? 0.0f : 1.0f);
        power->endChangeGesture();
        sendActionMessage (paramUpdatedMessage);
    }
}

void BV_VessmorUI::refreshFromParameters()
{
    auto show = [this] (juce::Slider& control, const char* name)
    {
        // dontSendNotification keeps sliderValueChanged from firing, so showing a value never
        // writes it back to the parameter.
        if (auto* parameter = findParameter (name))
            control.setValue (parameter->getValue(), juce::dontSendNotification);
    };

    show (*lamp, "Power");
    show (*rateKnob, "Rate");
    show (*depthKnob, "Depth");
}

} // namespace brevane
