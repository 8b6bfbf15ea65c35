#pragma once

#include "processor/BV_NewFloatParameter.h"
#include "processor/DryDelayLine.h"
#include "processor/ParameterTable.h"
#include "controls/LevelMeterSource.h"
#include "dsp/BV_BBDChannel.h"
#include "dsp/BV_Smoother.h"
#include "framework/BV_Plugin_Settings.h"
#include "framework/BV_Newsfeed.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <map>

class VessmorAudioProcessor : public juce::AudioProcessor
{
public:
    using Parameter = brevane::BV_NewFloatParameter;

    VessmorAudioProcessor();
    ~VessmorAudioProcessor() override;

    //==============================================================================
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    const juce::String getName() const override { return "Vessmor"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // VST3 validators reject a program list whose only program has no name.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    //==============================================================================
    // State document (host state and preset files).
    void writeStateDocument (juce::XmlElement& element);
    void applyStateDocument (const juce::XmlElement& element);
    void loadPresetFile (const juce::String& path);

    // Engine operations: audio thread, or prepare.
    void prepareEngine (double engineRate);
    void updateEngineParameters();
    void processEngine (const juce::dsp::ProcessContextReplacing<float>& context);

    //==============================================================================
    Parameter* getParameterByIndex (int index) const noexcept;
    Parameter* getParameterByName (const juce::String& name) const;
    const juce::String& getSyncName (int index) const;

    juce::String getCurrentPresetName() const;
    void setCurrentPresetName (const juce::String& name);

    // Seeds each channel's dither generator with base + channel, for reproducible renders.
    void setDitherSeed (juce::int64 base);

    //==============================================================================
    std::atomic<float> currentPresetIndex { 0.0f };
    std::atomic<bool> notYetPrepared { true };
    std::atomic<bool> stateRestoredBeforePrepare { false };
    std::atomic<int> newCurrentWidth { 700 };
    std::atomic<int> newCurrentHeight { 540 };

    // Tempo record for synced modulation, refreshed from the host's play head each block.
    float syncTempoBpm = 120.0f;
    int syncBeatNumerator = 4;
    int syncBeatDenominator = 4;

    std::array<Parameter*, brevane::kNumParameters> parameters {};
    std::map<juce::String, Parameter*> parametersByName;

    float inputGainLinear = 1.0f;
    float outputGainLinear = 1.0f;
    std::atomic<bool> spreadChanged { false };
    std::atomic<bool> syncOn { false };
    std::atomic<int> syncIndex { 0 };

    std::atomic<bool> writingPresetFile { false };
    std::atomic<bool> parametersChanged { true };
    std::atomic<juce::uint32> lastStateRestoreTime { 0 };
    const juce::uint32 creationTime;

    brevane::BV_Smoother powerSmoother, mixSmoother;
    std::array<brevane::BV_BBDChannel, 2> channels;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    std::atomic<bool> hqActive { false };

    brevane::LevelMeterSource inputMeter, outputMeter;

    std::unique_ptr<brevane::BV_Plugin_Settings> settings;
    std::array<brevane::DryDelayLine, 2> dryDelay;

    double getLastSampleRate() const noexcept { return lastSampleRate; }

private:
    void processPiece (juce::AudioBuffer<float>& buffer, bool inputIsSilent);
    void refreshTempoFromHost();
    void reserveEngineMemory (double hostRate);
    void applyParameterValues (const std::array<float, brevane::kNumParameters>& values);

    juce::StringArray syncNames;

    mutable juce::SpinLock presetNameLock;
    juce::String currentPresetName;

    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> meterBuffer; // input-meter copy, allocated at prepare
    int preparedBlockSize = 0;
    double lastSampleRate = 44100.0;

public:
    // Declared last so that it is destroyed first: its thread stops before anything else goes.
    brevane::BV_NewsfeedProcessor newsfeed;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VessmorAudioProcessor)
};
