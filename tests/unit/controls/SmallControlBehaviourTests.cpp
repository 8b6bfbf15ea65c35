/*
 * Drives three controls by calling their mouse and timer handlers directly and checking what
 * becomes visible, so no message loop or real timer is needed. A colour knob bound to the
 * output-gain parameter shows the parameter name on hover and shows its value one timer tick
 * later. A film-strip knob with no parameter must survive a right-click and still fill its popup.
 * An image button puts its help bubble into its parent after a tick and removes it on exit.
 */
#include "ControlsTestSupport.h"

#include "controls/BV_ImageButton.h"
#include "controls/BV_SmallControls.h"
#include "controls/FilmStripKnob.h"

using namespace vessmor_controls_test;

// Builds a colour knob on the output-gain parameter with a 0 to 1 range and points its help label
// at the fixture's own label. Because help is declared before knob, the knob is destroyed first,
// while the label it points to still exists.
class ColourKnobReadout : public ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        knob = std::make_unique<brevane::BV_ColorKnob> (juce::Colour (0xccaba69e), juce::Colour (0xfff0e9de),
                                                        &parameter (kOutputGain));
        // An interval of 0 leaves values unsnapped, so 0.9 and 0.5 below are kept exactly.
        knob->setRange (0.0, 1.0, 0.0);
        knob->setBounds (0, 0, 34, 34);
        knob->helpLabel = &help;
    }

    juce::Label help;
    std::unique_ptr<brevane::BV_ColorKnob> knob;
};

TEST_F (ColourKnobReadout, HoverShowsTheValueAfterTheDelayUntilExit)
{
    knob->mouseEnter (mouseAt (*knob, { 17, 17 }));
    EXPECT_EQ (help.getText(), "Output Gain");
    EXPECT_TRUE (knob->hoverPending);
    EXPECT_FALSE (knob->showValue);
    EXPECT_EQ (knob->getTimerInterval(), 300);

    // Calling the callback by hand stands in for the 300 ms tick.
    knob->timerCallback();
    EXPECT_TRUE (knob->showValue);
    EXPECT_FALSE (knob->isTimerRunning());

    knob->mouseExit (mouseAt (*knob, { 100, 100 }));
    EXPECT_FALSE (knob->showValue);
    EXPECT_FALSE (knob->hoverPending);
    EXPECT_TRUE (help.getText().isEmpty());
}

TEST_F (ColourKnobReadout, AChangeMadeElsewhereClearsOneDelayLater)
{
    // The owner raises the read-out on a user change; with the mouse gone it clears on the tick.
    knob->showValue = true;
    // No mouseEnter comes before this, so the tick takes the clearing path rather than the showing
    // path seen in the hover test.
    knob->startTimer (300);
    knob->timerCallback();
    EXPECT_FALSE (knob->showValue);
    EXPECT_FALSE (knob->isTimerRunning());
}

TEST_F (ColourKnobReadout, ShiftDoubleClickStillReturnsToTheDefault)
{
    // With 0.5 as the double-click value and the knob moved to 0.9, only the shift double-click
    // can bring the value back to 0.5.
    knob->setDoubleClickReturnValue (true, 0.5);
    knob->setValue (0.9, juce::dontSendNotification);
    knob->mouseDoubleClick (mouseAt (*knob, { 17, 17 }, shiftLeft, 2));
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);
}

//==============================================================================
class UnboundControls : public ::testing::Test {};

TEST_F (UnboundControls, KnobWithoutAParameterStillWorks)
{
    // A parameter missing from the map leaves a knob unbound; it must neither crash nor open
    // an empty menu.
    juce::Component panel;
    int shown = 0;
    // A null parameter leaves the knob unbound; shown is handed to the menu hook and must still be
    // 0 after the right-click.
    brevane::FilmStripKnob knob (makeStrip (128, 4, 3), nullptr, CountingMenu::hook (shown));
    knob.setRange (0.0, 1.0, 0.0);
    knob.setBounds (0, 0, 140, 141);
    panel.addAndMakeVisible (knob);
    knob.enablePopups (&panel);
    knob.contextMenuEnabled = true;

    knob.mouseDown (mouseAt (knob, { 70, 70 }, rightButton));
    EXPECT_EQ (shown, 0);
    EXPECT_EQ (knob.getParameter(), nullptr);

    knob.setValue (0.5, juce::dontSendNotification);
    knob.mouseEnter (mouseAt (knob, { 70, 70 }));
    EXPECT_TRUE (knob.getPopupDisplay()->getText().isNotEmpty());
    knob.mouseExit (mouseAt (knob, { 300, 300 }));
}

//==============================================================================
class ImageButtonHelp : public ParameterFixture {};

TEST_F (ImageButtonHelp, BubbleAppearsInTheParentAfterTheDelay)
{
    juce::Component panel;
    brevane::BV_ImageButton button (&parameter (kPower));
    panel.addAndMakeVisible (button);
    button.setBounds (21, 324, 100, 100);
    button.helpEnabled = true;
    button.helpText = "Bypass";

    button.mouseEnter (mouseAt (button, { 10, 10 }));
    EXPECT_EQ (button.getTimerInterval(), 500);
    button.timerCallback();
    // ASSERT rather than EXPECT, so a missing bubble stops the test before the lines below
    // dereference it.
    ASSERT_NE (button.getHelpBubble(), nullptr);
    EXPECT_EQ (button.getHelpBubble()->getParentComponent(), &panel);
    EXPECT_EQ (button.getHelpBubble()->getText(), "Bypass");
    EXPECT_FALSE (button.isTimerRunning());

    button.mouseExit (mouseAt (button, { 300, 300 }));
    EXPECT_EQ (button.getHelpBubble(), nullptr);
}

TEST_F (ImageButtonHelp, FootswitchDefaultsHaveNoBubbleAndNoMenu)
{
    brevane::BV_ImageButton button (&parameter (kPower));
    EXPECT_FALSE (button.helpEnabled);
    EXPECT_FALSE (button.contextMenuEnabled);
    button.mouseEnter (mouseAt (button, { 10, 10 }));
    EXPECT_FALSE (button.isTimerRunning());
    // The context menu object exists even while the menu is disabled.
    EXPECT_EQ (button.getContextMenu()->getName(), "contextMenu");
}
