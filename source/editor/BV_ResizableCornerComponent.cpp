/*
 * A resize corner that shows only under the mouse and resets the target's size on double-click.
 */
#include "editor/BV_ResizableCornerComponent.h"

namespace brevane
{

BV_ResizableCornerComponent::BV_ResizableCornerComponent (juce::Component* componentToResize,
                                                          juce::ComponentBoundsConstrainer* boundsConstrainer)
    : juce::ResizableCornerComponent (componentToResize, boundsConstrainer),
      target (componentToResize)
{
}

void BV_ResizableCornerComponent::setDoubleClickSize (int width, int height) noexcept
{
    resetWidth = width;
    resetHeight = height;
}

void BV_ResizableCornerComponent::mouseEnter (const juce::MouseEvent& e)
{
    // Alpha, unlike visibility, leaves the corner receiving mouse events, so it can reappear when
    // hovered.
    setAlpha (1.0f);
    juce::ResizableCornerComponent::mouseEnter (e);
}

void BV_ResizableCornerComponent::mouseExit (const juce::MouseEvent& e)
{
    setAlpha (0.0f);
    juce::ResizableCornerComponent::mouseExit (e);
}

void BV_ResizableCornerComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    // target is a SafePointer and reads null once its component is deleted. The position is kept,
    // and the size becomes the one set by setDoubleClickSize, 400 x 300 by default.
    if (target != nullptr)
        target->setBounds (target->getX(), target->getY(), resetWidth, resetHeight);
}

} // namespace brevane
