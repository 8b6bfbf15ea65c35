#pragma once

#include "LevelReadout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace brevane
{

// Vertical level meter: one bar per channel showing RMS, with a peak-hold line that holds,
// then falls. It polls its readout on a timer; the ballistics live here on the message thread
// so the measuring side stays a set of atomics.
class LevelMeter : public juce::Component,
                   private juce::Timer
{
public:
    enum ColourIds
    {
        lmTextColour = 0x2200001,
        lmTextDeactiveColour,
        lmTextClipColour,
        lmTicksColour,
        lmOutlineColour,
        lmBackgroundColour,
        lmBackgroundClipColour,
        lmMeterForegroundColour,
        lmMeterOutlineColour,
        lmMeterBackgroundColour,
        lmMeterMaxNormalColour,
        lmMeterMaxWarnColour,
        lmMeterMaxOverColour,
        lmMeterGradientLowColour,
        lmMeterGradientMidColour,
        lmMeterGradientMaxColour,
        lmMeterReductionColour
    };

    struct Ballistics
    {
        float holdSeconds = 1.5f;
        float peakFallDbPerSecond = 24.0f;
        float rmsFallDbPerSecond = 30.0f;
        float staleAfterSeconds = 0.5f; // no new block for this long: the signal is gone
        float floorDb = -60.0f;
        float topDb = 6.0f;
    };

    LevelMeter();
    ~LevelMeter() override;

    void setMeterSource (LevelReadout* source);
    LevelReadout* getMeterSource() const noexcept { return source; }

    void setBallistics (const Ballistics& b) { ballistics = b; }
    const Ballistics& getBallistics() const noexcept { return ballistics; }

    // Polling rate of the timer; tick() is what each timer tick runs.
    void setRefreshRateHz (int hz);
    void tick (float elapsedSeconds);

    int getNumChannels() const noexcept { return numChannels; }
    float getDisplayedRMS (int channel) const noexcept;
    float getDisplayedPeakHold (int channel) const noexcept;

    // Bar height proportion (0 at the floor, 1 at the top) for a linear gain.
    float levelToProportion (float gain) const noexcept;

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // The colour for an id: the component's or look-and-feel's if set, else the default.
    juce::Colour getMeterColour (int colourId) const;
    static juce::Colour getDefaultColour (int colourId);

private:
    void timerCallback() override;

    struct ChannelDisplay
    {
        float rms = 0.0f;
        float hold = 0.0f;
        float holdLeft = 0.0f;
    };

    LevelReadout* source = nullptr;
    Ballistics ballistics;
    std::array<ChannelDisplay, LevelReadout::maxChannels> display {};
    int numChannels = 0;
    juce::uint32 lastBlockCount = 0;
    float secondsWithoutBlocks = 0.0f;
    int refreshHz = 30;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};

// Carries the meter colours; meters sharing it share their look.
class LevelMeterLookAndFeel : public juce::LookAndFeel_V4
{
public:
    LevelMeterLookAndFeel();
};

} // namespace brevane
