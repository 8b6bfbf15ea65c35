/*
 * Builds a non-interactive image component that draws its image through a uniform scale transform,
 * skipping painting when nothing is visible.
 */
#include "BV_ScaledImage.h"

namespace brevane
{

BV_ScaledImage::BV_ScaledImage()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

void BV_ScaledImage::paint (juce::Graphics& g)
{
    if (image.isValid() && ! g.isClipEmpty())
        g.drawImageTransformed (image, juce::AffineTransform (scale, 0.0f, 0.0f, 0.0f, scale, 0.0f));
}

} // namespace brevane
