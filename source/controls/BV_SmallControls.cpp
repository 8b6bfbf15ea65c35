/*
 * Implements the small plugin controls; each pairs a JUCE widget with a look-and-feel member that
 * it installs in its constructor and detaches in its destructor, and most copy colours set on the
 * widget into it from colourChanged. The button and combo box help bubbles follow one path:
 * mouseEnter starts a 500 ms timer when help is enabled, timerCallback builds the bubble once,
 * attaches it and shows the help text, and mouseExit (or a press, on the combo box) deletes it.
 * The colour knob takes its name and value texts from a BV_ParameterView and opens a context menu
 * on right-click. Accessibility handlers give text-less buttons a spoken title.
 */
#include "BV_SmallControls.h"
#include "BV_Fonts.h"
#include "BV_ParameterAccessibility.h"
#include "FilmStripKnob.h"
#include "pluginLookAndFeel.h"

#include <functional>

using namespace juce;

namespace
{
    // Button handler whose title falls back to a text the owner chose (help text or name) and
    // whose value is the toggle state.
    class TitledButtonHandler : public AccessibilityHandler
    {
    public:
        // Read-only text value that reports the toggle state as "On" or "Off"; text sent by
        // assistive technology is ignored.
        class ToggleValue : public AccessibilityTextValueInterface
        {
        public:
            explicit ToggleValue (Button& b) : button (b) {}
            bool isReadOnly() const override { return true; }
            String getCurrentValueAsString() const override { return button.getToggleState() ? "On" : "Off"; }
            void setValueAsString (const String&) override {}

        private:
            Button& button;
        };

        TitledButtonHandler (Button& b, std::function<String()> fallbackTitle)
            : AccessibilityHandler (b, AccessibilityRole::button, makeActions (b),
                                    Interfaces { std::make_unique<ToggleValue> (b) }),
              button (b), fallback (std::move (fallbackTitle))
        {
        }

        // The title is chosen in order: the component's own title, then the owner's fallback text,
        // then the visible button text. For example, with no title and an empty help text, the
        // caption is read.
        String getTitle() const override
        {
            auto title = AccessibilityHandler::getTitle();
            if (title.isEmpty() && fallback)
                title = fallback();
            return title.isNotEmpty() ? title : button.getButtonText();
        }

        // Only buttons whose click toggles their state are reported as checkable, and they are
        // checked only while toggled on; plain push buttons keep the base state.
        AccessibleState getCurrentState() const override
        {
            auto state = AccessibilityHandler::getCurrentState();
            if (button.getClickingTogglesState())
            {
                state = state.withCheckable();
                if (button.getToggleState())
                    state = state.withChecked();
            }
            return state;
        }

    private:
        static AccessibilityActions makeActions (Button& b)
        {
            // The press action clicks the button as a mouse would, so click listeners and toggling
            // run the same path. The handler belongs to the button, so the captured reference
            // stays valid.
            return AccessibilityActions().addAction (AccessibilityActionType::press, [&b] { b.triggerClick(); });
        }

        Button& button;
        std::function<String()> fallback;
    };

    // Detaches a help bubble before it is destroyed: it clears the look-and-feel that
    // attachHelpBubble borrowed from the owner and removes the bubble from its parent. A bubble on
    // the desktop has no parent, so only its look-and-feel is cleared. Null does nothing.
    void removeFromParent (Component* c)
    {
        if (c == nullptr)
            return;
        c->setLookAndFeel (nullptr);
        if (auto* p = c->getParentComponent())
            p->removeChildComponent (c);
    }

    // Controls with their own look-and-feel copy colours set on the component into it, so the
    // owner may colour either (bubbles and menus are drawn by that look-and-feel, not by us).
    void mirrorColours (Component& c, LookAndFeel& laf, std::initializer_list<int> ids)
    {
        // Only ids explicitly set on the component are copied, so ids left unset keep the
        // look-and-feel's own values.
        for (auto id : ids)
            if (c.isColourSpecified (id))
                laf.setColour (id, c.findColour (id));
    }

    const std::initializer_list<int> bubbleColourIds { BubbleComponent::backgroundColourId, BubbleComponent::outlineColourId,
                                                       TooltipWindow::textColourId };
    const std::initializer_list<int> menuColourIds { PopupMenu::backgroundColourId, PopupMenu::textColourId,
                                                     PopupMenu::headerTextColourId, PopupMenu::highlightedBackgroundColourId,
                                                     PopupMenu::highlightedTextColourId };

