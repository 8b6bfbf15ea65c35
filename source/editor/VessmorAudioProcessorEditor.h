#pragma once

#include "editor/BV_ResizableCornerComponent.h"
#include "processor/VessmorAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BV_Plugin_Window;

// The plug-in window: the fixed 1400 x 1080 design scaled to whatever size the host gives,
// with a resize corner and a 50 ms refresh that keeps the controls in step with the parameters.
class VessmorAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    private juce::Timer
{
public:
    explicit VessmorAudioProcessorEditor (VessmorAudioProcessor&);
    ~VessmorAudioProcessorEditor() override;

    void resized() override;

    BV_Plugin_Window& getWindow() noexcept { return *window; }
    brevane::BV_ResizableCornerComponent& getCorner() noexcept { return *corner; }
    float getScale() const noexcept;

    // The size the editor opens at: the saved size when "Save GUI Size" is on, else the
    // processor's last size, kept within the limits.
    static juce::Point<int> initialSize (const VessmorAudioProcessor&, juce::ComponentBoundsConstrainer&);

    // One refresh tick, the same the timer runs.
    void timerCallback() override;

    static constexpr int cornerSize = 20;

private:
    VessmorAudioProcessor& processor;
    std::unique_ptr<BV_Plugin_Window> window;
    std::unique_ptr<brevane::BV_ResizableCornerComponent> corner;
    juce::ComponentBoundsConstrainer constrainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VessmorAudioProcessorEditor)
};
