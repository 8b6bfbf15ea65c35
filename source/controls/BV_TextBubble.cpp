#include "BV_TextBubble.h"

namespace brevane
{

juce::Rectangle<int> textBubbleSize (const juce::Font& font, const juce::String& text)
{
    return { font.getStringWidth (text) + 18, (int) (font.getHeight() * 1.6f) };
}

BV_TextBubble::BV_TextBubble (juce::Component& ownerComponent, const juce::Font& bubbleFont)
    : owner (ownerComponent), font (bubbleFont)
{
    // The bubble sits next to its owner; it must never steal the owner's hover.
    setInterceptsMouseClicks (false, false);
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
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

} // namespace brevane
