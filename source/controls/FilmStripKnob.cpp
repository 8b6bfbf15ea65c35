/*
 * Implements the film-strip knob and the helper that picks a frame for a value. paint maps the
 * slider value through filmStripFrameFor to one frame of a vertical or horizontal strip and scales
 * that frame to the component. The mouse handlers show a value bubble and start a timer that keeps
 * refreshing its text. A shift-double-click instead opens a typed-entry field, and the bubble
 * stays hidden while that field is open. enablePopups creates both popups as children of another
 * component, so the destructor must detach them. A committed entry reaches listeners as a one-step
 * drag gesture.
 */
#include "FilmStripKnob.h"
#include "BV_ParameterAccessibility.h"

#include <cmath>

namespace brevane
{

int filmStripFrameFor (double proportion, int numFrames) noexcept
{
    // A strip of zero or one frame, or a proportion at or below zero, shows frame 0.
    if (numFrames <= 1 || ! (proportion > 0.0)) // also catches NaN
        return 0;

    // Truncates toward zero, so with 128 frames a proportion of 0.5 gives 127 × 0.5 = 63.5, which
    // becomes 63, and 0.999 gives 126. Only 1.0 reaches 127, and proportions above 1 are first
    // capped at 1.
    const auto frame = (int) ((float) (numFrames - 1) * (float) juce::jmin (proportion, 1.0));
    return juce::jlimit (0, numFrames - 1, frame);
}

//==============================================================================
FilmStripKnob::KnobPopupDisplayComponent::KnobPopupDisplayComponent (FilmStripKnob& ownerKnob, const juce::Font& bubbleFont)
    : BV_TextBubble (ownerKnob, bubbleFont), knob (ownerKnob)
{
}

FilmStripKnob::KnobPopupEditorComponent::KnobPopupEditorComponent (juce::Component* parentForField,
                                                                   FilmStripKnob& ownerKnob,
                                                                   const juce::Font& editorFont)
    : parent (parentForField), knob (ownerKnob), font (editorFont)
{
    setFont (font);
    setInputRestrictions (maxLength, allowedCharacters);
    setJustification (juce::Justification::centred);
    // The shown value is replaced by typing rather than appended to.
    setSelectAllWhenFocused (true);
    setTitle ("Value entry");
}

void FilmStripKnob::KnobPopupEditorComponent::returnPressed()
{
    knob.commitPopupEditor();
}

void FilmStripKnob::KnobPopupEditorComponent::escapePressed()
{
    knob.hidePopupEditor();
}

//==============================================================================
FilmStripKnob::FilmStripKnob (const juce::Image& strip, BV_ParameterView* parameterToShow, const BV_ControlMenu::Hook& makeMenu)
    : filmStrip (strip),
      parameter (parameterToShow)
{
    if (parameter != nullptr)
        setTitle (parameter->getParameterName());

    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    // Frame size is fixed here from the strip and numFrames. With 128 frames, a vertical strip 64
    // px wide and 8192 px tall gives 64×64 frames. An invalid image leaves both sizes at 0, and
    // paint then draws nothing.
    if (filmStrip.isValid())
    {
        frameWidth = isHorizontal ? filmStrip.getWidth() / numFrames : filmStrip.getWidth();
        frameHeight = isHorizontal ? filmStrip.getHeight() : filmStrip.getHeight() / numFrames;
    }

    contextMenu = BV_ControlMenu::makeFor (parameter, makeMenu);
    addAndMakeVisible (*contextMenu);

    // Keys belong to the host (space runs its transport); a knob moves only under the mouse.
    setWantsKeyboardFocus (false);
}

FilmStripKnob::~FilmStripKnob()
{
    // The timer is stopped first so that timerCallback cannot touch the popups while they are
    // being taken apart.
    stopTimer();

    // Bubble and field are children of another component; take them out before deleting.
    if (popupDisplay != nullptr)
    {
        popupDisplay->setLookAndFeel (nullptr);
        if (auto* p = popupDisplay->getParentComponent())
            p->removeChildComponent (popupDisplay.get());
    }

    if (popupEditor != nullptr)
    {
        // Cleared so that a focus loss caused by the removal does not call back into this knob
        // while it is being destroyed.
        popupEditor->onFocusLost = nullptr;
        popupEditor->setLookAndFeel (nullptr);
        if (auto* p = popupEditor->getParentComponent())
            p->removeChildComponent (popupEditor.get());
    }
}

void FilmStripKnob::enablePopups (juce::Component* parent)
{
    popupDisplayEnabled = true;
    popupParent = parent;

    const auto font = getLookAndFeel().getSliderPopupFont (*this);

    popupDisplay = std::make_unique<KnobPopupDisplayComponent> (*this, font);
    popupDisplay->setAlwaysOnTop (true);
    popupDisplay->setAllowedPlacement (getLookAndFeel().getSliderPopupPlacement (*this));
    popupDisplay->setLookAndFeel (&getLookAndFeel());
    // With no parent the bubble is left unattached, and showBubble later puts it on the desktop as
    // a temporary window of its own.
    if (parent != nullptr)
        parent->addChildComponent (*popupDisplay);

    popupEditorEnabled = true;
    popupEditor = std::make_unique<KnobPopupEditorComponent> (parent, *this, font);
    popupEditor->setAlwaysOnTop (true);
    popupEditor->setLookAndFeel (&getLookAndFeel());
    popupEditor->onFocusLost = [this] { hidePopupEditor(); };
    if (parent != nullptr)
        parent->addChildComponent (*popupEditor);
}

int FilmStripKnob::getFrameIndex()
{
    return filmStripFrameFor (valueToProportionOfLength (getValue()), numFrames);
}

//==============================================================================
juce::String FilmStripKnob::getTextFromValue (double v)
{
    // With no decimal places the text is the rounded value plus the suffix, so 3.6 gives "4" and
    // the suffix. Otherwise the parameter's own text is used when there is a parameter.
    if (getNumDecimalPlacesToDisplay() >= 1)
    {
        if (parameter != nullptr)
            return parameter->textForValue ((float) v);

        return juce::Slider::getTextFromValue (v);
    }

    return juce::String (juce::roundToInt (v)) + getTextValueSuffix();
}

double FilmStripKnob::getValueFromText (const juce::String& text)
{
    if (parameter != nullptr)
        return parameter->valueForText (text);

    return juce::Slider::getValueFromText (text);
}

void FilmStripKnob::valueChanged()
{
    // Any value change, whether from a drag, the host or a commit, closes an open entry field, so
    // the field never shows an outdated number.
    if (isPopupEditorShowing())
        hidePopupEditor();
}

//==============================================================================
void FilmStripKnob::paint (juce::Graphics& g)
{
    if (! filmStrip.isValid() || frameWidth <= 0 || frameHeight <= 0)
        return;

    const auto frame = getFrameIndex();
    // The source offset moves along the strip's axis. In a vertical strip of 64 px frames, frame
    // 63 starts at y = 4032.
    const auto sx = isHorizontal ? frame * frameWidth : 0;
    const auto sy = isHorizontal ? 0 : frame * frameHeight;
    g.drawImage (filmStrip, 0, 0, getWidth(), getHeight(), sx, sy, frameWidth, frameHeight);
}

//==============================================================================
bool FilmStripKnob::bubbleMayAppear() const
{
    // Returns false while the timer is already running or the field is open. The handlers below
    // therefore start the timer once per press or hover instead of on every event, and the bubble
    // never covers the field.
    return popupDisplay != nullptr && ! isTimerRunning() && ! isPopupEditorShowing();
}

void FilmStripKnob::refreshBubble()
{
    if (popupDisplay == nullptr)
        return;

    popupDisplay->setText (getTextFromValue (getValue()));
    popupDisplay->setPosition (this, 15, 10);
    popupDisplay->repaint();
}

void FilmStripKnob::showBubble()
{
    if (popupDisplay == nullptr)
        return;

    refreshBubble();

    if (popupDisplay->getParentComponent() == nullptr && ! popupDisplay->isOnDesktop())
        popupDisplay->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);

