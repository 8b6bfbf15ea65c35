#include "ControlsTestSupport.h"

#include "controls/BV_Animation.h"
#include "controls/BV_ImageButton.h"
#include "controls/BV_SmallControls.h"
#include "controls/FilmStripKnob.h"

using namespace vessmor_controls_test;

class ControlAccessibility : public ParameterFixture
{
protected:
    static juce::String valueText (juce::AccessibilityHandler& h)
    {
        auto* value = h.getValueInterface();
        return value != nullptr ? value->getCurrentValueAsString() : juce::String ("<none>");
    }
};

TEST_F (ControlAccessibility, FilmStripKnobReadsAsTheParameter)
{
    // An empty image is enough here, since only the accessibility handler is checked.
    brevane::FilmStripKnob knob (juce::Image(), &parameter (kDepth));
    knob.setRange (0.0, 1.0, 0.0);
    knob.setValue (0.5, juce::dontSendNotification);

    auto handler = knob.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ (handler->getTitle(), "Depth");
    // Half of a 0 to 1 range reads as the parameter's own text, "50.0 %".
    EXPECT_EQ (valueText (*handler), "50.0 %");
}

TEST_F (ControlAccessibility, AValueSetByAssistiveTechnologyIsOneHostGesture)
{
    brevane::FilmStripKnob knob (juce::Image(), &parameter (kDepth));
    knob.setRange (0.0, 1.0, 0.0);
    ParameterOwner owner (parameter (kDepth));
    knob.addListener (&owner);

    auto handler = knob.createAccessibilityHandler();
    // Setting "30" must map to 0.3 and reach the host as exactly one begin, value and end
    // sequence.
    handler->getValueInterface()->setValueAsString ("30");

    EXPECT_NEAR (parameter (kDepth).getValue(), 0.3f, 1e-6f);
    EXPECT_EQ (host.events, juce::StringArray ({ "begin 3", "value 3", "end 3" }));
    knob.removeListener (&owner);
}

TEST_F (ControlAccessibility, ColourKnobReadsAsTheParameter)
{
    brevane::BV_ColorKnob knob (juce::Colour (0xccaba69e), juce::Colour (0xfff0e9de), &parameter (kInputGain));
    knob.setRange (0.0, 1.0, 0.0);
    knob.setValue (0.5, juce::dontSendNotification);

    auto handler = knob.createAccessibilityHandler();
    EXPECT_EQ (handler->getTitle(), "Input Gain");
    // Half of the slider range reads through the parameter as "0.0 dB".
    EXPECT_EQ (valueText (*handler), "0.0 dB");
}

TEST_F (ControlAccessibility, FootswitchReadsPowerOnOrOff)
{
    brevane::BV_ImageButton footswitch (&parameter (kPower));
    auto handler = footswitch.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (handler->getTitle(), "Power");

    // The handler reads the parameter's current state each time, so its value text follows changes
    // made after the handler was created.
    parameter (kPower).setValueNotifyingHost (1.0f);
    EXPECT_EQ (valueText (*handler), "On");
    parameter (kPower).setValueNotifyingHost (0.0f);
    EXPECT_EQ (valueText (*handler), "Off");
    EXPECT_NE (handler->getActions().invoke (juce::AccessibilityActionType::press), false);
}

TEST_F (ControlAccessibility, IconButtonIsTitledByItsHelpText)
{
    BV_TextButton button (juce::Colours::white, juce::Colours::white);
    button.setButtonText (juce::String::charToString ((juce::juce_wchar) 0xf0c7));
    button.helpText = "Save Preset";
    button.setClickingTogglesState (true);

    auto handler = button.createAccessibilityHandler();
    EXPECT_EQ (handler->getTitle(), "Save Preset");
    EXPECT_EQ (valueText (*handler), "Off");

    // An explicit title set later replaces the help text in the handler's title.
    button.setTitle ("Store");
    EXPECT_EQ (handler->getTitle(), "Store");
}

TEST_F (ControlAccessibility, ColourButtonFallsBackToItsName)
{
    brevane::BV_ColorButton sync;
    sync.setName ("Sync");
    sync.setClickingTogglesState (true);
    sync.setToggleState (true, juce::dontSendNotification);
    auto handler = sync.createAccessibilityHandler();
    EXPECT_EQ (handler->getTitle(), "Sync");
    EXPECT_EQ (valueText (*handler), "On");
}

TEST_F (ControlAccessibility, LampIsAReadOnlyOnOffDisplay)
{
    // Two frames on a 0 to 1 range. The value interface must be read-only and report "On" at 1 and
    // "Off" at 0.
    BV_Animation lamp (juce::Image(), 2);
    lamp.setRange (0.0, 1.0);
    lamp.setValue (1.0, juce::dontSendNotification);
    auto handler = lamp.createAccessibilityHandler();
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_TRUE (handler->getValueInterface()->isReadOnly());
    EXPECT_EQ (valueText (*handler), "On");
    lamp.setValue (0.0, juce::dontSendNotification);
    EXPECT_EQ (valueText (*handler), "Off");
}
