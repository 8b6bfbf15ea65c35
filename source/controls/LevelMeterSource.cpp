/*
 * Measures audio blocks into per-channel atomics that a meter polls from another thread.
 * measureBlock takes each channel's sum of squares and absolute peak. It feeds a sliding window of
 * block mean squares for RMS and stores the block peak. It also updates a timed peak hold and a
 * peak accumulated until the reader takes it, then counts the block. resize clamps the channel
 * count and window length and clears all channel state.
 */
#include "LevelMeterSource.h"

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace brevane
{

void LevelMeterSource::resize (int newNumChannels, int rmsWindowBlocks)
{
    windowBlocks = juce::jlimit (1, maxWindowBlocks, rmsWindowBlocks);
    numChannels.store (juce::jlimit (0, maxChannels, newNumChannels), std::memory_order_relaxed);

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
    const auto count = juce::jmin (getNumChannels(), buffer.getNumChannels());
    // An empty block returns before the counter is incremented, so it does not count as fresh
    // audio.
    if (numSamples <= 0)
        return;

    const auto now = juce::Time::getMillisecondCounter();

    for (int c = 0; c < count; ++c)
    {
        auto& ch = channels[(size_t) c];
        // Skipped until resize has allocated the window.
        if (ch.blockMeanSquares.empty())
            continue;

        // Four running sums and peaks, so that no addition waits on the one before.
        const auto* data = buffer.getReadPointer (c);
        double sums[4] = {};
        float peaks[4] = {};
        int i = 0;

       #if defined(__SSE2__)
        {
            // The same lanes, two registers of sums and one of peaks: max (|x|, peak) keeps the
            // peak where x is NaN, as jmax does.
            const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();
            __m128 peak = _mm_setzero_ps();
            // Consumes all whole groups of four samples, so the scalar group loop below finds none
            // left and only the tail runs.
            for (; i + 4 <= numSamples; i += 4)
            {
                const __m128 x = _mm_loadu_ps (data + i);
                const __m128d x01 = _mm_cvtps_pd (x), x23 = _mm_cvtps_pd (_mm_movehl_ps (x, x));
                low = _mm_add_pd (low, _mm_mul_pd (x01, x01));
                high = _mm_add_pd (high, _mm_mul_pd (x23, x23));
                peak = _mm_max_ps (_mm_and_ps (x, magnitude), peak);
            }
            _mm_storeu_pd (sums, low);
            _mm_storeu_pd (sums + 2, high);
            _mm_storeu_ps (peaks, peak);
        }
       #endif

        const auto take = [&] (int lane, float x) {
            sums[lane] += (double) x * (double) x;
            peaks[lane] = juce::jmax (peaks[lane], std::abs (x));
        };

        for (; i + 4 <= numSamples; i += 4)
            for (int lane = 0; lane < 4; ++lane)
                take (lane, data[i + lane]);
        for (; i < numSamples; ++i)
            take (0, data[i]);

        const double sumSquares = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        const float peak = juce::jmax (peaks[0], peaks[1], peaks[2], peaks[3]);

        if (! std::isfinite (sumSquares) || ! std::isfinite (peak))
            continue; // a broken block must not poison the window

        // Sliding window of block mean squares; the running sum is rebuilt at each wrap so
        // rounding error cannot accumulate.
        const auto meanSquare = (float) (sumSquares / numSamples);
        ch.runningSum += (double) meanSquare - (double) ch.blockMeanSquares[(size_t) ch.next];
        ch.blockMeanSquares[(size_t) ch.next] = meanSquare;
        // Counts blocks up to the window length, so a window that is not yet full averages only
        // real blocks. A first block with a mean square of 0.25 gives an RMS of 0.5.
        ch.filled = juce::jmin (ch.filled + 1, windowBlocks);
        if (++ch.next == windowBlocks)
        {
            ch.next = 0;
            ch.runningSum = 0.0;
            for (auto v : ch.blockMeanSquares)
                ch.runningSum += v;
        }

        // Clamping at zero keeps rounding in the running subtraction from producing a negative
        // value before the square root.
        ch.rms.store ((float) std::sqrt (juce::jmax (0.0, ch.runningSum) / ch.filled), std::memory_order_relaxed);
        ch.peak.store (peak, std::memory_order_relaxed);

        // Lock-free maximum; the only other writer is a reader resetting it to 0.
        auto seen = ch.peakSinceRead.load (std::memory_order_relaxed);
        // compare_exchange_weak reloads seen on failure, so the loop ends once the stored value is
        // at least peak or the swap succeeds.
        while (peak > seen && ! ch.peakSinceRead.compare_exchange_weak (seen, peak, std::memory_order_relaxed)) {}

        auto hold = ch.peakHold.load (std::memory_order_relaxed);
        // The hold follows any equal or higher peak and restarts its timer. After peakHoldMs
        // without one, it decays at peakDecayDbPerSecond over the time since the last block, never
        // below the current peak.
        if (peak >= hold)
        {
            hold = peak;
            ch.holdStartMs = now;
        }
        else if (now - ch.holdStartMs > peakHoldMs)
        {
            const auto seconds = (float) (now - ch.lastUpdateMs) * 0.001f;
            hold = juce::jmax (peak, hold * std::pow (10.0f, -peakDecayDbPerSecond * seconds / 20.0f));
        }
        ch.peakHold.store (hold, std::memory_order_relaxed);
        ch.lastUpdateMs = now;
    }

    // Counted once per non-empty block, with release ordering after the stores. Readers compare
    // this count to tell live audio from a stalled host.
    blocksMeasured.fetch_add (1, std::memory_order_release);
}

float LevelMeterSource::getRMSLevel (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, maxChannels) ? channels[(size_t) channel].rms.load (std::memory_order_relaxed) : 0.0f;
}

float LevelMeterSource::getPeakLevel (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, maxChannels) ? channels[(size_t) channel].peak.load (std::memory_order_relaxed) : 0.0f;
}

float LevelMeterSource::takePeakSinceLastRead (int channel) noexcept
{
    // The exchange returns the accumulated maximum and resets it to 0, so each peak is reported to
    // only one reader call.
    return juce::isPositiveAndBelow (channel, maxChannels) ? channels[(size_t) channel].peakSinceRead.exchange (0.0f, std::memory_order_relaxed) : 0.0f;
}

float LevelMeterSource::getPeakHoldLevel (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, maxChannels) ? channels[(size_t) channel].peakHold.load (std::memory_order_relaxed) : 0.0f;
}

} // namespace brevane