    popupDisplay->setVisible (true);
}

void FilmStripKnob::hideBubble()
{
    if (popupDisplay != nullptr)
        popupDisplay->setVisible (false);
}

void FilmStripKnob::mouseEnter (const juce::MouseEvent&)
{
    mouseOver = true;
    if (bubbleMayAppear())
    {
        showBubble();
        startTimer (100);
    }
}

void FilmStripKnob::mouseExit (const juce::MouseEvent&)
{
    mouseOver = false;
    hideBubble();
    stopTimer();
}

void FilmStripKnob::mouseDown (const juce::MouseEvent& e)
{
    // A right-button or ctrl press opens the menu and is not passed to Slider, so it cannot start
    // a drag or change the value.
    if (contextMenuEnabled && isSecondaryClick (e.mods))
    {
        hideBubble();
        contextMenu->show();
        return;
    }

    if (bubbleMayAppear())
    {
        showBubble();
        startTimer (100);
    }

    juce::Slider::mouseDown (e);
}

void FilmStripKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (bubbleMayAppear())
    {
        showBubble();
        startTimer (100);
    }

    // The drag is dropped when this knob or any ancestor is disabled, although the bubble above is
    // still shown.
    for (auto* c = static_cast<juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return;

    juce::Slider::mouseDrag (e);
}

