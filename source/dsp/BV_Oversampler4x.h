#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brevane
{

// HQ mode's 4x oversampler for one or two channels: the two 2x stages of polyphase IIR
// half-band filters that juce::dsp::Oversampling builds for filterHalfBandPolyphaseIIR at
// maximum quality, computing exactly what it computes. JUCE runs each channel and each of a
// filter's two allpass paths after the other, with the filter states in memory; here both
// channels and both paths share one SSE register.
class BV_Oversampler4x
{
public:
    BV_Oversampler4x();

    // Sizes the buffers for blocks of up to maxBlockSize host samples (allocates).
    void prepare (int maxBlockSize);
    void reset() noexcept;

    float getLatencyInSamples() const noexcept { return latency; }

    // Up-samples one or two channels; the 4x result stays valid until the next call, for
    // processing in place before processSamplesDown.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    // One half-band filter: the allpass coefficients of its direct and its delayed path.
    struct Filter
    {
        std::vector<float> direct, delayed;
    };

    static constexpr int maxSections = 4;

    using UpStage = void (*) (const Filter&, float (&)[maxSections][4], const float* const*, int, int, float* const*) noexcept;
    using DownStage = void (*) (const Filter&, float (&)[maxSections][4], float (&)[2], const float* const*, int, int,
                                float* const*) noexcept;
    struct StageFunctions
    {
        UpStage up = nullptr;
        DownStage down = nullptr;
    };

private:
    struct Stage
    {
        Filter up, down;
        UpStage runUp = nullptr;
        DownStage runDown = nullptr;

        // Per section, lanes { left direct, right direct, left delayed, right delayed }.
        alignas (16) float upState[maxSections][4] {};
        alignas (16) float downState[maxSections][4] {};
        float delayDown[2] {};
    };

    Stage stages[2];
    juce::AudioBuffer<float> twice, fourTimes; // the up-sampled signal after each stage
    float latency = 0.0f;
};

} // namespace brevane
