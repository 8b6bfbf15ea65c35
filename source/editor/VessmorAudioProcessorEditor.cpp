/*
 * The plug-in editor holds one window laid out at the fixed design size and scales it with an
 * affine transform to the editor's width, plus a transparent resize corner in the bottom-right.
 * The constructor must set the constrainer's limits and ratio before sizing the editor. resized()
 * writes each new size back to the processor, and the destructor stores the size in the settings
 * when saving is on. A 50 ms timer refreshes the window.
 */
#include "editor/VessmorAudioProcessorEditor.h"

#include "editor/BV_EditorLayout.h"
#include "editor/BV_Plugin_Window.h"

using namespace brevane;

VessmorAudioProcessorEditor::VessmorAudioProcessorEditor (VessmorAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    window = std::make_unique<BV_Plugin_Window> (p);
    addAndMakeVisible (*window);
    // The window keeps the design size for good; resized() scales it instead of resizing it.
    window->setBounds (0, 0, layout::designWidth, layout::designHeight);

    corner = std::make_unique<BV_ResizableCornerComponent> (this, &constrainer);
    corner->setLookAndFeel (&window->getLookAndFeel()); // our corner, not the stock one
    corner->setDoubleClickSize (layout::defaultEditorWidth, layout::defaultEditorHeight);
    addAndMakeVisible (*corner);
    corner->setAlpha (0.0f);

    constrainer.setSizeLimits (layout::minEditorWidth, layout::minEditorHeight,
                               layout::maxEditorWidth, layout::maxEditorHeight);
    constrainer.setFixedAspectRatio ((double) ((float) layout::defaultEditorWidth / (float) layout::defaultEditorHeight));

    // initialSize runs checkBounds through this constrainer, so the limits and ratio above must
    // already be set.
    const auto size = initialSize (p, constrainer);
    setBounds (getX(), getY(), size.x, size.y);
    setConstrainer (&constrainer);

    startTimer (50);
}

VessmorAudioProcessorEditor::~VessmorAudioProcessorEditor()
{
    stopTimer();

    // Settings may be absent; then nothing is saved.
    if (auto* settings = processor.settings.get(); settings != nullptr && settings->guiSizeSaved)
    {
        settings->savedWidth = getWidth();
        settings->savedHeight = getHeight();
        settings->save (BV_Plugin_Settings::savedWidthField | BV_Plugin_Settings::savedHeightField);
    }

    // The corner goes before the window whose look-and-feel it borrows.
    corner.reset();
    window.reset();
}

juce::Point<int> VessmorAudioProcessorEditor::initialSize (const VessmorAudioProcessor& p,
                                                           juce::ComponentBoundsConstrainer& constrainer)
{
    int w = p.newCurrentWidth.load();
    int h = p.newCurrentHeight.load();

    if (p.settings != nullptr && p.settings->guiSizeSaved)
    {
        w = p.settings->savedWidth;
        h = p.settings->savedHeight;
    }

    // The settings file may hold an empty or broken size; a zero-sized editor cannot be
    // grabbed to resize it, and one off the pedal's proportions would cut the window off.
    // The constrainer a resize goes through decides here too.
    juce::Rectangle<int> bounds (juce::jlimit (layout::minEditorWidth, layout::maxEditorWidth, w),
                                 juce::jlimit (layout::minEditorHeight, layout::maxEditorHeight, h));
    // checkBounds adjusts the clamped size to the fixed aspect ratio, with a 65536-pixel square as
    // the outer limit.
    constrainer.checkBounds (bounds, bounds, juce::Rectangle<int> (0, 0, 1 << 16, 1 << 16), false, false, false, false);
    // The rectangle starts at 0,0, so its bottom-right corner is its width and height.
    return bounds.getBottomRight();
}

float VessmorAudioProcessorEditor::getScale() const noexcept
{
    return layout::scaleForWidth (getWidth());
}

void VessmorAudioProcessorEditor::resized()
{
    // resized() does nothing while either child is missing.
    if (window == nullptr || corner == nullptr)
        return;

    window->setTransform (juce::AffineTransform::scale (getScale()));
    corner->setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);

    // Stored so that the next editor opened starts at this size when no saved size applies.
    processor.newCurrentWidth = getWidth();
    processor.newCurrentHeight = getHeight();
}

void VessmorAudioProcessorEditor::timerCallback()
{
    if (window != nullptr)
        window->refreshWindow();
}
