/*
 * Draws the frame of a film-strip image that matches the slider's value, and reports that frame to
 * accessibility as a read-only value. The constructor measures one frame from the strip's size.
 * paint and the accessibility text both get their frame from getFrameIndex, so they show the same
 * one.
 */
#include "BV_Animation.h"
#include "FilmStripKnob.h"

// numFrames is clamped to at least 1, so the divisions below never divide by zero.
BV_Animation::BV_Animation (const juce::Image& stripImage, int frames)
    : numFrames (juce::jmax (1, frames)), strip (stripImage)
{
    if (strip.isValid())
    {
        // Frames are laid side by side or stacked, as isHorizontal says. For example, a vertical
        // strip of 2 frames, 40 x 80, gives 40 x 40 frames.
        frameWidth = isHorizontal ? strip.getWidth() / numFrames : strip.getWidth();
        frameHeight = isHorizontal ? strip.getHeight() : strip.getHeight() / numFrames;
    }
}

int BV_Animation::getFrameIndex()
{
    // The value's proportion of the slider range picks the frame.
    return brevane::filmStripFrameFor (valueToProportionOfLength (getValue()), numFrames);
}

void BV_Animation::paint (juce::Graphics& g)
{
    // An invalid strip or a frame with no size draws nothing.
    if (! strip.isValid() || frameWidth <= 0 || frameHeight <= 0)
        return;

    const auto frame = getFrameIndex();
    // The chosen frame's source rectangle is scaled to fill the whole component.
    g.drawImage (strip, 0, 0, getWidth(), getHeight(),
                 isHorizontal ? frame * frameWidth : 0, isHorizontal ? 0 : frame * frameHeight,
                 frameWidth, frameHeight);
}

namespace
{
    // A display is read, never set, by assistive technology: a two-frame lamp reads On/Off.
    class AnimationValue : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit AnimationValue (BV_Animation& a) : animation (a) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override
        {
            // Two frames read as a lamp: frame 1 is On. Any other count reads as the frame number.
            if (animation.numFrames == 2)
                return animation.getFrameIndex() == 1 ? "On" : "Off";
            return juce::String (animation.getFrameIndex());
        }
        void setValueAsString (const juce::String&) override {}

    private:
        BV_Animation& animation;
    };
}

std::unique_ptr<juce::AccessibilityHandler> BV_Animation::createAccessibilityHandler()
{
    // Image role with no actions, so assistive technology can read it but not act on it.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::image, juce::AccessibilityActions{},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<AnimationValue> (*this) });
}
