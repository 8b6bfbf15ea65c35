#include "BV_ControlContextualMenu.h"

#include "controls/pluginLookAndFeel.h"

namespace brevane
{

BV_ControlContextualMenu::BV_ControlContextualMenu (BV_ParameterView& parameterToControl)
    : parameter (parameterToControl)
{
}

std::unique_ptr<BV_ControlMenu> BV_ControlContextualMenu::create (BV_ParameterView& parameterToControl)
{
    return std::make_unique<BV_ControlContextualMenu> (parameterToControl);
}

juce::PopupMenu BV_ControlContextualMenu::buildMenu() const
{
    // The window's look, whatever the control's own: its menus open inside the editor and
    // scale with it, in the theme's colours and a font as large as the header's.
    juce::PopupMenu menu;
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        if (auto* look = dynamic_cast<pluginLookAndFeel*> (&c->getLookAndFeel()))
        {
            menu.setLookAndFeel (look);
            break;
        }
    }

    menu.addSectionHeader ("Parameter: " + parameter.getParameterName());
    menu.addSeparator();
    menu.addItem (lockItemId, "Lock parameter", true, parameter.locked.load());
    menu.addItem (unlockAllItemId, "Unlock All", true, false);
    return menu;
}

void BV_ControlContextualMenu::show()
{
    auto options = juce::PopupMenu::Options();
    if (auto* control = getParentComponent())
        options = options.withTargetComponent (control);

    // The menu outlives nothing: a result arriving after the control is gone is dropped.
    juce::Component::SafePointer<BV_ControlContextualMenu> safeThis (this);
    std::function<void (int)> onResult = [safeThis] (int result)
    {
        if (safeThis != nullptr)
            safeThis->handleMenuResult (result);
    };

    auto menu = buildMenu();
    if (presenter)
        presenter (menu, options, std::move (onResult));
    else
        menu.showMenuAsync (options, std::move (onResult));
}

void BV_ControlContextualMenu::handleMenuResult (int result)
{
    if (result == lockItemId)
        parameter.locked.store (! parameter.locked.load());
    else if (result == unlockAllItemId)
        parameter.unlockAllRequest.store (true);
}

} // namespace brevane
