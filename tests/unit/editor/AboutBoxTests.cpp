/*
 * Tests the about panel (BV_AboutGUI) and the overlay that hosts it (BV_NewAboutComponent). They
 * check the label texts and names, the footer year, the layout in the 1400 x 1080 design space,
 * and that the text fits at its font size. They also cover closing by Escape, by a click beside
 * the panel or by the close button, and the translucent backdrop. Each test builds its own panel
 * or overlay, so no state carries between tests.
 */
#include "EditorTestSupport.h"
#include "controls/pluginLookAndFeel.h"

using namespace brevane;

namespace
{
TEST (AboutBox, VersionLabelShowsVersionPluginBuildAndFrameworkBuild)
{
    BV_AboutGUI panel;
    // The lines are split by CRLF pairs, so changing the label's build or framework strings means
    // updating this exact text.
    EXPECT_EQ (panel.versionLabel.getText(), "v1.0\r\n(b0007.f70c245)\r\nFramework version: b0770.9619cc2");
    EXPECT_EQ (panel.titleLabel.getText(), "Vessmor");
}

TEST (AboutBox, DescriptionNamesAChorusPedalInThreeParagraphs)
{
    BV_AboutGUI panel;
    // Each blank line ("\r\n\r\n") is swapped for a \x01 marker before splitting, so a single line
    // break stays inside its paragraph. The empty third argument means no quote characters are
    // honoured.
    const auto paragraphs = juce::StringArray::fromTokens (panel.contentBox.getText().replace ("\r\n\r\n", "\x01"), "\x01", {});
    ASSERT_EQ (paragraphs.size(), 3);
    EXPECT_EQ (paragraphs[0], "Analog modeled vintage chorus pedal.");
    EXPECT_FALSE (panel.contentBox.getText().containsIgnoreCase ("fuzz"));
}

TEST (AboutBox, FooterEndsWithTheBuildYearNotTheCurrentOne)
{
    // footerText takes the year from the time passed in. The expected "-2031 " text, with a dash
    // before the year and a space after it, means the year ends a range.
    const auto footer = BV_AboutGUI::footerText (juce::Time (2031, 5, 1, 12, 0));
    EXPECT_TRUE (footer.contains ("-2031 ")) << footer;

    // The build's year, fresh in every build (not the compile date of JUCE's core module).
    BV_AboutGUI panel;
    const auto year = BV_AboutGUI::buildDate().getYear();
    EXPECT_TRUE (panel.footerLabel.getText().contains ("-" + juce::String (year) + " ")) << panel.footerLabel.getText();
    const auto now = juce::Time::getCurrentTime().getYear();
    // The previous year is allowed as well, so a build made before New Year and run after it still
    // passes.
    EXPECT_TRUE (year == now || year == now - 1) << year;
}

TEST (AboutBox, LabelsCarryTheNamesTheLookAndFeelChoosesFontsBy)
{
    BV_AboutGUI panel;
    // Each component's name is paired with the name the look-and-feel is expected to match.
    const std::pair<juce::Component*, const char*> named[] = {
        { &panel.titleLabel, "about_title" },
        { &panel.versionLabel, "about_versionLabel" },
        { &panel.contentBox, "about_contentBox" },
        { &panel.footerLabel, "about_footerLabel" },
        { panel.closeButton.get(), "about_closeButton" },
    };
    for (const auto& [component, name] : named)
        EXPECT_EQ (component->getName(), juce::String (name));

    EXPECT_FALSE (panel.titleLabel.isEditable());
    // The expected glyph is built from UTF-8 bytes, so the comparison holds whatever the source
    // file's encoding.
    EXPECT_EQ (panel.closeButton->getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xc3\x97"))) << "a visible close mark";
}

TEST (AboutBox, PanelIsCentredInTheOverlayAndLaidOut)
{
    BV_NewAboutComponent overlay;
    overlay.setBounds (0, 0, 1400, 1080);
    auto& panel = overlay.getPanel();
    // Centring a 700 x 750 panel in 1400 x 1080 gives (1400 - 700) / 2 = 350 and (1080 - 750) / 2
    // = 165.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (350, 165, 700, 750));

    EXPECT_EQ (panel.titleLabel.getBounds(), juce::Rectangle<int> (0, 70, 700, 52));
    EXPECT_EQ (panel.versionLabel.getBounds(), juce::Rectangle<int> (0, 126, 700, 110));
    // The content box is inset by 20 px on each side: 20 + 660 + 20 = 700, the panel width.
    EXPECT_EQ (panel.contentBox.getBounds(), juce::Rectangle<int> (20, 250, 660, 330));
    EXPECT_EQ (panel.footerLabel.getBounds(), juce::Rectangle<int> (0, 690, 700, 44));
    // The close button ends at 636 + 60 = 696, which leaves 4 px at the right edge, matching its 4
    // px top inset.
    EXPECT_EQ (panel.closeButton->getBounds(), juce::Rectangle<int> (636, 4, 60, 60));
}

TEST (AboutBox, TextIsAsLargeAsTheHeaderAndFitsUnsquashed)
{
    // The header's preset name is 28 design pixels; the about text scales with the window
    // alike, so at every size it reads at least as large, and every block has room for its
    // lines without squeezing them.
    pluginLookAndFeel look;
    BV_NewAboutComponent overlay;
    // The look-and-feel is attached before layout, so that getLabelFont and the border sizes below
    // are the ones the overlay uses.
    overlay.setLookAndFeel (&look);
    overlay.setBounds (0, 0, 1400, 1080);
    auto& panel = overlay.getPanel();
    for (auto* label : { &panel.titleLabel, &panel.versionLabel, &panel.contentBox, &panel.footerLabel })
    {
        const auto font = look.getLabelFont (*label);
        EXPECT_GE (font.getHeight(), 28.0f) << label->getName();

        juce::AttributedString text;
        text.append (label->getText(), font);
        juce::TextLayout layout;
        // The text is laid out at the width left inside the label's border, then its height and
        // width must not exceed that area.
        const auto area = look.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
        layout.createLayout (text, (float) area.getWidth());
        EXPECT_LE (layout.getHeight(), (float) area.getHeight()) << label->getName();
        EXPECT_LE (layout.getWidth(), (float) area.getWidth()) << label->getName();
    }
    // The look-and-feel is detached before the objects go out of scope, as JUCE expects of a
    // component's look-and-feel.
    overlay.setLookAndFeel (nullptr);
}

TEST (AboutBox, EscapeOrAClickBesideThePanelCloses)
{
    BV_NewAboutComponent overlay;
    overlay.setBounds (0, 0, 1400, 1080);
    overlay.setVisible (true);
    EXPECT_TRUE (overlay.getWantsKeyboardFocus());
    // An unhandled key returns false, so the host still receives it.
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey))) << "other keys go on to the host";
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (overlay.isVisible());
    // Once hidden, the overlay stops wanting keyboard focus, so it no longer takes keys from the
    // host.
    EXPECT_FALSE (overlay.getWantsKeyboardFocus());

    overlay.setVisible (true);
    // The point (700, 500) falls inside the panel, which spans x 350..1050 and y 165..915.
    auto* underPanelClick = overlay.getComponentAt (700, 500);
    EXPECT_TRUE (underPanelClick == &overlay.getPanel() || overlay.getPanel().isParentOf (underPanelClick))
        << "clicks on the panel go to the panel";
    const juce::Point<float> beside (20.0f, 20.0f);
    // The synthetic press at (20, 20) lies outside the panel, with the overlay as both event and
    // originating component, and a single click.
    overlay.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), beside, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                         0.0f, &overlay, &overlay, juce::Time::getCurrentTime(), beside,
                                         juce::Time::getCurrentTime(), 1, false));
    EXPECT_FALSE (overlay.isVisible());
}

TEST (AboutBox, CloseButtonHidesTheOverlay)
{
    BV_NewAboutComponent overlay;
    overlay.setVisible (true);
    overlay.getPanel().closeButton->triggerClick();
    // The click is delivered asynchronously, so the message loop is pumped until the overlay
    // hides.
    EXPECT_TRUE (vessmor::test::dispatchUntil ([&] { return ! overlay.isVisible(); }));
}

TEST (AboutBox, OverlayDarkensWhatIsBehindIt)
{
    BV_NewAboutComponent overlay;
    overlay.setBounds (0, 0, 1400, 1080);
    // The 20 x 20 corner lies outside the panel, so it shows only the backdrop; an alpha of 0x33
    // is 51 out of 255.
    const auto image = overlay.createComponentSnapshot ({ 0, 0, 20, 20 });
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0x33);
}
} // namespace