    // Help bubble font size: 12 for controls with smallFont set, 24 otherwise.
    Font helpFont (bool small) { return brevane::fonts::myFont (small ? 12.0f : 24.0f); }
}

//==============================================================================
void BV_TextButton::BV_TextButtonLAF::drawButtonBackground (Graphics& g, Button& button, const Colour& backgroundColour,
                                                            bool isMouseOverButton, bool isButtonDown)
{
    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();

    // A button that has focus, or whose child has focus, gets 1.3 times the saturation; others get
    // 0.9. Enabled buttons keep 0.9 alpha and disabled ones drop to 0.5. A press contrasts the
    // colour by 0.2 and a hover by 0.1.
    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                      .withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);
    if (isButtonDown)
        baseColour = baseColour.contrasting (0.2f);
    else if (isMouseOverButton)
        baseColour = baseColour.contrasting (0.1f);

    // The corner radius is 45% of the smaller inset side, capped at 15. A 100 by 30 button gives
    // min(15, 0.45 × 29) = 13.05, and the outline is stroked at a tenth of that, about 1.3 px.
    const auto corner = jmin (15.0f, 0.45f * jmin (width - 1.0f, height - 1.0f));
    Path outline;
    outline.addRoundedRectangle (0.5f, 0.5f, width - 1.0f, height - 1.0f, corner);

    g.setColour (baseColour);
    g.fillPath (outline);

    // An untoggled button gets an outline in its off text colour; a toggled button shows only the
    // fill.
    if (! button.getToggleState())
    {
        g.setColour (button.findColour (TextButton::textColourOffId));
        g.strokePath (outline, PathStrokeType (corner * 0.1f));
    }
}

