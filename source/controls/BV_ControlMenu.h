#pragma once

#include "BV_ParameterView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace brevane
{

// The context menu of a parameter-bound control: an invisible, size-less child named
// "contextMenu" (other code finds it by that name) that the control opens on a secondary click.
// Controls know only this face; what the menu offers comes from the hook their owner hands them.
class BV_ControlMenu : public juce::Component
{
public:
    static constexpr const char* componentName = "contextMenu";

    // Makes the menu of a control bound to the given parameter.
    using Hook = std::function<std::unique_ptr<BV_ControlMenu> (BV_ParameterView&)>;

    BV_ControlMenu();

    // The hook's menu for a control's parameter; without a parameter or a hook, one that shows
    // nothing.
    static std::unique_ptr<BV_ControlMenu> makeFor (BV_ParameterView* parameter, const Hook& hook);

    void paint (juce::Graphics&) override {}

    // Opens the menu, attached to the control.
    virtual void show() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_ControlMenu)
};

} // namespace brevane
