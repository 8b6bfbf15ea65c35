/*
 * Pins the editor's layout in its 1400 x 1080 design space: the bottom strip's captions and
 * controls, the centred pedal and its children, the meters, the header buttons and the news bell.
 * It also checks the header buttons' glyphs and help texts, the logo menu's items and IDs, and how
 * the strip table moves with the width. Two further tests walk the component tree for keyboard
 * focus and compare the theme colours of the pedal, the window and the resize corner. Most tests
 * use EditorFixture and reach components through window().
 */
#include "EditorTestSupport.h"

#include "editor/BV_EditorLayout.h"

#include <functional>
#include <typeinfo>

using namespace brevane;
using vessmor::test::EditorFixture;

namespace
{
using Rect = juce::Rectangle<int>;

//==============================================================================
struct StripCase
{
    // Identifies which strip position the row describes, and the window resolves it to a caption
    // and a control.
    layout::StripSlot slot;
    const char* caption;
    // The expected left edge of the caption, in design pixels.
    int captionX;
    // The expected left edge of the knob or button under that caption.
    int controlX;
};

// Controls sit under their captions, 37 px in for the middle group and SYNC, 36 px for the rest.
const StripCase stripCases[] = {
    { layout::stripMaxRate,  "R. MAX", 190,  226 },
    { layout::stripMaxDepth, "D. MAX", 300,  336 },
    { layout::stripSync,     "SYNC",   410,  447 },
    { layout::stripIn,       "IN",     545,  582 },
    { layout::stripOut,      "OUT",    655,  692 },
    { layout::stripMix,      "MIX",    765,  802 },
    { layout::stripSpread,   "SPREAD", 900,  936 },
    { layout::stripBlend,    "BLEND",  1010, 1046 },
};

// The test is parameterised over stripCases, so each strip slot runs as its own test.
class StripLayout : public EditorFixture, public ::testing::WithParamInterface<StripCase> {};

TEST_P (StripLayout, CaptionAndControlSitWhereTheDesignPutsThem)
{
    const auto& c = GetParam();
    auto& w = window();

    auto& caption = w.getCaption (c.slot);
    // Every caption is 110 x 24 at y 996 and ends at 1020, which leaves a 6 px gap above the
    // controls at 1026.
    EXPECT_EQ (caption.getBounds(), Rect (c.captionX, 996, 110, 24));
    EXPECT_EQ (caption.getText(), juce::String (c.caption));

    // SYNC is a button and the other slots are knobs, so both are cast to Component to bind one
    // reference.
    juce::Component& control = c.slot == layout::stripSync ? static_cast<juce::Component&> (w.getSyncButton())
                                                           : static_cast<juce::Component&> (w.getStripKnob (c.slot));
    EXPECT_EQ (control.getBounds(), Rect (c.controlX, 1026, 34, 34));
}

INSTANTIATE_TEST_SUITE_P (EditorLayout, StripLayout, ::testing::ValuesIn (stripCases));

//==============================================================================
using EditorLayout = EditorFixture;

TEST_F (EditorLayout, WindowKeepsTheDesignSpaceWhateverTheEditorSize)
{
    EXPECT_EQ (window().getBounds(), Rect (0, 0, 1400, 1080));
    // Resizing the editor to 75 % (1050 x 810) must leave the window's own bounds in design units,
    // so the scaling happens outside the window.
    editor->setSize (1050, 810);
    EXPECT_EQ (window().getBounds(), Rect (0, 0, 1400, 1080));
}

TEST_F (EditorLayout, PedalIsCentredAndItsChildrenSitOnTheFace)
{
    auto& pedal = window().getPedal();
    // Centring 519 px in 1400 leaves 881 px, half of which is 440.5, placed at 441; the children
    // below are relative to the pedal.
    EXPECT_EQ (pedal.getBounds(), Rect (441, 84, 519, 912));

    const std::pair<juce::Component*, Rect> children[] = {
        { &static_cast<juce::Component&> (pedal.getRateKnob()),   Rect (77, 85, 140, 141) },
        { &static_cast<juce::Component&> (pedal.getDepthKnob()),  Rect (314, 85, 140, 141) },
        { &static_cast<juce::Component&> (pedal.getLamp()),       Rect (251, 69, 32, 32) },
        { &static_cast<juce::Component&> (pedal.getFootswitch()), Rect (21, 324, 484, 585) },
    };

    for (const auto& [child, bounds] : children)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName();

    // The knobs' names are checked too, since other code may find them by these names.
    EXPECT_EQ (static_cast<juce::Component&> (pedal.getRateKnob()).getName(), "rateSlider");
    EXPECT_EQ (static_cast<juce::Component&> (pedal.getDepthKnob()).getName(), "depthSlider");
}

TEST_F (EditorLayout, MetersStandEitherSideOfThePedal)
{
    EXPECT_EQ (window().getInputMeter().getBounds(), Rect (140, 110, 40, 800));
    EXPECT_EQ (window().getOutputMeter().getBounds(), Rect (1230, 110, 40, 800));
}

TEST_F (EditorLayout, HeaderRowReadsHqRandomResetPreviousSelectorNextSaveDelete)
{
    auto& w = window();
    EXPECT_EQ (static_cast<juce::Component&> (w.getLogoMenu()).getBounds(), Rect (20, 20, 206, 58));
    EXPECT_EQ (static_cast<juce::Component&> (w.getPresetMenu()).getBounds(), Rect (475, 12, 450, 54));

    // Each button is 54 px wide. Previous ends at 475, where the preset menu starts, and the menu
    // ends at 925, where Next starts, so the row has no gaps. Only HQ sits 2 px higher.
    const std::pair<juce::Component*, Rect> buttons[] = {
        { &static_cast<juce::Component&> (w.getHqButton()),    Rect (259, 10, 54, 54) },
        { &static_cast<juce::Component&> (w.getRandButton()),  Rect (313, 12, 54, 54) },
        { &static_cast<juce::Component&> (w.getResetButton()), Rect (367, 12, 54, 54) },
        { &static_cast<juce::Component&> (w.getPrevButton()),  Rect (421, 12, 54, 54) },
        { &static_cast<juce::Component&> (w.getNextButton()),  Rect (925, 12, 54, 54) },
        { &static_cast<juce::Component&> (w.getSaveButton()),  Rect (979, 12, 54, 54) },
        { &static_cast<juce::Component&> (w.getDelButton()),   Rect (1033, 12, 54, 54) },
    };

    for (size_t i = 0; i < std::size (buttons); ++i)
        EXPECT_EQ (buttons[i].first->getBounds(), buttons[i].second) << "button " << i;
}

TEST_F (EditorLayout, NewsBellSitsRightOfTheDeleteButton)
{
    EXPECT_EQ (static_cast<juce::Component&> (window().getNewsPanel()).getBounds(), Rect (1067, 0, 80, 80));
    // The bell shows only when the processor's newsfeed is enabled.
    EXPECT_EQ (static_cast<juce::Component&> (window().getNewsPanel()).isVisible(), processor->newsfeed.isEnabled());
}

TEST_F (EditorLayout, HeaderButtonsShowTheirGlyphsAndHelpTexts)
{
    auto& w = window();
    // Each button's text must be exactly its one glyph character, paired with its help text.
    const std::tuple<BV_TextButton*, juce::juce_wchar, const char*> buttons[] = {
        { &w.getPrevButton(),  0xf0d9, "Previous Preset" },
        { &w.getNextButton(),  0xf0da, "Next Preset" },
        { &w.getSaveButton(),  0xf0c7, "Save Preset" },
        { &w.getDelButton(),   0xf00d, "Delete Preset" },
        { &w.getRandButton(),  0xf074, "Randomize" },
        { &w.getResetButton(), 0xf01e, "Reset Preset" },
    };

    for (const auto& [button, glyph, help] : buttons)
    {
        EXPECT_EQ (button->getButtonText(), juce::String::charToString (glyph)) << help;
        EXPECT_EQ (button->helpText, juce::String (help));
        EXPECT_TRUE (button->helpEnabled) << help;
    }

    EXPECT_EQ (w.getHqButton().getButtonText(), "HQ");
    EXPECT_EQ (w.getHqButton().helpText, "Oversampling");
}

TEST_F (EditorLayout, LogoMenuOffersEveryItemInOrder)
{
    // makeLogoMenu is static, so the menu can be checked without any window.
    const auto menu = BV_Plugin_Window::makeLogoMenu();
    juce::StringArray lines;

    // std::function lets the lambda call itself. Separators become "--", submenus become "text:"
    // followed by their items indented two more spaces, and plain items become "id text".
    std::function<void (const juce::PopupMenu&, const juce::String&)> collect = [&] (const juce::PopupMenu& m, const juce::String& indent)
    {
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                lines.add (indent + "--");
            else if (item.subMenu != nullptr)
            {
                lines.add (indent + item.text + ":");
                collect (*item.subMenu, indent + "  ");
            }
            else
                lines.add (indent + juce::String (item.itemID) + " " + item.text);
        }
    };
    collect (menu, {});

