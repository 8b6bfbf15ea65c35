/*
 * Film-strip display built on a Slider that only holds a value. Every mouse handler and the key
 * listener do nothing, so only its owner's setValue changes what it draws. The frame geometry is
 * public and read by paint; the strip image stays private.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A film-strip display (the CHECK lamp): shows the frame for its value, set by its owner, and
// ignores the mouse.
class BV_Animation : public juce::Slider,
                     public juce::KeyListener
{
public:
    BV_Animation (const juce::Image& strip, int numFrames);

    int getFrameIndex();

    void paint (juce::Graphics&) override;
    // These empty overrides stop the Slider's own clicking, dragging and wheel handling, so the
    // user cannot change the value.
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

    using juce::Component::keyPressed;
    // Returning false passes every key on unhandled.
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // At least 1 after construction.
    int numFrames;
    bool isHorizontal = false;
    int frameWidth = 0;
    int frameHeight = 0;

private:
    juce::Image strip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_Animation)
};
