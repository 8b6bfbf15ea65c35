#pragma once

#include <juce_core/juce_core.h>

namespace brevane
{

// What a level meter reads, on the message thread, of levels measured elsewhere (the processor's
// meter sources, fed by the audio thread): per channel the RMS of recent blocks and the highest
// peak since the last read, and a count of measured blocks that tells fresh levels from stale
// ones. Reading never blocks whoever measures.
class LevelReadout
{
public:
    static constexpr int maxChannels = 8;

    virtual ~LevelReadout() = default;

    virtual int getNumChannels() const noexcept = 0;
    virtual float getRMSLevel (int channel) const noexcept = 0;

    // 0 when no block came in since the previous call.
    virtual float takePeakSinceLastRead (int channel) noexcept = 0;
    virtual juce::uint32 getNumBlocksMeasured() const noexcept = 0;
};

} // namespace brevane
