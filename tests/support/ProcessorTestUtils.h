#pragma once

#include "processor/VessmorAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vessmor_test
{

// A processor prepared the way a host prepares it, with a fixed dither seed and these main-bus
// channel counts (1 or 2 each).
inline std::unique_ptr<VessmorAudioProcessor> makePreparedProcessor (double sampleRate, int blockSize, int inputs, int outputs)
{
    auto p = std::make_unique<VessmorAudioProcessor>();
    if (inputs != 2 || outputs != 2)
    {
        const auto set = [] (int n) { return n == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set (inputs));
        layout.outputBuses.add (set (outputs));
        EXPECT_TRUE (p->setBusesLayout (layout));
    }
    p->setDitherSeed (1234);
    p->prepareToPlay (sampleRate, blockSize);
    return p;
}

inline std::unique_ptr<VessmorAudioProcessor> makePreparedProcessor (double sampleRate = 48000.0,
                                                                     int blockSize = 256,
                                                                     bool mono = false)
{
    return makePreparedProcessor (sampleRate, blockSize, mono ? 1 : 2, mono ? 1 : 2);
}

// Gives the processor's sound a preset name the way a preset of that name would, values as they
// are (a host that restored such a state names the sound the same way).
inline void nameTheSound (VessmorAudioProcessor& p, const juce::String& name)
{
    p.applyStateDocument (*p.createPresetDocument (name), VessmorAudioProcessor::DocumentForm::presetFile);
}

inline void setParameter (VessmorAudioProcessor& p, int index, float normalised)
{
    p.getParameterByIndex (index)->setValueNotifyingHost (normalised);
}

// Runs a whole signal through processBlock in blocks of the given size; returns the output.
inline juce::AudioBuffer<float> processSignal (VessmorAudioProcessor& p, const juce::AudioBuffer<float>& input, int blockSize)
{
    juce::AudioBuffer<float> out (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < out.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, out.getNumSamples() - start);
        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
        p.processBlock (block, midi);
    }
    return out;
}

inline juce::AudioBuffer<float> makeNoise (int channels, int samples, float level, int seed = 7)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, level * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

// A host transport for tempo-sync tests: whatever it is told, it reports.
struct FakePlayHead : juce::AudioPlayHead
{
    juce::AudioPlayHead::PositionInfo info;

    juce::Optional<juce::AudioPlayHead::PositionInfo> getPosition() const override { return info; }
};

inline std::vector<char> blobBytes (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const char*> (block.getData());
    return { data, data + block.getSize() };
}

} // namespace vessmor_test
