/*
 * Turns audio blocks into per-channel meter levels. resize runs at prepare time: it sets the
 * window length and clears every channel. After that, measureBlock runs on the audio thread. It
 * adds each block's mean square to a sliding window for RMS, stores the block peak, raises a
 * peak-since-read maximum and updates a peak-hold value that decays after the hold time. Results
 * go out through relaxed atomic floats, which the getters read from other threads.
 */
#include "LevelMeterSource.h"

#include "dsp/BV_BlockOps.h"

#include <cmath>

namespace brevane
{

void LevelMeterSource::resize (int newNumChannels, int rmsWindowBlocks)
{
    // Prepare passes 0.1 s worth of blocks, so at 48 kHz with 512-sample blocks the window is 9
    // blocks. A block size longer than 0.1 s truncates to 0, which is clamped to 1 so the window
    // is never empty.
    windowBlocks = juce::jlimit (1, maxWindowBlocks, rmsWindowBlocks);
    numChannels.store (juce::jlimit (0, maxChannels, newNumChannels), std::memory_order_relaxed);

    // Every slot is cleared, not only the active ones, so a channel that becomes active later
    // starts from zero.
    for (auto& ch : channels)
    {
        ch.blockMeanSquares.assign ((size_t) windowBlocks, 0.0f);
        ch.runningSum = 0.0;
        ch.next = 0;
        ch.filled = 0;
        ch.rms.store (0.0f);
        ch.peak.store (0.0f);
        ch.peakHold.store (0.0f);
        ch.peakSinceRead.store (0.0f);
    }
}

void LevelMeterSource::measureBlock (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    // Channels the buffer lacks are skipped and keep their last values.
    const auto count = juce::jmin (getNumChannels(), buffer.getNumChannels());
    if (numSamples <= 0)
        return;

    const auto now = juce::Time::getMillisecondCounter();

    for (int c = 0; c < count; ++c)
    {
        auto& ch = channels[(size_t) c];
        // The vector is empty until resize has run, so measuring before prepare leaves the channel
        // alone.
        if (ch.blockMeanSquares.empty())
            continue;

        const auto sums = dsp::levelSums (buffer.getReadPointer (c), numSamples);
        const double sumSquares = sums.sumOfSquares;
        const float peak = sums.peak;

        if (! std::isfinite (sumSquares) || ! std::isfinite (peak))
            continue; // a broken block must not poison the window

        // Sliding window of block mean squares; the running sum is rebuilt at each wrap so
        // rounding error cannot accumulate.
        const auto meanSquare = (float) (sumSquares / numSamples);
        // Adds the new block and drops the one being overwritten, which is 0 while the window is
        // still filling.
        ch.runningSum += (double) meanSquare - (double) ch.blockMeanSquares[(size_t) ch.next];
        ch.blockMeanSquares[(size_t) ch.next] = meanSquare;
        // RMS divides by the blocks received so far, not the full window: with a 9-block window,
        // after 3 blocks the sum is divided by 3.
        ch.filled = juce::jmin (ch.filled + 1, windowBlocks);
        if (++ch.next == windowBlocks)
        {
            ch.next = 0;
            ch.runningSum = 0.0;
            for (auto v : ch.blockMeanSquares)
                ch.runningSum += v;
        }

        // jmax keeps subtraction rounding from handing sqrt a tiny negative sum.
        ch.rms.store ((float) std::sqrt (juce::jmax (0.0, ch.runningSum) / ch.filled), std::memory_order_relaxed);
        ch.peak.store (peak, std::memory_order_relaxed);

        // Lock-free maximum; the only other writer is a reader resetting it to 0.
        auto seen = ch.peakSinceRead.load (std::memory_order_relaxed);
        // On failure compare_exchange_weak reloads seen, so the loop stops once the stored value
        // is at least this peak.
        while (peak > seen && ! ch.peakSinceRead.compare_exchange_weak (seen, peak, std::memory_order_relaxed)) {}

        auto hold = ch.peakHold.load (std::memory_order_relaxed);
        // A peak at or above the hold restarts the hold timer.
        if (peak >= hold)
        {
            hold = peak;
            ch.holdStartMs = now;
        }
        else if (now - ch.holdStartMs > peakHoldMs)
        {
            // The decay is scaled by the time since the last block. After 100 ms that is 24 × 0.1
            // = 2.4 dB, a factor of about 0.759. The hold never falls below the current block
            // peak.
            const auto seconds = (float) (now - ch.lastUpdateMs) * 0.001f;
            hold = juce::jmax (peak, hold * std::pow (10.0f, -peakDecayDbPerSecond * seconds / 20.0f));
        }
        ch.peakHold.store (hold, std::memory_order_relaxed);
        ch.lastUpdateMs = now;
    }

    // Release pairs with the acquire in getNumBlocksMeasured.
    blocksMeasured.fetch_add (1, std::memory_order_release);
}

float LevelMeterSource::getRMSLevel (int channel) const noexcept
{
    // The index is checked against maxChannels, not the active count, so slots past the active
    // count return their cleared value.
    return juce::isPositiveAndBelow (channel, maxChannels) ? channels[(size_t) channel].rms.load (std::memory_order_relaxed) : 0.0f;
}

float LevelMeterSource::getPeakLevel (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, maxChannels) ? channels[(size_t) channel].peak.load (std::memory_order_relaxed) : 0.0f;
}

float LevelMeterSource::takePeakSinceLastRead (int channel) noexcept
{
    // Reading and clearing happen in one atomic exchange, so a peak stored afterwards counts
    // toward the next read.
    return juce::isPositiveAndBelow (channel, maxChannels) ? channels[(size_t) channel].peakSinceRead.exchange (0.0f, std::memory_order_relaxed) : 0.0f;
}

float LevelMeterSource::getPeakHoldLevel (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, maxChannels) ? channels[(size_t) channel].peakHold.load (std::memory_order_relaxed) : 0.0f;
}

} // namespace brevane