void FilmStripKnob::mouseUp (const juce::MouseEvent& e)
{
    // Usually false here, because mouseDown started the timer and only mouseExit stops it. When it
    // is true, the bubble refresh starts at a slower 300 ms rate.
    if (bubbleMayAppear())
        startTimer (300);

    juce::Slider::mouseUp (e);
}

void FilmStripKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (bubbleMayAppear())
    {
        showBubble();
        startTimer (100);
    }

    juce::Slider::mouseWheelMove (e, wheel);
}

void FilmStripKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isShiftDown())
    {
        juce::Slider::mouseDoubleClick (e);
        return;
    }

    // The timer is stopped as well, because its next tick would otherwise close the field that is
    // about to open.
    hideBubble();
    stopTimer();
    showPopupEditor();
}

void FilmStripKnob::timerCallback()
{
    refreshBubble();

    if (isPopupEditorShowing())
        hidePopupEditor();
}

void FilmStripKnob::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    auto& laf = getLookAndFeel();

    if (contextMenu != nullptr)
        contextMenu->setLookAndFeel (&laf);

    // Owners may set the look-and-feel after enablePopups; bubble and field follow it.
    const auto font = laf.getSliderPopupFont (*this);
    if (popupDisplay != nullptr)
    {
        popupDisplay->setFont (font);
        popupDisplay->setAllowedPlacement (laf.getSliderPopupPlacement (*this));
        popupDisplay->setLookAndFeel (&laf);
    }

    if (popupEditor != nullptr)
    {
        popupEditor->font = font;
        popupEditor->applyFontToAllText (font);
        popupEditor->setLookAndFeel (&laf);
    }
}

//==============================================================================
bool FilmStripKnob::isPopupEditorShowing() const
{
    return popupEditor != nullptr && popupEditor->isVisible();
}

void FilmStripKnob::showPopupEditor()
{
    if (popupEditor == nullptr)
        return;

    const auto text = getTextFromValue (getValue());
    popupEditor->setText (text, true);
    popupEditor->textAtOpen = text;

    const auto size = textBubbleSize (popupEditor->font, text);
    auto knobArea = getBounds();
    // The knob's bounds are in its parent's coordinates. When the field lives under a different
    // component, they are converted into that component's space.
    if (popupParent != nullptr && getParentComponent() != nullptr && getParentComponent() != popupParent)
        knobArea = popupParent->getLocalArea (getParentComponent(), knobArea);

    const auto w = size.getWidth();
    const auto h = size.getHeight();
    // The field is centred over the knob, with its top 1.2 field-heights above the knob's top. A
    // knob at x 100, y 200 and width 60 with a 40×20 field gives x 110 and y 176.
    popupEditor->setBounds (knobArea.getX() + knobArea.getWidth() / 2 - w / 2,
                            (int) ((double) h * -1.2 + knobArea.getY()), w, h);
    popupEditor->setVisible (true);
    popupEditor->grabKeyboardFocus();
}

void FilmStripKnob::commitPopupEditor()
{
    if (popupEditor == nullptr)
        return;

    const auto text = popupEditor->getText();

    // Return on the untouched text must not move the value: the shown text is rounded, and
    // some texts (a tempo division) do not read back as the value they show.
    if (text != popupEditor->textAtOpen)
    {
        // The parsed value is snapped as for a change made without dragging. If the result equals
        // the current value, nothing is sent.
        const auto newValue = snapValue (getValueFromText (text), notDragging);
        if (newValue != getValue())
        {
            // The scoped notification wraps the single change in drag start and drag end, so
            // listeners that write the parameter record it as one user gesture.
            juce::Slider::ScopedDragNotification gesture (*this);
            setValue (newValue, juce::sendNotificationSync);
        }
    }

    hidePopupEditor();
}

void FilmStripKnob::hidePopupEditor()
{
    if (popupEditor != nullptr)
        popupEditor->setVisible (false);
}

std::unique_ptr<juce::AccessibilityHandler> FilmStripKnob::createAccessibilityHandler()
{
    return std::make_unique<ParameterSliderAccessibilityHandler> (*this);
}

} // namespace brevane
