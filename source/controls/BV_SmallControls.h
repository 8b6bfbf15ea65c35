/*
 * Declares the plugin's small controls, each a JUCE widget paired with a look-and-feel member that
 * it installs on itself. Public fields such as helpText, helpLabel, bubbleParent and helpEnabled
 * are set by the owner after construction and read on each hover. helpLabel and bubbleParent are
 * not owned and may be null. Help bubbles are held in private pointers that only the timer fills
 * and deleteBubble clears.
 */
#pragma once

#include "BV_ControlMenu.h"
#include "BV_TextBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The header's icon/text buttons: a FontAwesome glyph or a short text, with a help bubble that
// appears 500 ms after the mouse arrives. The help text is also the button's accessible title.
class BV_TextButton : public juce::TextButton,
                      public juce::Timer
{
public:
    // Draws a rounded fill with an outline when untoggled; buttonFont serves both for drawing and
    // as the reported text button font.
    class BV_TextButtonLAF : public juce::LookAndFeel_V3
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool isMouseOverButton, bool isButtonDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
        juce::Font getTextButtonFont (juce::TextButton&, int) override { return buttonFont; }
        void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>&,
                         const juce::Rectangle<float>& body) override;

        bool extraFrame = false;
        juce::Font buttonFont { 24.0f };
    };

    // The help bubble type returned by getHelpBubble.
    class helpPopupDisplayComponent : public brevane::BV_TextBubble
    {
    public:
        using BV_TextBubble::BV_TextBubble;
    };

    BV_TextButton (juce::Colour textColourOff, juce::Colour textColourOn);
    ~BV_TextButton() override;

    void setButtonFont (const juce::Font& font);
    // Colours of the help bubble (background, outline, text).
    void setHelpBubbleColours (juce::Colour background, juce::Colour outline, juce::Colour text);
    // This is null until the timer first shows a bubble, and again after the bubble is deleted.
    helpPopupDisplayComponent* getHelpBubble() const noexcept { return popupDisplay.get(); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void timerCallback() override;
    void colourChanged() override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // The help text appears in helpLabel and in the bubble, and serves as the accessible title
    // when the component has none.
    juce::String helpText;
    // When set, helpLabel shows helpText while the mouse is over the button and is cleared on
    // exit.
    juce::Label* helpLabel = nullptr;
    // Selects a 12-point bubble font instead of 24.
    bool smallFont = false;
    // The bubble is placed inside this component; when it is null, the bubble goes on the desktop
    // as a temporary window.
    juce::Component* bubbleParent = nullptr;
    // Gates only the bubble; helpLabel updates regardless.
    bool helpEnabled = false;
    // Installed in the constructor and detached in the destructor; colours set here reach the
    // button and its bubble.
    BV_TextButtonLAF buttonLookAndFeel;

private:
    void deleteBubble();
    std::unique_ptr<helpPopupDisplayComponent> popupDisplay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_TextButton)
};

// Caption label with its own plain look; optionally restricts what its editor accepts.
class BV_ResizableLabel : public juce::Label
{
public:
    class BV_ResizableLabelLAF : public juce::LookAndFeel_V2
    {
    public:
        // Draws fitted text and a frame, without the base label look.
        void drawLabel (juce::Graphics&, juce::Label&) override;
    };

    BV_ResizableLabel (const juce::String& labelName = {}, const juce::String& labelText = {});
    ~BV_ResizableLabel() override;

    // These three settings are read only in createEditorComponent, when an edit starts.
    bool restrictInput = false;
    int maximumLength = 10;
    juce::String allowedCharacters;
    BV_ResizableLabelLAF labelLookAndFeel;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_ResizableLabel)
};

namespace brevane
{

// Small knob drawn as a cream disc growing from the centre of a darker ring.
class BV_ColorKnob : public juce::Slider,
                     public juce::Timer
{
public:
    class BV_ColorKnobLAF : public juce::LookAndFeel_V3
    {
    public:
        // Draws a background disc with a fill disc whose size follows the value.
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
        int colourKnobStyle = 0;
    };

    // The parameter may be null, which leaves the knob untitled with slider-formatted text;
    // makeMenu is passed to BV_ControlMenu::makeFor.
    BV_ColorKnob (juce::Colour backgroundColour, juce::Colour fillColour, BV_ParameterView* parameter,
                  const BV_ControlMenu::Hook& makeMenu = {});
    ~BV_ColorKnob() override;

    BV_ParameterView* getParameter() const noexcept { return parameter; }
    BV_ControlMenu* getContextMenu() const noexcept { return contextMenu.get(); }

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void timerCallback() override;
    void colourChanged() override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::String knobName; // shown in the help label on hover
    // When set, helpLabel shows knobName while the mouse is over the knob.
    juce::Label* helpLabel = nullptr;
    // Set by timerCallback 300 ms after the mouse enters, and cleared on exit.
    bool showValue = false;
    bool hoverPending = false;
    // A right-click opens the context menu only when this is set; it is off by default.
    bool contextMenuEnabled = false;
    BV_ColorKnobLAF knobLookAndFeel;

private:
    // Not deleted by the knob; the owner keeps it alive.
    BV_ParameterView* parameter = nullptr;
    std::unique_ptr<BV_ControlMenu> contextMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_ColorKnob)
};

// A text-less toggle drawn as a coloured rounded rectangle (the SYNC switch).
class BV_ColorButton : public juce::TextButton
{
public:
    class BV_ColorButtonLAF : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool isMouseOverButton, bool isButtonDown) override;
        // Selects a 6 px corner radius instead of 12.
        bool smallCorner = false;
    };

    BV_ColorButton();
    ~BV_ColorButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void colourChanged() override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // When set, the button is on only while pressed.
    bool momentary = false;
    BV_ColorButtonLAF buttonLookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_ColorButton)
};

// Combo box with a help bubble 500 ms after hover (the logo menu keeps it off).
class BV_ComboBox : public juce::ComboBox,
                    public juce::Timer
{
public:
    class menuHelpPopupDisplayComponent : public BV_TextBubble
    {
    public:
        using BV_TextBubble::BV_TextBubble;
    };

    explicit BV_ComboBox (const juce::String& boxName = {});
    ~BV_ComboBox() override;

    // This is null until the timer first shows a bubble, and again after a press or mouse exit.
    menuHelpPopupDisplayComponent* getHelpBubble() const noexcept { return popupDisplay.get(); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;

    // The help text is shown in the bubble when helpEnabled is set.
    juce::String helpText;
    bool smallFont = false;
    // The bubble is placed inside this component; when it is null, the bubble goes on the desktop.
    juce::Component* bubbleParent = nullptr;
    bool helpEnabled = false;

private:
    void deleteBubble();
    std::unique_ptr<menuHelpPopupDisplayComponent> popupDisplay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_ComboBox)
};

// Combo box that shows its help text in a label while hovered.
class BV_ResizableComboBox : public juce::ComboBox
{
public:
    explicit BV_ResizableComboBox (const juce::String& boxName = {}) : juce::ComboBox (boxName) {}

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    juce::String helpText;
    // When set, helpLabel shows helpText while the mouse is over the box.
    juce::Label* helpLabel = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_ResizableComboBox)
};

} // namespace brevane