    const juce::StringArray expected {
        "1 Visit Brevane Website", "2 Open Online Manual", "--",
        "Brevane Online:", "  100 Brevane YouTube", "  101 Facebook Page", "  102 Facebook User Group", "  103 Brevane User Area",
        "--", "4 About", "--", "5 Settings", "--",
        "Size:", "  203 Small", "  204 Default", "  205 Big"
    };
    // The whole list is compared, so the order, the item IDs and the nesting must all match.
    EXPECT_EQ (lines, expected);
}

// This test uses only the layout tables and needs no editor or fixture.
TEST (EditorLayoutTables, StripFollowsTheWindowWidth)
{
    // The strip is laid out from the width, so a wider design moves every caption with it.
    const auto narrow = layout::computeStrip (1400);
    // A design 200 px wider moves every caption by 100 px, half the added width.
    const auto wide = layout::computeStrip (1600);
    for (size_t i = 0; i < narrow.captions.size(); ++i)
        EXPECT_EQ (wide.captions[i].getX() - narrow.captions[i].getX(), 100) << i;
    // At width 1600 the output meter's x is 1430.
    EXPECT_EQ (wide.outputMeter.getX(), 1430);
}
} // namespace

// Runs outside the anonymous namespace but uses the same fixture alias.
TEST_F (EditorLayout, NoControlTakesTheKeyboard)
{
    // Recurses through every descendant of the editor. The dynamic type name is printed so that an
    // unnamed component can still be identified.
    std::function<void (juce::Component&)> check = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            EXPECT_FALSE (child->getWantsKeyboardFocus()) << child->getName() << " (" << typeid (*child).name() << ")";
            check (*child);
        }
    };
    check (*editor);
}

