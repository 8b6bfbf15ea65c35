/*
 * Tests the film-strip knob and the two-frame animation lamp against a fake RATE parameter that
 * records what the host would hear. A parameterised suite checks the bare frame choice for a
 * proportion. The fixture then builds a 128-frame knob whose frame k is grey level k, so the red
 * channel of a painted pixel names the frame drawn. Mouse events go straight into the handlers,
 * and the ParameterOwner listener turns drag start, value change and drag end into "begin 2",
 * "value 2" and "end 2", so each test can check that an edit reaches the host as one gesture.
 */
#include "ControlsTestSupport.h"

#include "controls/BV_Animation.h"
#include "controls/FilmStripKnob.h"
#include "controls/pluginLookAndFeel.h"

using namespace vessmor_controls_test;
using brevane::FilmStripKnob;

//==============================================================================
struct FrameCase
{
    // The knob position, normally 0 to 1; the cases also pass values outside that range and NaN,
    // which must still give a frame inside the strip.
    double proportion;
    int frames;
    int expectedFrame;
};

class FilmStripFrameChoice : public ::testing::TestWithParam<FrameCase> {};

TEST_P (FilmStripFrameChoice, TruncatesTowardsTheFirstFrame)
{
    const auto c = GetParam();
    EXPECT_EQ (brevane::filmStripFrameFor (c.proportion, c.frames), c.expectedFrame);
}

// With two frames the floor rule keeps frame 1 for exactly 1.0; with one frame, 0.7 × 0 gives 0;
// NaN falls to the first frame.
INSTANTIATE_TEST_SUITE_P (Frames, FilmStripFrameChoice, ::testing::Values (
    FrameCase { 0.0, 128, 0 },
    FrameCase { 0.5, 128, 63 },
    FrameCase { 0.999, 128, 126 },
    FrameCase { 1.0, 128, 127 },
    FrameCase { -0.25, 128, 0 },              // out of range never indexes outside the strip
    FrameCase { 1.75, 128, 127 },
    FrameCase { std::nan (""), 128, 0 },
    FrameCase { 0.99, 2, 0 },                  // the lamp is lit only at the very top
    FrameCase { 0.5, 2, 0 },
    FrameCase { 1.0, 2, 1 },
    FrameCase { 0.7, 1, 0 }));

//==============================================================================
class FilmStripKnobTest : public ParameterFixture
{
protected:
    // Range 0 to 1 with no interval makes the slider value the parameter's normalised value,
    // unsnapped. The owner listener is attached last, and only it writes to the host log, so every
    // test starts with an empty log.
    void SetUp() override
    {
        ParameterFixture::SetUp();
        knob = std::make_unique<FilmStripKnob> (makeStrip (128, 4, 3), &parameter (kRate));
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setRange (0.0, 1.0, 0.0);
        knob->setBounds (77, 85, 140, 141);
        panel.setBounds (0, 0, 519, 912);
        panel.setLookAndFeel (&laf);
        panel.addAndMakeVisible (*knob);
        // Popups are enabled before the knob gets its look-and-feel;
        // BubbleUsesTheLookAndFeelSetAfterEnablingPopups checks that the bubble still picks up
        // laf.
        knob->enablePopups (&panel);
        knob->setLookAndFeel (&laf);
        ownerPtr = std::make_unique<ParameterOwner> (parameter (kRate));
        knob->addListener (ownerPtr.get());
    }

    // The listener and look-and-feel are detached and the knob destroyed while laf and panel still
    // exist, so no component refers to laf when the members are destroyed.
    void TearDown() override
    {
        knob->removeListener (ownerPtr.get());
        knob->setLookAndFeel (nullptr);
        knob.reset();
        panel.setLookAndFeel (nullptr);
        ParameterFixture::TearDown();
    }

    // Dereferences the editor unchecked, so it is valid only after openField has shown it.
    FilmStripKnob::KnobPopupEditorComponent& field() { return *knob->getPopupEditor(); }

    // Shift with a double click inside the 140 × 141 knob opens the typed-entry field; a plain
    // double click returns to the default instead.
    void openField() { knob->mouseDoubleClick (mouseAt (*knob, { 70, 70 }, shiftLeft, 2)); }

