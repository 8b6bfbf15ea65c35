#pragma once

#include "BV_ControlMenu.h"
#include "BV_TextBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brevane
{

// Frame of an n-frame strip shown at a proportion of the range: truncation, so the last frame
// appears only at the very top.
int filmStripFrameFor (double proportion, int numFrames) noexcept;

// Rotary knob drawn from a film strip, bound to one parameter. It never writes the parameter:
// the owner does that from its slider-listener callbacks, which see every user change as a
// drag start / value change / drag end sequence.
class FilmStripKnob : public juce::Slider,
                      public juce::Timer
{
public:
    // Value bubble shown while the mouse is over the knob.
    class KnobPopupDisplayComponent : public BV_TextBubble
    {
    public:
        KnobPopupDisplayComponent (FilmStripKnob& ownerKnob, const juce::Font& bubbleFont);
        FilmStripKnob& knob;
    };

    // Typed-entry field opened by shift-double-click; accepts digits and the point only.
    class KnobPopupEditorComponent : public juce::TextEditor
    {
    public:
        static constexpr int maxLength = 10;
        static constexpr const char* allowedCharacters = "0123456789.";

        KnobPopupEditorComponent (juce::Component* parentForField, FilmStripKnob& ownerKnob, const juce::Font& editorFont);

        juce::Component* const parent;
        FilmStripKnob& knob;
        juce::Font font;
        juce::String textAtOpen; // what the field showed when it opened

        // Handled at once rather than through a posted message, so the field closes with the key.
        void returnPressed() override;
        void escapePressed() override;
    };

    FilmStripKnob (const juce::Image& filmStrip, BV_ParameterView* parameter, const BV_ControlMenu::Hook& makeMenu = {});
    ~FilmStripKnob() override;

    // Creates the value bubble and the typed-entry field as hidden children of the parent.
    void enablePopups (juce::Component* parent);

    int getFrameIndex();
    BV_ParameterView* getParameter() const noexcept { return parameter; }
    KnobPopupDisplayComponent* getPopupDisplay() const noexcept { return popupDisplay.get(); }
    KnobPopupEditorComponent* getPopupEditor() const noexcept { return popupEditor.get(); }
    BV_ControlMenu* getContextMenu() const noexcept { return contextMenu.get(); }
    bool isMouseOverKnob() const noexcept { return mouseOver; }

    // Typed entry: open it, commit what was typed (as Return does), or close it.
    void showPopupEditor();
    void commitPopupEditor();
    void hidePopupEditor();
    bool isPopupEditorShowing() const;

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;
    void valueChanged() override;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void timerCallback() override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::Component* popupParent = nullptr;
    bool popupDisplayEnabled = false;
    bool popupEditorEnabled = false;
    bool contextMenuEnabled = false;
    int numFrames = 128;
    bool isHorizontal = false;
    int frameWidth = 0;
    int frameHeight = 0;

    static bool isSecondaryClick (const juce::ModifierKeys& mods) noexcept
    {
        return (mods.getRawFlags() & (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier)) != 0;
    }

private:
    bool bubbleMayAppear() const;
    void showBubble();
    void refreshBubble();
    void hideBubble();

    std::unique_ptr<KnobPopupDisplayComponent> popupDisplay;
    std::unique_ptr<KnobPopupEditorComponent> popupEditor;
    bool mouseOver = false;
    juce::Image filmStrip;
    BV_ParameterView* parameter = nullptr;
    std::unique_ptr<BV_ControlMenu> contextMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripKnob)
};

} // namespace brevane
