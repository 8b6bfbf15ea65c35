/*
 * Declares a decorative component that draws one image at a uniform scale and ignores mouse clicks
 * and accessibility.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brevane
{

// Paints one image at a uniform scale; purely decorative.
class BV_ScaledImage : public juce::Component,
                       public juce::KeyListener
{
public:
    BV_ScaledImage();

    // Each setter repaints, so a new image or scale shows on the next paint.
    void setImage (const juce::Image& newImage) { image = newImage; repaint(); }
    void setScale (float newScale) { scale = newScale; repaint(); }

    void paint (juce::Graphics&) override;

    using juce::Component::keyPressed;
    // Returning false leaves every key press unhandled, so it passes on to other listeners.
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }

    juce::Image image;
    // Scale multiplies both axes about the origin: 0.5 draws the image at half width and half
    // height.
    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_ScaledImage)
};

} // namespace brevane