TEST_F (EditorLayout, PedalCornerAndWindowShareOneTheme)
{
    // The typed-entry field and value bubbles of the pedal, and the resize corner, look like
    // the rest of the window (the pedal's field once had an invisible caret on white).
    auto& windowLook = window().getLookAndFeel();
    auto& pedalLook = window().getPedal().getLookAndFeel();
    // The IDs come from different enums, so they are cast to int to fit one initializer list.
    for (const auto id : { (int) juce::BubbleComponent::backgroundColourId, (int) juce::BubbleComponent::outlineColourId,
                           (int) juce::TooltipWindow::textColourId, (int) juce::TextEditor::backgroundColourId,
                           (int) juce::TextEditor::textColourId, (int) juce::CaretComponent::caretColourId,
                           (int) juce::Slider::textBoxBackgroundColourId, (int) juce::PopupMenu::backgroundColourId })
        EXPECT_EQ (pedalLook.findColour (id), windowLook.findColour (id)) << std::hex << id;

    // Only the editor's direct children are searched, and if there were several corners the last
    // one would be kept.
    juce::Component* corner = nullptr;
    for (auto* child : editor->getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            corner = child;
    ASSERT_NE (corner, nullptr);
    // The corner must use the window's own look-and-feel object, not merely equal colours.
    EXPECT_EQ (&corner->getLookAndFeel(), &windowLook);
}
