/*
 * Builds an about box out of two components. BV_AboutGUI is a rounded panel that shows the logo,
 * the title, the version and build lines, a description and a footer, plus a close button.
 * BV_NewAboutComponent is a translucent veil that centres one such panel and hides itself on
 * Escape or on a click beside the panel. The panel's close hides its parent, which is the veil, so
 * every way of closing ends with the veil invisible and nothing destroyed. The veil takes keyboard
 * focus only while it is visible.
 */
#include "framework/BV_NewAboutComponent.h"

#include "controls/BV_Fonts.h"
#include "controls/BV_SmallControls.h"

#include "VessmorBinaryData.h"
#include "VessmorBuildYear.h"

namespace brevane
{

namespace
{
    // Line breaks inside the label texts.
    const juce::String crlf ("\r\n");
    constexpr const char* productName = "Vessmor";
    constexpr const char* versionString = "1.0";
    constexpr const char* pluginBuild = "b0007.f70c245";
    constexpr const char* frameworkBuild = "b0770.9619cc2";
    constexpr int firstRightsYear = 2019;

    // Shared label styling: not editable by click or double-click, with white text on a
    // transparent background.
    void setUpLabel (juce::Label& label, const juce::String& name)
    {
        label.setName (name);
        label.setEditable (false, false, false);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    }
}

//==============================================================================
BV_AboutGUI::BV_AboutGUI()
{
    // If the embedded data does not decode, the image is invalid and paint skips the logo.
    logo = juce::ImageCache::getFromMemory (VessmorBinaryData::logo_png, VessmorBinaryData::logo_pngSize);

    setUpLabel (titleLabel, "about_title");
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setText (productName, juce::dontSendNotification);
    addAndMakeVisible (titleLabel);

    setUpLabel (versionLabel, "about_versionLabel");
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setText (juce::String ("v") + versionString, juce::dontSendNotification);
    versionLabel.setText (versionText(), juce::dontSendNotification);
    addAndMakeVisible (versionLabel);

    setUpLabel (contentBox, "about_contentBox");
    contentBox.setText (descriptionText(), juce::dontSendNotification);
    addAndMakeVisible (contentBox);

    setUpLabel (footerLabel, "about_footerLabel");
    footerLabel.setJustificationType (juce::Justification::centred);
    footerLabel.setText (footerText (buildDate()), juce::dontSendNotification);
    addAndMakeVisible (footerLabel);

    closeButton = std::make_unique<BV_TextButton> (juce::Colours::white, juce::Colours::white);
    closeButton->setName ("about_closeButton");
    closeButton->setButtonText (juce::CharPointer_UTF8 ("\xc3\x97")); // a plain multiplication sign: "close"
    closeButton->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    closeButton->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    closeButton->setButtonFont (fonts::myFont (48.0f));
    // The listener is unregistered in the destructor while the button still exists.
    closeButton->addListener (this);
    addAndMakeVisible (*closeButton);
}

BV_AboutGUI::~BV_AboutGUI()
{
    closeButton->removeListener (this);
}

juce::String BV_AboutGUI::versionText()
{
    return juce::String ("v") + versionString + crlf
         + "(" + pluginBuild + ")" + crlf
         + "Framework version: " + frameworkBuild;
}

juce::String BV_AboutGUI::descriptionText()
{
    return juce::String ("Analog modeled vintage chorus pedal.") + crlf + crlf
         + "Concept, DSP, programming and GUI by the Brevane team." + crlf + crlf
         + "Please visit brevane.audio to review the terms of use of this product and to get support.";
}

juce::Time BV_AboutGUI::buildDate()
{
    // juce::Time months are 0-based, so this is 1 January at noon; footerText reads only its year.
    return juce::Time (VESSMOR_BUILD_YEAR, 0, 1, 12, 0);
}

juce::String BV_AboutGUI::footerText (juce::Time buildDate)
{
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + juce::String (firstRightsYear) + "-"
         + juce::String (buildDate.getYear()) + " Brevane. All rights reserved.";
}

void BV_AboutGUI::paint (juce::Graphics& g)
{
    // jmax keeps the size from going negative when the component is less than one pixel wide or
    // tall.
    const auto r = juce::Rectangle<float> (0.5f, 0.5f,
                                           juce::jmax (0.0f, (float) getWidth() - 1.0f),
                                           juce::jmax (0.0f, (float) getHeight() - 1.0f));
    g.setColour (juce::Colour (0xff393a3c));
    g.fillRoundedRectangle (r, 12.0f);
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (r, 12.0f, 3.0f);

    if (logo.isValid())
        g.drawImageAt (logo, (int) ((float) getWidth() / 2.0f + 0.5f - (float) logo.getWidth() / 2.0f), 20);
}

void BV_AboutGUI::resized()
{
    // Text as large as the header's, each block with room for its lines unsquashed.
    const int w = getWidth();
    // Fixed pixel rows that need a panel at least 734 pixels tall (690 + 44); only the widths
    // follow the component.
    titleLabel.setBounds (0, 70, w, 52);
    versionLabel.setBounds (0, 126, w, 110);
    contentBox.setBounds (20, 250, w - 40, 330);
    footerLabel.setBounds (0, 690, w, 44);
    closeButton->setBounds (w - 64, 4, 60, 60);
}

void BV_AboutGUI::close()
{
    // Hides the veil rather than the panel, so the panel is visible again the next time the veil
    // is shown; without a parent this does nothing.
    if (auto* overlay = getParentComponent())
        overlay->setVisible (false);
}

// Any button closes the box; only the close button is registered.
void BV_AboutGUI::buttonClicked (juce::Button*)
{
    close();
}

//==============================================================================
BV_NewAboutComponent::BV_NewAboutComponent()
{
    addAndMakeVisible (panel);
}

void BV_NewAboutComponent::visibilityChanged()
{
    // While the box is up it takes Escape; once it is gone, keys go back to the host.
    setWantsKeyboardFocus (isVisible());
    // Focus is requested only while the veil and all its parents are actually on screen.
    if (isVisible() && isShowing())
        grabKeyboardFocus();
}

bool BV_NewAboutComponent::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets other keys travel on to the parent components and the host.
    if (key != juce::KeyPress::escapeKey)
        return false;

    setVisible (false);
    return true;
}

void BV_NewAboutComponent::mouseDown (const juce::MouseEvent&)
{
    // Only clicks beside the panel reach the veil.
    setVisible (false);
}

void BV_NewAboutComponent::paint (juce::Graphics& g)
{
    // Black at alpha 0x33, about 20 percent, so the editor stays visible behind the box.
    g.fillAll (juce::Colour (0x33000000));
}

void BV_NewAboutComponent::resized()
{
    // Fixed size; on a smaller veil the panel overhangs its edges and is clipped.
    panel.setBounds (getLocalBounds().withSizeKeepingCentre (panelWidth, panelHeight));
}

} // namespace brevane