    // Selecting all first makes the typed text replace the shown value text; the text goes through
    // the field's character filter, as the TypedEntryFilter cases rely on.
    void typeIntoField (const juce::String& text)
    {
        field().selectAll();
        field().insertTextAtCaret (text);
    }

    pluginLookAndFeel laf;
    juce::Component panel;
    std::unique_ptr<FilmStripKnob> knob;
    std::unique_ptr<ParameterOwner> ownerPtr;
    ParameterOwner& owner() { return *ownerPtr; }
};

// The frame height is the strip height divided by the frame count, 384 / 128 = 3. An empty image
// gives zero sizes.
TEST_F (FilmStripKnobTest, FrameSizeComesFromTheStrip)
{
    EXPECT_EQ (knob->frameWidth, 4);
    EXPECT_EQ (knob->frameHeight, 3);
    EXPECT_EQ (knob->numFrames, 128);

    FilmStripKnob noStrip ({}, &parameter (kDepth));
    EXPECT_EQ (noStrip.frameWidth, 0);
    EXPECT_EQ (noStrip.frameHeight, 0);
}

// The knob is sized to exactly one 4 × 3 frame, so it is drawn unscaled, and the red value of
// pixel (2, 1) equals the frame index makeStrip painted.
TEST_F (FilmStripKnobTest, PaintsTheFrameOfItsValue)
{
    knob->setSize (4, 3);
    for (auto [value, frame] : { std::pair { 0.0, 0 }, { 0.5, 63 }, { 0.999, 126 }, { 1.0, 127 } })
    {
        knob->setValue (value, juce::dontSendNotification);
        EXPECT_EQ (knob->getFrameIndex(), frame);
        const auto shot = knob->createComponentSnapshot (knob->getLocalBounds(), false, 1.0f);
        EXPECT_EQ ((int) shot.getPixelAt (2, 1).getRed(), frame) << "value " << value;
    }
}

// The texts come from the parameter: 0.5 on Rate's 0 to 100 % range reads "50.0 %", and "25"
// parses as 25 %, then 0.25.
TEST_F (FilmStripKnobTest, ValueTextIsTheParametersText)
{
    EXPECT_EQ (knob->getTextFromValue (0.5), "50.0 %");
    EXPECT_EQ (knob->getTextFromValue (0.0), "0.0 %");
    EXPECT_NEAR (knob->getValueFromText ("25"), 0.25, 1e-6);
}

// The bubble lives in the panel, hidden until the mouse enters, and a 100 ms timer refreshes its
// text; the test calls timerCallback itself instead of waiting for it.
TEST_F (FilmStripKnobTest, BubbleShowsTheValueWhileHovering)
{
    knob->setValue (0.5, juce::dontSendNotification);
    auto* bubble = knob->getPopupDisplay();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getParentComponent(), &panel);
    EXPECT_FALSE (bubble->isVisible());

    knob->mouseEnter (mouseAt (*knob, { 70, 70 }));
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_EQ (bubble->getText(), "50.0 %");
    EXPECT_EQ (knob->getTimerInterval(), 100);

    knob->setValue (0.25, juce::dontSendNotification);
    knob->timerCallback();
    EXPECT_EQ (bubble->getText(), "25.0 %");
    EXPECT_LT (bubble->getBounds().getCentreY(), knob->getY()); // placed above the knob

    // Leaving to (300, 300), outside the knob, must hide the bubble and stop the refresh timer.
    knob->mouseExit (mouseAt (*knob, { 300, 300 }));
    EXPECT_FALSE (bubble->isVisible());
    EXPECT_FALSE (knob->isTimerRunning());
}

TEST_F (FilmStripKnobTest, BubbleUsesTheLookAndFeelSetAfterEnablingPopups)
{
    // 24 is the height that pluginLookAndFeel gives slider popups, so a bubble left on the default
    // look-and-feel would fail here.
    EXPECT_EQ (&knob->getPopupDisplay()->getLookAndFeel(), &laf);
    EXPECT_EQ (knob->getPopupDisplay()->getFont().getHeight(), 24.0f);
}

