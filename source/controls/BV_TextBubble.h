#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brevane
{

namespace theme
{
    constexpr juce::uint32 dark = 0xff3f3f3f;
    constexpr juce::uint32 light = 0xfff0e9de;
}

// One line of text in a bubble, sized to the text; the frame comes from the look-and-feel's
// drawBubble and the text colour from the owner's tooltip text colour. The help and value
// bubbles of the controls all derive from it.
class BV_TextBubble : public juce::BubbleComponent,
                      public juce::Timer
{
public:
    BV_TextBubble (juce::Component& ownerComponent, const juce::Font& bubbleFont);

    void setText (const juce::String& newText);
    void setFont (const juce::Font& newFont) { font = newFont; }
    const juce::String& getText() const noexcept { return text; }
    const juce::Font& getFont() const noexcept { return font; }

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics& g, int width, int height) override;
    void timerCallback() override {}

    juce::Component& owner;

protected:
    juce::Font font;
    juce::String text;
};

// The framework's bubble frame: rounded, filled with the bubble's background, 2 px outline.
void drawRoundedBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Rectangle<float>& body);

// Help bubbles sit below their owner, inside bubbleParent or, without one, on the desktop.
void attachHelpBubble (BV_TextBubble& bubble, juce::Component* bubbleParent);
void showHelpBubble (BV_TextBubble& bubble, const juce::String& text);

// Size of a text field or bubble around a one-line text: text width + 18 by 1.6 font heights.
juce::Rectangle<int> textBubbleSize (const juce::Font& font, const juce::String& text);

} // namespace brevane
