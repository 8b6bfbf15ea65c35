/*
 * Adds hover help and a context menu to an image button. Hovering starts a 500 ms timer; its
 * callback creates the bubble or reuses it, then shows helpText, and leaving the button removes
 * the bubble. When the menu is enabled, a secondary click hides the bubble and opens the menu
 * instead of pressing the button. For accessibility, the button reports the bound parameter's text
 * and offers a press action.
 */
#include "BV_ImageButton.h"
#include "BV_Fonts.h"
#include "FilmStripKnob.h"

namespace brevane
{

BV_ImageButton::BV_ImageButton (BV_ParameterView* parameterToShow, const BV_ControlMenu::Hook& makeMenu)
    : parameter (parameterToShow)
{
    // Replaces the member default with the embedded typeface at the same height.
    helpFont = fonts::myFont (24.0f);

    if (parameter != nullptr)
        setTitle (parameter->getParameterName());

    // makeFor always returns a menu, the inert one at worst, so the later contextMenu calls need
    // no null check.
    contextMenu = BV_ControlMenu::makeFor (parameter, makeMenu);
    addAndMakeVisible (*contextMenu);
}

BV_ImageButton::~BV_ImageButton()
{
    // The timer is stopped first so that no callback can rebuild the bubble during destruction.
    stopTimer();
    deleteBubble();
}

void BV_ImageButton::deleteBubble()
{
    if (popupDisplay == nullptr)
        return;

    // The bubble uses this button's LookAndFeel, so the pointer is cleared before the bubble is
    // deleted.
    popupDisplay->setLookAndFeel (nullptr);
    // The bubble may sit in another component or on the desktop, so it is detached from its parent
    // before it is freed.
    if (auto* p = popupDisplay->getParentComponent())
        p->removeChildComponent (popupDisplay.get());
    popupDisplay.reset();
}

void BV_ImageButton::mouseEnter (const juce::MouseEvent& e)
{
    // The help shows only after the pointer has rested for 500 ms.
    if (helpEnabled)
        startTimer (500);

    juce::ImageButton::mouseEnter (e);
}

void BV_ImageButton::mouseExit (const juce::MouseEvent& e)
{
    if (helpEnabled)
    {
        deleteBubble();
        stopTimer();
    }

    juce::ImageButton::mouseExit (e);
}

void BV_ImageButton::mouseDown (const juce::MouseEvent& e)
{
    // A secondary click on an enabled menu never reaches ImageButton, so the button is not
    // pressed.
    if (contextMenuEnabled && FilmStripKnob::isSecondaryClick (e.mods))
    {
        if (popupDisplay != nullptr)
            popupDisplay->setVisible (false);
        contextMenu->show();
        return;
    }

    juce::ImageButton::mouseDown (e);
}

void BV_ImageButton::mouseUp (const juce::MouseEvent& e)
{
    // The matching release is swallowed too, so the button never sees half a click.
    if (contextMenuEnabled && FilmStripKnob::isSecondaryClick (e.mods))
    {
        if (popupDisplay != nullptr)
            popupDisplay->setVisible (false);
        return;
    }

    // After a normal click, the bubble is shown again after 100 ms with the current helpText,
    // which may change once the parameter has.
    if (popupDisplay != nullptr)
        startTimer (100);

    juce::ImageButton::mouseUp (e);
}

void BV_ImageButton::timerCallback()
{
    // Works as a one-shot: both the hover and the click paths want a single callback.
    stopTimer();

    // Help turned off while the timer was pending shows nothing.
    if (! helpEnabled)
        return;

    if (popupDisplay == nullptr)
    {
        popupDisplay = std::make_unique<buttonPopupDisplayComponent> (*this, helpFont);
        popupDisplay->setAlwaysOnTop (true);
        popupDisplay->setAllowedPlacement (helpPlacement);
        popupDisplay->setLookAndFeel (&getLookAndFeel());

        // The bubble goes into bubbleParent, else into the button's parent, else onto the desktop
        // as a temporary window that ignores keys.
        if (auto* parent = bubbleParent != nullptr ? bubbleParent : getParentComponent())
            parent->addAndMakeVisible (*popupDisplay);
        else
            popupDisplay->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    }

    popupDisplay->setText (helpText);
    popupDisplay->setPosition (this, 15, 10);
    popupDisplay->setVisible (true);
    popupDisplay->repaint();
}

void BV_ImageButton::lookAndFeelChanged()
{
    juce::ImageButton::lookAndFeelChanged();
    // The menu follows the button's look and feel, so whatever it shows matches the button.
    if (contextMenu != nullptr)
        contextMenu->setLookAndFeel (&getLookAndFeel());
}

namespace
{
    // Reads the bound parameter's own text ("On"/"Off" for the footswitch), not the button's
    // toggle state, which a momentary footswitch never changes.
    class ParameterTextValue : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ParameterTextValue (BV_ParameterView& p) : parameter (p) {}
        bool isReadOnly() const override { return true; }
        // Reads the parameter's text for its current normalised value.
        juce::String getCurrentValueAsString() const override { return parameter.textForValue (parameter.getNormalisedValue()); }
        void setValueAsString (const juce::String&) override {}

    private:
        BV_ParameterView& parameter;
    };
}

std::unique_ptr<juce::AccessibilityHandler> BV_ImageButton::createAccessibilityHandler()
{
    // Press does what a click does.
    auto actions = juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { triggerClick(); });
    // Without a parameter there is no value to read, so the button gets actions only.
    if (parameter == nullptr)
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::button, std::move (actions));

    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::button, std::move (actions),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<ParameterTextValue> (*parameter) });
}

} // namespace brevane