// Dragging 50 pixels up from 0.5 is expected to land at 0.7, which is 0.004 per pixel in this
// setup. The log must open with begin and close with end, with at least one value between, and
// only one drag start.
TEST_F (FilmStripKnobTest, DragReachesTheHostAsOneGesture)
{
    knob->setValue (0.5, juce::dontSendNotification);
    knob->mouseDown (mouseAt (*knob, { 70, 70 }, leftButton));
    knob->mouseDrag (mouseAt (*knob, { 70, 20 }, leftButton, 1, { 70, 70 }));
    knob->mouseUp (mouseAt (*knob, { 70, 20 }, leftButton, 1, { 70, 70 }));

    EXPECT_NEAR (parameter (kRate).getValue(), 0.7f, 1e-4f);
    ASSERT_GE (host.events.size(), 3);
    EXPECT_EQ (host.events[0], "begin 2");
    EXPECT_EQ (host.events[host.events.size() - 1], "end 2");
    EXPECT_TRUE (host.events.contains ("value 2"));
    EXPECT_EQ (owner().dragStarts, 1);
}

// The panel is disabled between press and drag, and the knob must not move from 0.5.
TEST_F (FilmStripKnobTest, DisabledParentBlocksDragging)
{
    knob->setValue (0.5, juce::dontSendNotification);
    knob->mouseDown (mouseAt (*knob, { 70, 70 }, leftButton));
    panel.setEnabled (false);
    knob->mouseDrag (mouseAt (*knob, { 70, 20 }, leftButton, 1, { 70, 70 }));
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);
    panel.setEnabled (true);
}

// With a return value set, a plain double click resets to 0.5 and must not open the field.
TEST_F (FilmStripKnobTest, PlainDoubleClickReturnsToTheDefault)
{
    knob->setDoubleClickReturnValue (true, 0.5);
    knob->setValue (0.9, juce::dontSendNotification);
    knob->mouseDoubleClick (mouseAt (*knob, { 70, 70 }, leftButton, 2));
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);
    EXPECT_FALSE (knob->isPopupEditorShowing());
}

// The field shows the parameter's text. It sits in the panel, centred over the knob and above it,
// while the bubble and its timer are stopped.
TEST_F (FilmStripKnobTest, ShiftDoubleClickOpensTheFieldAboveTheKnobAndHidesTheBubble)
{
    knob->setValue (0.5, juce::dontSendNotification);
    knob->mouseEnter (mouseAt (*knob, { 70, 70 }));
    openField();

    EXPECT_TRUE (knob->isPopupEditorShowing());
    EXPECT_FALSE (knob->getPopupDisplay()->isVisible());
    EXPECT_FALSE (knob->isTimerRunning());
    EXPECT_EQ (field().getText(), "50.0 %");
    EXPECT_EQ (field().getParentComponent(), &panel);
    EXPECT_EQ (field().getBounds().getCentreX(), knob->getBounds().getCentreX());
    EXPECT_LT (field().getY(), knob->getY());

    // The bubble stays away while the field is open.
    knob->mouseExit (mouseAt (*knob, { 300, 300 }));
    knob->mouseEnter (mouseAt (*knob, { 70, 70 }));
    EXPECT_FALSE (knob->getPopupDisplay()->isVisible());
}

struct FilterCase
{
    const char* typed;
    const char* kept;
};

class TypedEntryFilter : public FilmStripKnobTest, public ::testing::WithParamInterface<FilterCase> {};

