#include "EditorTestSupport.h"

using namespace brevane;

namespace
{
TEST (AboutBox, VersionLabelShowsVersionPluginBuildAndFrameworkBuild)
{
    BV_AboutGUI panel;
    EXPECT_EQ (panel.versionLabel.getText(), "v1.0\r\n(b0007.f70c245)\r\nFramework version: b0770.9619cc2");
    EXPECT_EQ (panel.titleLabel.getText(), "Vessmor");
}

TEST (AboutBox, DescriptionNamesAChorusPedalInThreeParagraphs)
{
    BV_AboutGUI panel;
    const auto paragraphs = juce::StringArray::fromTokens (panel.contentBox.getText().replace ("\r\n\r\n", "\x01"), "\x01", {});
    ASSERT_EQ (paragraphs.size(), 3);
    EXPECT_EQ (paragraphs[0], "Analog modeled vintage chorus pedal.");
    EXPECT_FALSE (panel.contentBox.getText().containsIgnoreCase ("fuzz"));
}

TEST (AboutBox, FooterEndsWithTheBuildYearNotTheCurrentOne)
{
    const auto footer = BV_AboutGUI::footerText (juce::Time (2031, 5, 1, 12, 0));
    EXPECT_TRUE (footer.contains ("-2031 ")) << footer;

    BV_AboutGUI panel;
    EXPECT_TRUE (panel.footerLabel.getText().contains (juce::String (juce::Time::getCompilationDate().getYear())));
}

TEST (AboutBox, LabelsCarryTheNamesTheLookAndFeelChoosesFontsBy)
{
    BV_AboutGUI panel;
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
    EXPECT_EQ (panel.closeButton->getButtonText(), juce::String());
}

TEST (AboutBox, PanelIsCentredInTheOverlayAndLaidOut)
{
    BV_NewAboutComponent overlay;
    overlay.setBounds (0, 0, 1400, 1080);
    auto& panel = overlay.getPanel();
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (415, 200, 570, 680));

    EXPECT_EQ (panel.titleLabel.getBounds(), juce::Rectangle<int> (0, 100, 570, 30));
    EXPECT_EQ (panel.versionLabel.getBounds(), juce::Rectangle<int> (0, 136, 570, 80));
    EXPECT_EQ (panel.contentBox.getBounds(), juce::Rectangle<int> (10, 200, 560, 320));
    EXPECT_EQ (panel.footerLabel.getBounds(), juce::Rectangle<int> (0, 640, 570, 30));
    EXPECT_EQ (panel.closeButton->getBounds(), juce::Rectangle<int> (520, 0, 48, 48));
}

TEST (AboutBox, CloseButtonHidesTheOverlay)
{
    BV_NewAboutComponent overlay;
    overlay.setVisible (true);
    overlay.getPanel().closeButton->triggerClick();
    EXPECT_TRUE (vessmor::test::dispatchUntil ([&] { return ! overlay.isVisible(); }));
}

TEST (AboutBox, OverlayDarkensWhatIsBehindIt)
{
    BV_NewAboutComponent overlay;
    overlay.setBounds (0, 0, 1400, 1080);
    const auto image = overlay.createComponentSnapshot ({ 0, 0, 20, 20 });
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0x33);
}
} // namespace
