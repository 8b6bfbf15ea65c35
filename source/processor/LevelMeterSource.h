#pragma once

#include "controls/LevelReadout.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

namespace brevane
{

// Level source for one meter: the audio thread feeds whole blocks, the editor's meters read
// RMS (over a window of recent blocks) and a decaying peak-hold value. Readers only touch
// atomics, so metering never blocks the audio thread.
class LevelMeterSource final : public LevelReadout
{
public:
    static constexpr int maxWindowBlocks = 4096;
    static constexpr juce::uint32 peakHoldMs = 1500;
    static constexpr float peakDecayDbPerSecond = 24.0f;

    // Sizes the source; must not run at the same time as measureBlock (prepare time).
    void resize (int numChannels, int rmsWindowBlocks);

    void measureBlock (const juce::AudioBuffer<float>& buffer) noexcept;

    int getNumChannels() const noexcept override { return numChannels.load (std::memory_order_relaxed); }
    float getRMSLevel (int channel) const noexcept override;
    float getPeakLevel (int channel) const noexcept;
    float getPeakHoldLevel (int channel) const noexcept;

    // For a meter that keeps its own ballistics: the highest block peak since the previous
    // call (0 when no block came in), and a count of measured blocks to tell fresh from stale.
    float takePeakSinceLastRead (int channel) noexcept override;
    juce::uint32 getNumBlocksMeasured() const noexcept override { return blocksMeasured.load (std::memory_order_acquire); }

private:
    struct Channel
    {
        std::vector<float> blockMeanSquares; // audio thread only
        double runningSum = 0.0;
        int next = 0;
        int filled = 0;
        juce::uint32 holdStartMs = 0;
        juce::uint32 lastUpdateMs = 0;
        std::atomic<float> rms { 0.0f };
        std::atomic<float> peak { 0.0f };
        std::atomic<float> peakHold { 0.0f };
        std::atomic<float> peakSinceRead { 0.0f };
    };

    std::array<Channel, maxChannels> channels;
    std::atomic<int> numChannels { 0 };
    std::atomic<juce::uint32> blocksMeasured { 0 };
    int windowBlocks = 1;
};

} // namespace brevane
