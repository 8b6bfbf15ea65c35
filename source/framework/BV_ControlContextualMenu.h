#pragma once

#include "controls/BV_ControlMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brevane
{

// The per-control popup for locking a parameter. It lives as an invisible, size-less child of
// its control and only holds the parameter; the control calls show() on a secondary click. The
// editor hands `create` to the controls as their menu hook.
class BV_ControlContextualMenu : public BV_ControlMenu
{
public:
    enum ItemIds
    {
        lockItemId = 1,
        unlockAllItemId = 2
    };

    explicit BV_ControlContextualMenu (BV_ParameterView& parameterToControl);

    static std::unique_ptr<BV_ControlMenu> create (BV_ParameterView& parameterToControl);

    // Builds the menu and shows it asynchronously, attached to the owning control.
    void show() override;

    // The menu as show() would open it now.
    juce::PopupMenu buildMenu() const;

    // Carries out a chosen item (0 = dismissed).
    void handleMenuResult (int result);

    BV_ParameterView* getParameter() const noexcept { return &parameter; }

    // Puts the built menu on screen and later reports the chosen id to the callback. Null
    // means PopupMenu::showMenuAsync; tests install one that answers for the user.
    using Presenter = std::function<void (const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>)>;
    Presenter presenter;

    // The refresh-side half of "Unlock All": when any parameter carries the request, every
    // parameter loses its lock and its request. Returns whether a request was found.
    template <typename Container>
    static bool applyUnlockAllRequests (const Container& parameters)
    {
        bool requested = false;
        for (auto* p : parameters)
            if (p != nullptr && p->unlockAllRequest.load())
            {
                requested = true;
                break;
            }

        if (requested)
            for (auto* p : parameters)
                if (p != nullptr)
                {
                    p->locked.store (false);
                    p->unlockAllRequest.store (false);
                }

        return requested;
    }

private:
    BV_ParameterView& parameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_ControlContextualMenu)
};

} // namespace brevane
