/*
 * The base menu is an inert child that takes no clicks and is hidden from accessibility. makeFor
 * returns the hook's menu when the hook gives one, and falls back to this inert menu otherwise.
 */
#include "BV_ControlMenu.h"

namespace brevane
{

BV_ControlMenu::BV_ControlMenu()
{
    setName (componentName);
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

std::unique_ptr<BV_ControlMenu> BV_ControlMenu::makeFor (BV_ParameterView* parameter, const Hook& hook)
{
    if (parameter != nullptr && hook != nullptr)
        if (auto menu = hook (*parameter))
            return menu;

    return std::make_unique<BV_ControlMenu>();
}

} // namespace brevane