// Only digits and the point are kept: "-5" keeps "5", "4e2" keeps "42", "1,5 %" keeps "15", and 14
// digits are cut to the first 10.
TEST_P (TypedEntryFilter, KeepsDigitsAndThePointUpToTenCharacters)
{
    openField();
    typeIntoField (GetParam().typed);
    EXPECT_EQ (field().getText(), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P (Characters, TypedEntryFilter, ::testing::Values (
    FilterCase { "-5", "5" },
    FilterCase { "12.5", "12.5" },
    FilterCase { "4e2", "42" },
    FilterCase { "1,5 %", "15" },
    FilterCase { "12345678901234", "1234567890" }));

// "75" on the 0 to 100 % range reads back as 0.75. The field closes, and the host hears exactly
// one begin, value, end sequence.
TEST_F (FilmStripKnobTest, ReturnAppliesTheTypedValueAsOneGesture)
{
    knob->setValue (0.5, juce::dontSendNotification);
    openField();
    typeIntoField ("75");
    field().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_FALSE (knob->isPopupEditorShowing());
    EXPECT_NEAR (knob->getValue(), 0.75, 1e-6);
    EXPECT_NEAR (parameter (kRate).getValue(), 0.75f, 1e-6f);
    EXPECT_EQ (host.events, juce::StringArray ({ "begin 2", "value 2", "end 2" }));
}

// "250" is clamped to 100 by valueForText, which gives 1.0; commitPopupEditor takes the same path
// as Return without a key event.
TEST_F (FilmStripKnobTest, TypedValuesBeyondTheRangeAreClamped)
{
    openField();
    typeIntoField ("250");
    knob->commitPopupEditor();
    EXPECT_DOUBLE_EQ (knob->getValue(), 1.0);
}

// Escape closes the field with the value unchanged and no host event at all, not even a begin and
// end pair.
TEST_F (FilmStripKnobTest, EscapeLeavesTheValueAlone)
{
    knob->setValue (0.5, juce::dontSendNotification);
    openField();
    typeIntoField ("10");
    field().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

    EXPECT_FALSE (knob->isPopupEditorShowing());
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);
    EXPECT_TRUE (host.events.isEmpty());
}

// Read back, "12.3 %" would give 0.123, so the knob is expected to recognise unchanged text and
// apply nothing.
TEST_F (FilmStripKnobTest, ReturnOnTheUntouchedTextChangesNothing)
{
    // The field shows the value rounded to a tenth; reading that back would move the knob.
    knob->setValue (0.123456, juce::dontSendNotification);
    openField();
    EXPECT_EQ (field().getText(), "12.3 %");
    knob->commitPopupEditor();
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.123456);
    EXPECT_TRUE (host.events.isEmpty());
}

// The fake shows "1/8", which parses as 1 and so as 0.01; committing it unchanged must leave RATE
// at 0.8 and the log empty.
TEST_F (FilmStripKnobTest, ReturnOnAnUntouchedTempoDivisionKeepsTheRate)
{
    // With SYNC on, RATE reads as a division name, which does not parse back as the value.
    parameter (kRate).showsDivisions = true;
    knob->setValue (0.8, juce::dontSendNotification);
    openField();
    ASSERT_FALSE (field().getText().endsWith ("%"));
    knob->commitPopupEditor();
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.8);
    EXPECT_TRUE (host.events.isEmpty());
}

// A value change that sends a notification while the field is open must close the field.
TEST_F (FilmStripKnobTest, ValueChangeClosesTheField)
{
    openField();
    knob->setValue (0.3, juce::sendNotificationSync);
    EXPECT_FALSE (knob->isPopupEditorShowing());
}

TEST_F (FilmStripKnobTest, LeavesTheKeyboardToTheHost)
{
    EXPECT_FALSE (knob->getWantsKeyboardFocus());
}

//==============================================================================
TEST (AnimationLamp, ShowsItsFrameAndIgnoresTheMouse)
{
    // A 2 × 32 × 32 strip is 64 pixels tall, so frameHeight is 64 / 2 = 32. Frame 1 shows only at
    // exactly 1.0, as in the frame-choice cases.
    BV_Animation lamp (makeStrip (2, 32, 32), 2);
    lamp.setRange (0.0, 1.0);
    lamp.setBounds (0, 0, 32, 32);
    EXPECT_EQ (lamp.frameHeight, 32);

    for (auto [value, frame] : { std::pair { 0.0, 0 }, { 0.99, 0 }, { 1.0, 1 } })
    {
        lamp.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (lamp.getFrameIndex(), frame) << value;
    }

    // A downward drag of 184 pixels and a downward wheel step must both leave the lamp at 1.0, so
    // the lamp takes no mouse input.
    lamp.setValue (1.0, juce::dontSendNotification);
    lamp.mouseDown (mouseAt (lamp, { 16, 16 }, leftButton));
    lamp.mouseDrag (mouseAt (lamp, { 16, 200 }, leftButton, 1, { 16, 16 }));
    lamp.mouseUp (mouseAt (lamp, { 16, 200 }, leftButton, 1, { 16, 16 }));
    lamp.mouseWheelMove (mouseAt (lamp, { 16, 16 }), juce::MouseWheelDetails { 0.0f, -1.0f, false, false, false });
    EXPECT_DOUBLE_EQ (lamp.getValue(), 1.0);
}
