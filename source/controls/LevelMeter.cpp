/*
 * Turns a LevelReadout's levels into bars on the message thread. A timer calls tick with its
 * nominal period. tick reads each channel's RMS and the peak since the last read, applies the
 * rise, hold, fall and floor rules, and repaints only when a value moved. paint maps the values to
 * heights with levelToProportion and fills them with a three-colour gradient. Colours come from
 * the component, then its look-and-feel, then its ancestors, and finally the built-in defaults.
 */
#include "LevelMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace brevane
{

namespace
{
    // Decays a linear value by dbPerSecond over the elapsed time. At 24 dB/s over 1/30 s the drop
    // is 0.8 dB, a factor of about 0.912. The −1000 dB floor keeps a long step from being clamped
    // to silence by the conversion.
    float fall (float value, float dbPerSecond, float seconds)
    {
        return value * juce::Decibels::decibelsToGain (-dbPerSecond * seconds, -1000.0f);
    }
}

LevelMeter::LevelMeter()
{
    setInterceptsMouseClicks (false, false);
    setRefreshRateHz (refreshHz);
}

LevelMeter::~LevelMeter()
{
    stopTimer();
}

void LevelMeter::setMeterSource (LevelReadout* newSource)
{
    source = newSource;
    // Clears the display and snapshots the block count, so old levels vanish and idle time is
    // counted from the moment of the switch.
    display = {};
    numChannels = source != nullptr ? source->getNumChannels() : 0;
    lastBlockCount = source != nullptr ? source->getNumBlocksMeasured() : 0;
    secondsWithoutBlocks = 0.0f;
    repaint();
}

void LevelMeter::setRefreshRateHz (int hz)
{
    // Clamped to 1..120 Hz. timerCallback passes exactly 1/refreshHz as the elapsed time, which is
    // 1/30 s at the default rate.
    refreshHz = juce::jlimit (1, 120, hz);
    startTimerHz (refreshHz);
}

void LevelMeter::timerCallback()
{
    tick (1.0f / (float) refreshHz);
}

void LevelMeter::tick (float seconds)
{
    seconds = juce::jmax (0.0f, seconds);
    const auto floorGain = juce::Decibels::decibelsToGain (ballistics.floorDb);

    bool stale = true;
    int channels = 0;
    if (source != nullptr)
    {
        const auto blocks = source->getNumBlocksMeasured();
        // A changed block count means audio is still being measured. Otherwise idle time grows,
        // and with the default staleAfterSeconds about half a second of unchanged counts marks the
        // source stale.
        secondsWithoutBlocks = blocks != lastBlockCount ? 0.0f : secondsWithoutBlocks + seconds;
        lastBlockCount = blocks;
        stale = secondsWithoutBlocks > ballistics.staleAfterSeconds;
        channels = juce::jlimit (0, LevelReadout::maxChannels, source->getNumChannels());
    }

    bool changed = channels != numChannels;
    numChannels = channels;

    for (int c = 0; c < LevelReadout::maxChannels; ++c)
    {
        auto& d = display[(size_t) c];
        const auto before = d;
        const bool live = c < channels;

        // When the host stops calling the plug-in the source keeps its last values; a meter
        // frozen at them would show signal that is no longer there.
        const auto rmsIn = live && ! stale ? source->getRMSLevel (c) : 0.0f;
        const auto peakIn = live ? source->takePeakSinceLastRead (c) : 0.0f;

        // RMS rises to the input at once and falls at rmsFallDbPerSecond, never below the current
        // input.
        d.rms = rmsIn >= d.rms ? rmsIn : juce::jmax (rmsIn, fall (d.rms, ballistics.rmsFallDbPerSecond, seconds));

        if (peakIn >= d.hold && peakIn > 0.0f)
        {
            d.hold = peakIn;
            d.holdLeft = ballistics.holdSeconds;
        }
        else if (d.holdLeft > 0.0f)
        {
            d.holdLeft -= seconds;
            if (d.holdLeft < 1.0e-4f) // rounding of many tick lengths must not add a tick
                d.holdLeft = 0.0f;
        }
        else
        {
            d.hold = juce::jmax (peakIn, fall (d.hold, ballistics.peakFallDbPerSecond, seconds));
        }

        // Values under half the floor gain snap to zero, which ends the decay so repaints stop.
        // With a −60 dB floor the floor gain is 0.001 and half of it is 0.0005.
        if (d.rms < floorGain * 0.5f) d.rms = 0.0f;
        if (d.hold < floorGain * 0.5f) { d.hold = 0.0f; d.holdLeft = 0.0f; }

        changed = changed || d.rms != before.rms || d.hold != before.hold;
    }

    if (changed)
        repaint();
}

float LevelMeter::getDisplayedRMS (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, LevelReadout::maxChannels) ? display[(size_t) channel].rms : 0.0f;
}

float LevelMeter::getDisplayedPeakHold (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, LevelReadout::maxChannels) ? display[(size_t) channel].hold : 0.0f;
}

