/*
 * Implements the one-line text bubble used for help hints. Its size comes from its font and text,
 * its frame from the look-and-feel it is given, and its text colour from its owner.
 * attachHelpBubble runs once per bubble before showHelpBubble, which sets the text and places the
 * bubble against its owner.
 */
#include "BV_TextBubble.h"

namespace brevane
{

juce::Rectangle<int> textBubbleSize (const juce::Font& font, const juce::String& text)
{
    // A text 100 px wide in a 20 px font gives a bubble 118 by 32.
    return { font.getStringWidth (text) + 18, (int) (font.getHeight() * 1.6f) };
}

BV_TextBubble::BV_TextBubble (juce::Component& ownerComponent, const juce::Font& bubbleFont)
    : owner (ownerComponent), font (bubbleFont)
{
    // The bubble sits next to its owner; it must never steal the owner's hover.
    setInterceptsMouseClicks (false, false);
    // The bubble is hidden from accessibility because its owner already carries the help text.
    setAccessible (false);
}

void BV_TextBubble::setText (const juce::String& newText)
{
    text = newText;
}

void BV_TextBubble::getContentSize (int& width, int& height)
{
    const auto size = textBubbleSize (font, text);
    width = size.getWidth();
    height = size.getHeight();
}

void BV_TextBubble::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    // The colour lookup also searches the owner's parents.
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

void drawRoundedBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Rectangle<float>& body)
{
    juce::Path p;
    // The arrow tip is ignored; the body is drawn as a rounded rectangle with a 6 px radius.
    p.addRoundedRectangle (body, 6.0f);

    const auto background = bubble.findColour (juce::BubbleComponent::backgroundColourId);
    if (! background.isTransparent())
    {
        g.setColour (background);
        g.fillPath (p);
    }

    g.setColour (bubble.findColour (juce::BubbleComponent::outlineColourId));
    g.strokePath (p, juce::PathStrokeType (2.0f));
}

void attachHelpBubble (BV_TextBubble& bubble, juce::Component* bubbleParent)
{
    bubble.setAlwaysOnTop (true);
    bubble.setAllowedPlacement (juce::BubbleComponent::below);
    // Borrowing the owner's look-and-feel gives the bubble that look-and-feel's drawBubble and
    // colours.
    bubble.setLookAndFeel (&bubble.owner.getLookAndFeel());
    if (bubbleParent != nullptr)
        bubbleParent->addAndMakeVisible (bubble);
    else
        bubble.addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
}

void showHelpBubble (BV_TextBubble& bubble, const juce::String& text)
{
    bubble.setText (text);
    // BubbleComponent places the bubble 15 px from the owner with a 10 px arrow, only below it as
    // set in attachHelpBubble.
    bubble.setPosition (&bubble.owner, 15, 10);
    bubble.setVisible (true);
    bubble.repaint();
}

} // namespace brevane
