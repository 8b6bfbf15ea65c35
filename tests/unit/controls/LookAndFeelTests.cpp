/*
 * Tests pluginLookAndFeel's fonts chosen by component name, combo-box text placement, menu
 * parenting and theme colours, then the small controls: colour knob, colour button, text button
 * help and the restricted resizable label. Fonts are checked by typeface name against
 * fonts::myFont, and colours as ARGB values from component snapshots. Help bubble tests call
 * timerCallback directly in place of waiting out the 500 ms delay.
 */
#include "ControlsTestSupport.h"

#include "controls/BV_Fonts.h"
#include "controls/BV_SmallControls.h"
#include "controls/pluginLookAndFeel.h"

using namespace vessmor_controls_test;

namespace
{
    // Comparing against the default Font as well makes the check fail if myFont resolves to the
    // default typeface.
    bool isMyFontRegular (const juce::Font& f)
    {
        return f.getTypefaceName() == brevane::fonts::myFont (10.0f).getTypefaceName()
            && f.getTypefaceName() != juce::Font (10.0f).getTypefaceName();
    }
}

//==============================================================================
struct LabelFontCase
{
    const char* name;
    float height;
};

class LabelFontByName : public ::testing::TestWithParam<LabelFontCase> {};

// The label font depends only on the label's name: the named entries get their own sizes, and any
// other name, including an empty one, gets 24.
TEST_P (LabelFontByName, UsesMyFontRegularAtTheNamedSize)
{
    pluginLookAndFeel laf;
    juce::Label label (GetParam().name, "text");
    const auto font = laf.getLabelFont (label);
    EXPECT_TRUE (isMyFontRegular (font)) << font.getTypefaceName();
    EXPECT_FLOAT_EQ (font.getHeight(), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P (Names, LabelFontByName, ::testing::Values (
    LabelFontCase { "presetMenu", 28.0f },
    LabelFontCase { "about_title", 44.0f },
    LabelFontCase { "about_contentBox", 28.0f },
    LabelFontCase { "about_versionLabel", 28.0f },
    LabelFontCase { "about_footerLabel", 28.0f },
    LabelFontCase { "IN", 24.0f },
    LabelFontCase { "", 24.0f }));

// presetMenu and logoMenu use myFont at 24 and other names a different face at 28. The logoMenu
// text area at 206 × 58 is 206 − 58 + 15 = 163 wide and 56 tall at (1, 1); other boxes lose one
// pixel in width and height, 449 × 53 at (1, 0).
TEST (PluginLookAndFeel, ComboBoxFontAndTextAreaDependOnTheName)
{
    pluginLookAndFeel laf;
    for (auto name : { "presetMenu", "logoMenu" })
    {
        juce::ComboBox box (name);
        const auto font = laf.getComboBoxFont (box);
        EXPECT_TRUE (isMyFontRegular (font)) << name;
        EXPECT_FLOAT_EQ (font.getHeight(), 24.0f);
    }

    juce::ComboBox other ("something");
    EXPECT_FALSE (isMyFontRegular (laf.getComboBoxFont (other)));
    EXPECT_FLOAT_EQ (laf.getComboBoxFont (other).getHeight(), 28.0f);

    juce::Label label;
    juce::ComboBox logo ("logoMenu");
    logo.setSize (206, 58);
    laf.positionComboBoxText (logo, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 206 - 58 + 15, 56));

    other.setSize (450, 54);
    laf.positionComboBoxText (other, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 0, 449, 53));
}

// Slider popups use myFont at 24 and sit above the slider; popup menus use a 34-point font.
TEST (PluginLookAndFeel, SliderPopupsAndMenusUseTheirFixedFonts)
{
    pluginLookAndFeel laf;
    juce::Slider slider;
    EXPECT_TRUE (isMyFontRegular (laf.getSliderPopupFont (slider)));
    EXPECT_FLOAT_EQ (laf.getSliderPopupFont (slider).getHeight(), 24.0f);
    EXPECT_EQ (laf.getSliderPopupPlacement (slider), juce::BubbleComponent::above);
    EXPECT_FLOAT_EQ (laf.getPopupMenuFont().getHeight(), 34.0f);
}

