#pragma once

#include <array>
#include <vector>

namespace brevane
{

// HQ mode's 4x oversampler for one or two channels: the two 2x stages of polyphase IIR
// half-band filters that juce::dsp::Oversampling builds for filterHalfBandPolyphaseIIR at
// maximum quality, computing exactly what it computes. Both channels and both allpass paths of
// a filter share one set of four lanes.
class BV_Oversampler4x
{
public:
    static constexpr int factor = 4;

    // The allpass coefficients of one half-band filter: its direct path, then its delayed path
    // after the plain delay (what juce::dsp::FilterDesign designs for these widths and depths).
    struct Filter
    {
        std::vector<float> direct, delayed;
    };
    struct Design
    {
        Filter up[2], down[2];   // first stage (host rate to 2x), second (2x to 4x)
        float latencyInSamples;  // at the host rate
    };
    static const Design& design();

    // Sizes the buffers for blocks of up to maxBlockSize host samples (allocates).
    void prepare (int maxBlockSize);
    void reset() noexcept;

    float getLatencyInSamples() const noexcept { return design().latencyInSamples; }

    // Up-samples one or two channels (numChannels 1 or 2, numSamples within the prepared size)
    // into buffers of 4 * numSamples that stay valid until the next call, for processing in
    // place before processSamplesDown writes `numSamples` samples per channel back.
    float* const* processSamplesUp (const float* const* input, int numChannels, int numSamples) noexcept;
    void processSamplesDown (float* const* output, int numChannels, int numSamples) noexcept;

    static constexpr int maxSections = 4;

    // Per section, lanes { left direct, right direct, left delayed, right delayed }.
    struct alignas (16) FilterState
    {
        float sections[maxSections][4] {};
        float delayed[2] {}; // the down filter's delayed outputs, for the next sample
    };

private:
    FilterState upState[2], downState[2];
    std::array<std::vector<float>, 2> fourTimes; // the up-sampled signal
    float* fourTimesChannels[2] {};
};

} // namespace brevane