void BV_TextButton::BV_TextButtonLAF::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    g.setFont (buttonFont);
    // The text colour follows the toggle state, with alpha halved when disabled. The text is
    // fitted into 98% of the bounds on a single line.
    g.setColour (button.findColour (button.getToggleState() ? TextButton::textColourOnId : TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (button.getButtonText(), 0, 0, (int) ((float) button.getWidth() * 0.98f),
                      (int) ((float) button.getHeight() * 0.98f), Justification::centred, 1);
}

void BV_TextButton::BV_TextButtonLAF::drawBubble (Graphics& g, BubbleComponent& bubble, const Point<float>&,
                                                  const Rectangle<float>& body)
{
    // Help bubbles get this frame because attachHelpBubble gives them the button's look-and-feel.
    brevane::drawRoundedBubble (g, bubble, body);
}

BV_TextButton::BV_TextButton (Colour textColourOff, Colour textColourOn)
{
    // Both background colours are transparent, so the drawn fill starts from a see-through base.
    buttonLookAndFeel.setColour (TextButton::buttonColourId, Colours::transparentBlack);
    buttonLookAndFeel.setColour (TextButton::buttonOnColourId, Colours::transparentBlack);
    buttonLookAndFeel.setColour (TextButton::textColourOnId, textColourOn);
    buttonLookAndFeel.setColour (TextButton::textColourOffId, textColourOff);
    pluginLookAndFeel::setBubbleAndEditorColours (buttonLookAndFeel);
    setLookAndFeel (&buttonLookAndFeel);
}

BV_TextButton::~BV_TextButton()
{
    // The timer stops before the bubble is deleted, so no pending callback can rebuild it. The
    // look-and-feel is detached before the member holding it is destroyed.
    stopTimer();
    deleteBubble();
    setLookAndFeel (nullptr);
}

void BV_TextButton::setButtonFont (const Font& font)
{
    // buttonFont is read by both drawButtonText and getTextButtonFont, so one assignment changes
    // the drawn text and the reported font.
    buttonLookAndFeel.buttonFont = font;
    repaint();
}

void BV_TextButton::setHelpBubbleColours (Colour background, Colour outline, Colour textColour)
{
    // These colours go on the look-and-feel the bubble borrows, not on the bubble itself, so they
    // also reach a bubble that is created later.
    buttonLookAndFeel.setColour (BubbleComponent::backgroundColourId, background);
    buttonLookAndFeel.setColour (BubbleComponent::outlineColourId, outline);
    buttonLookAndFeel.setColour (TooltipWindow::textColourId, textColour);
}

void BV_TextButton::colourChanged()
{
    // Bubble colours set on the button are copied into the look-and-feel the bubble reads from,
    // before the base class reacts.
    mirrorColours (*this, buttonLookAndFeel, bubbleColourIds);
    TextButton::colourChanged();
}

void BV_TextButton::deleteBubble()
{
    removeFromParent (popupDisplay.get());
    popupDisplay.reset();
}

void BV_TextButton::mouseEnter (const MouseEvent& e)
{
    // The help label updates even when help is disabled; only the bubble depends on helpEnabled
    // and the 500 ms delay.
    if (helpLabel != nullptr)
        helpLabel->setText (helpText, dontSendNotification);
    if (helpEnabled)
        startTimer (500);
    TextButton::mouseEnter (e);
}

void BV_TextButton::mouseExit (const MouseEvent& e)
{
    if (helpLabel != nullptr)
        helpLabel->setText ({}, dontSendNotification);
    if (helpEnabled)
    {
        // Leaving the button removes a shown bubble and cancels one still pending.
        deleteBubble();
        stopTimer();
    }
    TextButton::mouseExit (e);
}

void BV_TextButton::timerCallback()
{
    // The timer is used as a one-shot, so it stops first. helpEnabled is checked again because it
    // may have been switched off during the delay.
    stopTimer();
    if (! helpEnabled)
        return;

    // The bubble is built and attached only once and then reused; after deleteBubble resets it,
    // the next hover builds a fresh one.
    if (popupDisplay == nullptr)
    {
        popupDisplay = std::make_unique<helpPopupDisplayComponent> (*this, helpFont (smallFont));
        attachHelpBubble (*popupDisplay, bubbleParent);
    }

    showHelpBubble (*popupDisplay, helpText);
}

std::unique_ptr<AccessibilityHandler> BV_TextButton::createAccessibilityHandler()
{
    // The caption is an icon-font glyph; the help text is what a listener needs to hear.
    return std::make_unique<TitledButtonHandler> (*this, [this] { return helpText; });
}

//==============================================================================
void BV_ResizableLabel::BV_ResizableLabelLAF::drawLabel (Graphics& g, Label& label)
{
    // The background is filled even while editing, underneath the editor.
    g.fillAll (label.findColour (Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);
        g.setColour (label.findColour (Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        // The line limit is the number of font heights that fit in the text area, with a minimum
        // of one. A 40 px area with a 14 px font allows 2 lines.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
        // The frame drawn last uses the outline colour, faded like the text. While editing, an
        // enabled label uses the plain outline colour, and a disabled one keeps the background
        // colour left from fillAll.
        g.setColour (label.findColour (Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

BV_ResizableLabel::BV_ResizableLabel (const String& labelName, const String& labelText)
    : Label (labelName, labelText)
{
    setLookAndFeel (&labelLookAndFeel);
}

BV_ResizableLabel::~BV_ResizableLabel()
{
    setLookAndFeel (nullptr);
}

TextEditor* BV_ResizableLabel::createEditorComponent()
{
    // Restrictions apply only to the editor created here, so changing the settings affects the
    // next edit, not one already open. A null editor is returned unchanged.
    auto* field = Label::createEditorComponent();
    if (restrictInput && field != nullptr)
        field->setInputRestrictions (maximumLength, allowedCharacters);
    return field;
}

namespace brevane
{

//==============================================================================
void BV_ColorKnob::BV_ColorKnobLAF::drawRotarySlider (Graphics& g, int x, int y, int width, int height,
                                                      float sliderPos, float, float, Slider& slider)
{
    const auto bounds = Rectangle<int> (x, y, width, height).toFloat();
    const auto background = slider.findColour (Slider::backgroundColourId);
    // A transparent background skips the ring disc entirely.
    if (! background.isTransparent())
    {
        g.setColour (background);
        g.fillEllipse (bounds);
    }

    // The clamped position scales a fill disc about the centre: a 40 px knob at 0.5 shows a 20 px
    // disc, and at 0 no disc is drawn.
    const auto pos = jlimit (0.0f, 1.0f, sliderPos);
    if (pos > 0.0f)
    {
        g.setColour (slider.findColour (Slider::rotarySliderFillColourId));
        g.fillEllipse (bounds.withSizeKeepingCentre (bounds.getWidth() * pos, bounds.getHeight() * pos));
    }
}

BV_ColorKnob::BV_ColorKnob (Colour backgroundColour, Colour fillColour, BV_ParameterView* parameterToShow,
                            const BV_ControlMenu::Hook& makeMenu)
    : parameter (parameterToShow)
{
    setSliderStyle (Slider::RotaryVerticalDrag);
    setTextBoxStyle (Slider::NoTextBox, true, 0, 0);

    knobLookAndFeel.setColour (Slider::backgroundColourId, Colours::transparentBlack);
    knobLookAndFeel.setColour (Slider::backgroundColourId, backgroundColour);
    knobLookAndFeel.setColour (Slider::rotarySliderFillColourId, fillColour);
    knobLookAndFeel.setColour (Slider::textBoxOutlineColourId, Colours::transparentBlack);
    knobLookAndFeel.setColour (PopupMenu::backgroundColourId, Colour (0xf22b302c));
    knobLookAndFeel.setColour (PopupMenu::textColourId, Colour (0xffe8e0cb));
    knobLookAndFeel.setColour (PopupMenu::headerTextColourId, Colour (0xffe8e0cb));
    knobLookAndFeel.setColour (PopupMenu::highlightedBackgroundColourId, Colour (0xffe8e0cb));
    knobLookAndFeel.setColour (PopupMenu::highlightedTextColourId, Colour (0xf22b302c));
    pluginLookAndFeel::setBubbleAndEditorColours (knobLookAndFeel);
    setLookAndFeel (&knobLookAndFeel);

    // The parameter name becomes both the accessible title and the hover name; with no parameter,
    // both stay empty.
    if (parameter != nullptr)
    {
        setTitle (parameter->getParameterName());
        knobName = parameter->getParameterName();
    }

    // The context menu is built from the parameter and the owner's hook, added as a child of the
    // knob, and opened by mouseDown.
    contextMenu = BV_ControlMenu::makeFor (parameter, makeMenu);
    addAndMakeVisible (*contextMenu);
}

BV_ColorKnob::~BV_ColorKnob()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void BV_ColorKnob::colourChanged()
{
    mirrorColours (*this, knobLookAndFeel, menuColourIds);
    Slider::colourChanged();
}

String BV_ColorKnob::getTextFromValue (double v)
{
    // The parameter's text is used only when the slider shows at least one decimal place;
    // otherwise the slider's own formatting applies.
    if (parameter != nullptr && getNumDecimalPlacesToDisplay() >= 1)
        return parameter->textForValue ((float) v);
    return Slider::getTextFromValue (v);
}

double BV_ColorKnob::getValueFromText (const String& text)
{
    // Typed text maps through the parameter when there is one, otherwise through the slider.
    return parameter != nullptr ? (double) parameter->valueForText (text) : Slider::getValueFromText (text);
}

void BV_ColorKnob::mouseDown (const MouseEvent& e)
{
    // Only the right button: control-click stays a normal drag on these knobs.
    if (contextMenuEnabled && e.mods.isRightButtonDown())
    {
        // Returning here skips Slider::mouseDown, so a right-click opens the menu without starting
        // a drag.
        contextMenu->show();
        return;
    }

    Slider::mouseDown (e);
}

void BV_ColorKnob::mouseDoubleClick (const MouseEvent& e)
{
    // No typed-entry field on these knobs, so shift makes no difference.
    Slider::mouseDoubleClick (e);
}

void BV_ColorKnob::mouseEnter (const MouseEvent& e)
{
    if (helpLabel != nullptr)
        helpLabel->setText (knobName, dontSendNotification);

    // hoverPending keeps repeated enters from restarting the 300 ms delay.
    if (! hoverPending)
    {
        hoverPending = true;
        startTimer (300);
    }

    Slider::mouseEnter (e);
}

void BV_ColorKnob::mouseExit (const MouseEvent& e)
{
    if (helpLabel != nullptr)
        helpLabel->setText ({}, dontSendNotification);

    // Leaving clears both flags, so the next enter starts a new delay.
    if (hoverPending)
    {
        showValue = false;
        hoverPending = false;
    }

    Slider::mouseExit (e);
}

void BV_ColorKnob::timerCallback()
{
    // After mouseEnter's 300 ms delay, showValue is false and hoverPending is true, so showValue
    // becomes true and the timer stops. If showValue is already true and the mouse is neither over
    // the knob nor dragging it, showValue is cleared instead.
    if (! showValue || isMouseOverOrDragging())
    {
        if (! hoverPending)
            return;

        showValue = true;
        stopTimer();
    }
    else
    {
        showValue = false;
        stopTimer();
    }
}

std::unique_ptr<AccessibilityHandler> BV_ColorKnob::createAccessibilityHandler()
{
    // The accessible value text goes through getTextFromValue, so it matches the parameter's
    // display text.
    return std::make_unique<ParameterSliderAccessibilityHandler> (*this);
}

//==============================================================================
void BV_ColorButton::BV_ColorButtonLAF::drawButtonBackground (Graphics& g, Button& button, const Colour& backgroundColour,
                                                              bool isMouseOverButton, bool isButtonDown)
{
    // This works like the text button, but keeps full alpha when enabled and uses a gentler 0.05
    // hover contrast.
    auto base = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    if (isButtonDown)
        base = base.contrasting (0.2f);
    else if (isMouseOverButton)
        base = base.contrasting (0.05f);

    const auto area = Rectangle<float> (0.5f, 0.5f, (float) button.getWidth() - 1.0f, (float) button.getHeight() - 1.0f);
    // The corner radius is 6 or 12. The 2 px outline uses this look-and-feel's own combo box
    // outline colour, not a colour set on the button.
    const auto corner = smallCorner ? 6.0f : 12.0f;
    g.setColour (base);
    g.fillRoundedRectangle (area, corner);
    g.setColour (findColour (ComboBox::outlineColourId));
    g.drawRoundedRectangle (area, corner, 2.0f);
}

BV_ColorButton::BV_ColorButton()
{
    setLookAndFeel (&buttonLookAndFeel);
}

BV_ColorButton::~BV_ColorButton()
{
    setLookAndFeel (nullptr);
}

void BV_ColorButton::colourChanged()
{
    // Button colours set on the component are copied into the look-and-feel that draws it.
    mirrorColours (*this, buttonLookAndFeel, { TextButton::buttonColourId, TextButton::buttonOnColourId });
    TextButton::colourChanged();
}

void BV_ColorButton::mouseDown (const MouseEvent& e)
{
    // A momentary button turns on, with notification, before the base class handles the press, and
    // turns off on release, so listeners see two changes per click.
    if (momentary)
        setToggleState (true, sendNotification);
    TextButton::mouseDown (e);
}

void BV_ColorButton::mouseUp (const MouseEvent& e)
{
    if (momentary)
        setToggleState (false, sendNotification);
    TextButton::mouseUp (e);
}

std::unique_ptr<AccessibilityHandler> BV_ColorButton::createAccessibilityHandler()
{
    // The component name is the fallback title because this button has no text.
    return std::make_unique<TitledButtonHandler> (*this, [this] { return getName(); });
}

//==============================================================================
BV_ComboBox::BV_ComboBox (const String& boxName) : ComboBox (boxName) {}

BV_ComboBox::~BV_ComboBox()
{
    // The timer stops first so that no callback can recreate the bubble during destruction.
    stopTimer();
    deleteBubble();
}

void BV_ComboBox::deleteBubble()
{
    removeFromParent (popupDisplay.get());
    popupDisplay.reset();
}

void BV_ComboBox::mouseEnter (const MouseEvent& e)
{
    if (helpEnabled)
        startTimer (500);
    ComboBox::mouseEnter (e);
}

void BV_ComboBox::mouseExit (const MouseEvent& e)
{
    // Leaving or pressing closes the bubble and cancels a pending one, so it never covers an
    // opened list.
    deleteBubble();
    stopTimer();
    ComboBox::mouseExit (e);
}

void BV_ComboBox::mouseDown (const MouseEvent& e)
{
    deleteBubble();
    stopTimer();
    ComboBox::mouseDown (e);
}

void BV_ComboBox::timerCallback()
{
    stopTimer();
    if (! helpEnabled)
        return;

    if (popupDisplay == nullptr)
    {
        // This follows the same path as the text button's timer, using the combo box's own bubble
        // type.
        popupDisplay = std::make_unique<menuHelpPopupDisplayComponent> (*this, helpFont (smallFont));
        attachHelpBubble (*popupDisplay, bubbleParent);
    }

    showHelpBubble (*popupDisplay, helpText);
}

void BV_ResizableComboBox::mouseEnter (const MouseEvent& e)
{
    // The help label shows helpText only while the mouse is over the box.
    if (helpLabel != nullptr)
        helpLabel->setText (helpText, dontSendNotification);
    ComboBox::mouseEnter (e);
}

void BV_ResizableComboBox::mouseExit (const MouseEvent& e)
{
    if (helpLabel != nullptr)
        helpLabel->setText ({}, dontSendNotification);
    ComboBox::mouseExit (e);
}

} // namespace brevane
