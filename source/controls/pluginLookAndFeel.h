#pragma once

#include "BV_TextBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the window and the pedal. Fonts are chosen by component name, so the names of
// the preset selector, logo menu and about-box labels are part of its contract.
class pluginLookAndFeel : public juce::LookAndFeel_V3
{
public:
    pluginLookAndFeel();

    // Recolours menus, bubbles, slider text boxes and text editors for a dark/light theme.
    void applyTheme (juce::Colour dark, juce::Colour light);

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    juce::Font getSliderPopupFont (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    float scale = 1.0f;
    juce::Colour lafDark { 0xff2b302c };
    juce::Colour lafLight { 0xffe8e0cb };
    juce::Colour lafHighlight { 0x33e8e0cb };

    // Shared by the stock controls that carry their own look-and-feel.
    static void setBubbleAndEditorColours (juce::LookAndFeel&);
};
