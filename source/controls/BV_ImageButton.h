/*
 * Image button with optional hover help and a context menu. The owner turns them on through the
 * public fields: contextMenuEnabled, and helpEnabled with helpText, helpFont, helpPlacement and
 * bubbleParent. The button owns its bubble and its menu, and holds only a pointer to the
 * parameter.
 */
#pragma once

#include "BV_ControlMenu.h"
#include "BV_TextBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brevane
{

// Bitmap button bound to one parameter (the footswitch). Like the knob it leaves parameter
// writes to its owner's button listener.
class BV_ImageButton : public juce::ImageButton,
                       public juce::KeyListener,
                       public juce::Timer
{
public:
    // The help bubble's own type, with BV_TextBubble's constructors unchanged.
    class buttonPopupDisplayComponent : public BV_TextBubble
    {
    public:
        using BV_TextBubble::BV_TextBubble;
    };

    // parameter may be null. An empty makeMenu gives the inert menu.
    explicit BV_ImageButton (BV_ParameterView* parameter, const BV_ControlMenu::Hook& makeMenu = {});
    ~BV_ImageButton() override;

    BV_ParameterView* getParameter() const noexcept { return parameter; }
    BV_ControlMenu* getContextMenu() const noexcept { return contextMenu.get(); }
    buttonPopupDisplayComponent* getHelpBubble() const noexcept { return popupDisplay.get(); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    // The wheel is ignored, so scrolling never works the button.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void timerCallback() override;
    void lookAndFeelChanged() override;

    using juce::Component::keyPressed;
    // Returning false passes every key on unhandled.
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool contextMenuEnabled = false;
    bool helpEnabled = false;
    juce::String helpText;
    juce::Font helpFont { 24.0f };
    // Read only when the bubble is built, so a change has no effect on a bubble that already
    // exists.
    int helpPlacement = juce::BubbleComponent::above;
    juce::Component* bubbleParent = nullptr; // the button's parent when null

private:
    void deleteBubble();

    // Null until the first help timer fires, and null again after deleteBubble.
    std::unique_ptr<buttonPopupDisplayComponent> popupDisplay;
    BV_ParameterView* parameter = nullptr;
    // Never null once the constructor has run.
    std::unique_ptr<BV_ControlMenu> contextMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_ImageButton)
};

} // namespace brevane