// With a target, menus open in the target's parent; with no target, in the parent component given
// to the options.
TEST (PluginLookAndFeel, MenusOpenInsideTheTargetsParent)
{
    pluginLookAndFeel laf;
    juce::Component parent, target;
    parent.addChildComponent (target);
    EXPECT_EQ (laf.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&target)), &parent);

    juce::Component fallback;
    EXPECT_EQ (laf.getParentComponentForMenuOptions (juce::PopupMenu::Options().withParentComponent (&fallback)), &fallback);
}

struct ThemeCase
{
    int colourId;
    juce::uint32 expected;
};

class ThemeColours : public ::testing::TestWithParam<ThemeCase> {};

// applyTheme maps each id to one of two colours, some fully opaque and some at alpha 0xf2.
TEST_P (ThemeColours, FollowDarkAndLight)
{
    pluginLookAndFeel laf;
    laf.applyTheme (juce::Colour (brevane::theme::dark), juce::Colour (brevane::theme::light));
    EXPECT_EQ (laf.findColour (GetParam().colourId).getARGB(), GetParam().expected) << std::hex << GetParam().colourId;
}

INSTANTIATE_TEST_SUITE_P (Ids, ThemeColours, ::testing::Values (
    ThemeCase { juce::PopupMenu::highlightedBackgroundColourId, 0xfff0e9de },
    ThemeCase { juce::PopupMenu::highlightedTextColourId, 0xf23f3f3f },
    ThemeCase { juce::PopupMenu::backgroundColourId, 0xf23f3f3f },
    ThemeCase { juce::PopupMenu::textColourId, 0xfff0e9de },
    ThemeCase { juce::PopupMenu::headerTextColourId, 0xfff0e9de },
    ThemeCase { juce::BubbleComponent::backgroundColourId, 0xf23f3f3f },
    ThemeCase { juce::BubbleComponent::outlineColourId, 0xf2f0e9de },
    ThemeCase { juce::TooltipWindow::textColourId, 0xf2f0e9de },
    ThemeCase { juce::Slider::textBoxBackgroundColourId, 0xf23f3f3f },
    ThemeCase { juce::Slider::textBoxTextColourId, 0xf2f0e9de },
    ThemeCase { juce::TextEditor::textColourId, 0xf2f0e9de },
    ThemeCase { juce::TextEditor::backgroundColourId, 0xf23f3f3f },
    ThemeCase { juce::CaretComponent::caretColourId, 0xfff0e9de }));

//==============================================================================
namespace
{
    // Reads the middle pixel of an unscaled snapshot, for example (17, 17) for a 34 × 34 control.
    juce::Colour centreOf (juce::Component& c)
    {
        const auto shot = c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
        return shot.getPixelAt (c.getWidth() / 2, c.getHeight() / 2);
    }
}

class ColourKnobDrawing : public ParameterFixture {};

// At 0 the centre shows the first colour; at 1 the disc must cover the centre and the ring at (17,
// 2).
TEST_F (ColourKnobDrawing, DiscGrowsFromTheCentreOverTheRing)
{
    brevane::BV_ColorKnob knob (juce::Colour (0xff102030), juce::Colour (0xfff0e9de), &parameter (kMix));
    knob.setRange (0.0, 1.0, 0.0);
    knob.setSize (34, 34);

    knob.setValue (0.0, juce::dontSendNotification);
    EXPECT_EQ (centreOf (knob).getARGB(), 0xff102030u);

    knob.setValue (1.0, juce::dontSendNotification);
    const auto shot = knob.createComponentSnapshot (knob.getLocalBounds(), false, 1.0f);
    EXPECT_EQ (shot.getPixelAt (17, 17).getARGB(), 0xfff0e9deu);
    EXPECT_EQ (shot.getPixelAt (17, 2).getARGB(), 0xfff0e9deu); // the ring is covered
}

// Disabling must halve the drawn alpha, 255 to about 128, with a tolerance of 2 for rounding.
TEST (ColourButtonDrawing, DisabledIsDrawnAtHalfAlpha)
{
    brevane::BV_ColorButton button;
    button.buttonLookAndFeel.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff808080));
    button.setSize (34, 34);
    const auto enabledAlpha = centreOf (button).getAlpha();
    button.setEnabled (false);
    const auto disabledAlpha = centreOf (button).getAlpha();
    EXPECT_EQ (enabledAlpha, 255);
    EXPECT_NEAR (disabledAlpha, 128, 2);
}

