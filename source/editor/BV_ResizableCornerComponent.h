#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brevane
{

// The editor's resize corner: invisible until the mouse is over it, and a double-click puts
// the editor back to its reset size.
class BV_ResizableCornerComponent : public juce::ResizableCornerComponent
{
public:
    BV_ResizableCornerComponent (juce::Component* componentToResize,
                                 juce::ComponentBoundsConstrainer* boundsConstrainer);

    void setDoubleClickSize (int width, int height) noexcept;
    int getDoubleClickWidth() const noexcept { return resetWidth; }
    int getDoubleClickHeight() const noexcept { return resetHeight; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    juce::Component::SafePointer<juce::Component> target;
    int resetWidth = 400;
    int resetHeight = 300;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_ResizableCornerComponent)
};

} // namespace brevane