float LevelMeter::levelToProportion (float gain) const noexcept
{
    // Gain is converted to dB with the floor as minus infinity, then mapped linearly. Over −60..+6
    // dB, 0 dB gives 60/66 ≈ 0.91 and −12 dB gives 48/66 ≈ 0.73.
    const auto db = juce::Decibels::gainToDecibels (gain, ballistics.floorDb);
    return juce::jlimit (0.0f, 1.0f, (db - ballistics.floorDb) / (ballistics.topDb - ballistics.floorDb));
}

juce::Colour LevelMeter::getDefaultColour (int colourId)
{
    switch (colourId)
    {
        case lmMeterGradientLowColour: return juce::Colour (0xff25a82c);
        case lmMeterGradientMidColour: return juce::Colour (0xffd5b841);
        case lmMeterGradientMaxColour: return juce::Colour (0xffa82825);
        case lmTextColour:
        case lmTicksColour:            return juce::Colours::lightgrey;
        case lmMeterBackgroundColour:  return juce::Colour (0xff202020);
        default:                       return juce::Colours::transparentBlack;
    }
}

juce::Colour LevelMeter::getMeterColour (int colourId) const
{
    // A colour set on the component or its look-and-feel wins. Otherwise each ancestor is tried,
    // then the default.
    if (isColourSpecified (colourId) || getLookAndFeel().isColourSpecified (colourId))
        return findColour (colourId);

    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (p->isColourSpecified (colourId))
            return p->findColour (colourId);

    return getDefaultColour (colourId);
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (getMeterColour (lmBackgroundColour));
    g.fillRect (bounds);

    // At least one slot is assumed when computing width, so with no channels no bar is drawn. Two
    // channels on 50 px give (50 − 2) / 2 = 24 px bars.
    const auto channels = juce::jmax (1, numChannels);
    const auto gap = 2.0f;
    const auto barWidth = (bounds.getWidth() - gap * (float) (channels - 1)) / (float) channels;
    if (barWidth <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    const auto low = getMeterColour (lmMeterGradientLowColour);
    const auto mid = getMeterColour (lmMeterGradientMidColour);
    const auto max = getMeterColour (lmMeterGradientMaxColour);
    // The gradient runs from the bottom to the top of the full height, with the mid colour placed
    // at −12 dB.
    juce::ColourGradient gradient (low, 0.0f, bounds.getBottom(), max, 0.0f, bounds.getY(), false);
    gradient.addColour ((double) levelToProportion (juce::Decibels::decibelsToGain (-12.0f)), mid);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto bar = juce::Rectangle<float> (bounds.getX() + (float) c * (barWidth + gap), bounds.getY(), barWidth, bounds.getHeight());
        g.setColour (getMeterColour (lmMeterBackgroundColour));
        g.fillRect (bar);

        g.setGradientFill (gradient);
        const auto rmsHeight = bar.getHeight() * levelToProportion (display[(size_t) c].rms);
        g.fillRect (bar.withTop (bar.getBottom() - rmsHeight));

        const auto hold = display[(size_t) c].hold;
        if (hold > 0.0f)
        {
            const auto p = levelToProportion (hold);
            const auto y = bar.getBottom() - bar.getHeight() * p;
            // The 2 px hold line takes the gradient colour found at its own height, where 0 is the
            // bottom and 1 is the top. Its top edge is kept inside the bar.
            g.setColour (gradient.getColourAtPosition (1.0 - (double) (y - bounds.getY()) / (double) bounds.getHeight()));
            g.fillRect (bar.getX(), juce::jmax (bar.getY(), y - 1.0f), bar.getWidth(), 2.0f);
        }

        g.setColour (getMeterColour (lmMeterOutlineColour));
        g.drawRect (bar, 1.0f);
    }
}

namespace
{
    class MeterValue : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit MeterValue (LevelMeter& m) : meter (m) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override
        {
            float peak = 0.0f;
            for (int c = 0; c < meter.getNumChannels(); ++c)
                peak = juce::jmax (peak, meter.getDisplayedPeakHold (c));
            return peak > 0.0f ? juce::String (juce::Decibels::gainToDecibels (peak), 1) + " dB" : juce::String ("Silent");
        }
        void setValueAsString (const juce::String&) override {}

    private:
        LevelMeter& meter;
    };
}

std::unique_ptr<juce::AccessibilityHandler> LevelMeter::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::progressBar, juce::AccessibilityActions{},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<MeterValue> (*this) });
}

LevelMeterLookAndFeel::LevelMeterLookAndFeel()
{
    // Sets every id from lmTextColour through lmMeterReductionColour, so getMeterColour finds each
    // of them as specified on this look-and-feel.
    for (int id = LevelMeter::lmTextColour; id <= LevelMeter::lmMeterReductionColour; ++id)
        setColour (id, LevelMeter::getDefaultColour (id));
}

} // namespace brevane