//==============================================================================
class TextButtonHelp : public ::testing::Test
{
protected:
    // The bubble parent is the window, so the bubble can sit below the button, at 12 + 54 = 66,
    // outside the button's own bounds.
    void SetUp() override
    {
        window.setSize (1400, 1080);
        window.addAndMakeVisible (button);
        button.setBounds (600, 12, 54, 54);
        button.helpText = "Save Preset";
        button.helpEnabled = true;
        button.bubbleParent = &window;
    }

    juce::Component window;
    BV_TextButton button { juce::Colour (brevane::theme::light), juce::Colour (brevane::theme::light) };
};

// Entering starts a 500 ms timer with no bubble yet. The callback creates the bubble in the window
// below the button and stops the timer, and exit destroys it, leaving the button as the window's
// only child.
TEST_F (TextButtonHelp, BubbleAppearsBelowAfterTheDelayAndGoesOnExit)
{
    button.mouseEnter (mouseAt (button, { 10, 10 }));
    EXPECT_EQ (button.getTimerInterval(), 500);
    EXPECT_EQ (button.getHelpBubble(), nullptr);

    button.timerCallback();
    auto* bubble = button.getHelpBubble();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getParentComponent(), &window);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_EQ (bubble->getText(), "Save Preset");
    EXPECT_GT (bubble->getBounds().getCentreY(), button.getBottom()); // below the button
    EXPECT_FALSE (button.isTimerRunning());

    button.mouseExit (mouseAt (button, { 100, 100 }));
    EXPECT_EQ (button.getHelpBubble(), nullptr);
    EXPECT_EQ (window.getNumChildComponents(), 1);
}

// Leaving before the delay must stop the timer, so no bubble is ever created.
TEST_F (TextButtonHelp, ExitBeforeTheDelayShowsNothing)
{
    button.mouseEnter (mouseAt (button, { 10, 10 }));
    button.mouseExit (mouseAt (button, { 100, 100 }));
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_EQ (button.getHelpBubble(), nullptr);
}

// The help label holds the text only while hovered and is emptied on exit.
TEST_F (TextButtonHelp, HelpLabelShowsTheTextWhileHovered)
{
    juce::Label help;
    button.helpLabel = &help;
    button.mouseEnter (mouseAt (button, { 10, 10 }));
    EXPECT_EQ (help.getText(), "Save Preset");
    button.mouseExit (mouseAt (button, { 100, 100 }));
    EXPECT_TRUE (help.getText().isEmpty());
}

// The two constructor colours become the off and on text colours, and the button fill is
// transparent.
TEST_F (TextButtonHelp, TextColoursReplaceTheLookAndFeelDefaults)
{
    BV_TextButton hq (juce::Colour (0x80f0e9de), juce::Colour (0xfff0e9de));
    EXPECT_EQ (hq.findColour (juce::TextButton::textColourOffId).getARGB(), 0x80f0e9deu);
    EXPECT_EQ (hq.findColour (juce::TextButton::textColourOnId).getARGB(), 0xfff0e9deu);
    EXPECT_TRUE (hq.findColour (juce::TextButton::buttonColourId).isTransparent());
}

// A bubble colour set on the button must be carried over to the bubble it creates.
TEST_F (TextButtonHelp, BubbleColoursSetOnTheButtonReachTheBubble)
{
    button.setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xd93f3f3f));
    button.mouseEnter (mouseAt (button, { 10, 10 }));
    button.timerCallback();
    EXPECT_EQ (button.getHelpBubble()->findColour (juce::BubbleComponent::backgroundColourId).getARGB(), 0xd93f3f3fu);
}

//==============================================================================
TEST (ResizableLabel, RestrictedEditorKeepsOnlyAllowedCharacters)
{
    // With restriction on, "a12b345" drops the letters to give "12345", and the limit of 4 then
    // cuts it to "1234".
    BV_ResizableLabel label ("name", "text");
    label.restrictInput = true;
    label.maximumLength = 4;
    label.allowedCharacters = "0123456789";
    label.setEditable (true);
    label.setSize (100, 24);
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->selectAll();
    editor->insertTextAtCaret ("a12b345");
    EXPECT_EQ (editor->getText(), "1234");
}
