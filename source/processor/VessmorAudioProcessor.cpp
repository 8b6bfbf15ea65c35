#include "VessmorAudioProcessor.h"
#include "processor/StateDocument.h"
#include "framework/BV_FrameworkFiles.h"
#include "dsp/BV_ControlMapping.h"
#include "editor/VessmorAudioProcessorEditor.h"

using namespace brevane;

VessmorAudioProcessor::VessmorAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      creationTime (juce::Time::getMillisecondCounter())
{
    syncNames = syncDivisionNames();

    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);

    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& spec = parameterTable[i];
        auto* parameter = new Parameter (*this, spec.identifier, spec.name,
                                         { spec.rangeStart, spec.rangeEnd }, spec.unitLabel, spec.defaultValue);
        addParameter (parameter);
        parameters[i] = parameter;
    }

    parametersByName["Power"] = parameters[kPower];
    parametersByName["Rate"] = parameters[kRate];
    parametersByName["Depth"] = parameters[kDepth];

    for (size_t i = 0; i < parameterTable.size(); ++i)
        parameters[i]->randomisable = parameterTable[i].randomisable;

    notYetPrepared = true;
    stateRestoredBeforePrepare = false;
    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    settings = std::make_unique<brevane::BV_Plugin_Settings>();
    settings->initialise();

    if (const auto initPreset = settings->findInitPreset(); initPreset.existsAsFile())
    {
        settings->initPresetPath = initPreset.getFullPathName();
        setCurrentPresetName ({});
        loadPresetFile (settings->initPresetPath);
    }
    currentPresetIndex = 0.0f;

    newsfeed.start (settings->settingsPath + brevane::newsfeed::fileName,
                    { settings->newsfeedBaseUrl, settings->newsfeedPath, settings->newsfeedCredential },
                    ! settings->newsfeedDisabled);
}

VessmorAudioProcessor::~VessmorAudioProcessor() = default;

//==============================================================================
VessmorAudioProcessor::Parameter* VessmorAudioProcessor::getParameterByIndex (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, kNumParameters) ? parameters[(size_t) index] : nullptr;
}

VessmorAudioProcessor::Parameter* VessmorAudioProcessor::getParameterByName (const juce::String& name) const
{
    const auto it = parametersByName.find (name);
    return it != parametersByName.end() ? it->second : nullptr;
}

const juce::String& VessmorAudioProcessor::getSyncName (int index) const
{
    return syncNames.getReference (juce::jlimit (0, syncNames.size() - 1, index));
}

juce::String VessmorAudioProcessor::getCurrentPresetName() const
{
    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    return currentPresetName;
}

void VessmorAudioProcessor::setCurrentPresetName (const juce::String& name)
{
    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    currentPresetName = name;
}

void VessmorAudioProcessor::setDitherSeed (juce::int64 base)
{
    for (size_t c = 0; c < channels.size(); ++c)
        channels[c].setDitherSeed (base + (juce::int64) c);
}

//==============================================================================
bool VessmorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void VessmorAudioProcessor::reset()
{
    oversampler->reset();
}

juce::AudioProcessorEditor* VessmorAudioProcessor::createEditor()
{
    // The editor picks its own size: the saved one with "Save GUI Size", else newCurrentWidth
    // and newCurrentHeight, both kept within the resize limits.
    return new VessmorAudioProcessorEditor (*this);
}

//==============================================================================
void VessmorAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    preparedBlockSize = juce::jmax (1, maximumBlockSize);

    // Everything processBlock needs is sized here, so the audio thread never allocates.
    dryBuffer.setSize (2, preparedBlockSize);
    meterBuffer.setSize (2, preparedBlockSize);
    oversampler->initProcessing ((size_t) preparedBlockSize);

    const auto meterChannels = getTotalNumOutputChannels();
    const auto rmsWindow = (int) (0.1 * sampleRate / preparedBlockSize);
    inputMeter.resize (meterChannels, rmsWindow);
    outputMeter.resize (meterChannels, rmsWindow);

    if (notYetPrepared || sampleRate != lastSampleRate)
        reserveEngineMemory (sampleRate);

    if (notYetPrepared)
    {
        lastSampleRate = sampleRate;
        prepareEngine (sampleRate * (hqActive ? 4.0 : 1.0));
        updateEngineParameters();
        reset();

        const bool keepRestored = stateRestoredBeforePrepare;
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (keepRestored ? parameter->getValue() : parameter->getDefaultValue());

        notYetPrepared = false;
    }
    else if (sampleRate != lastSampleRate)
    {
        std::array<float, kNumParameters> saved {};
        for (size_t i = 0; i < parameters.size(); ++i)
            saved[i] = parameters[i]->getValue();

        lastSampleRate = sampleRate;
        prepareEngine (sampleRate * (hqActive ? 4.0 : 1.0));
        updateEngineParameters();
        reset();

        for (size_t i = 0; i < parameters.size(); ++i)
            parameters[i]->setValueNotifyingHost (saved[i]);
    }
}

//==============================================================================
void VessmorAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (buffer.hasBeenCleared())
        return;

    for (int ch = getTotalNumInputChannels(); ch < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

void VessmorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Flush denormals for the whole chain, so the crossfades settle to exact values.
    const juce::ScopedNoDenormals noDenormals;

    const auto totalIn = getTotalNumInputChannels();
    const auto totalOut = getTotalNumOutputChannels();
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    for (int ch = juce::jmin (totalIn, 2); ch < juce::jmin (totalOut, numChannels); ++ch)
        buffer.clear (ch, 0, numSamples);

    // Nothing is sized before the first prepare: leave the audio as it is.
    if (preparedBlockSize == 0 || numChannels == 0)
        return;

    refreshTempoFromHost();

    // Hosts may hand over more samples than they announced; run such blocks in prepared-size
    // pieces so every buffer stays within what prepareToPlay allocated.
    const bool inputIsSilent = buffer.hasBeenCleared();
    int start = 0;
    do
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start, length);
        processPiece (piece, inputIsSilent);
        start += length;
    }
    while (start < numSamples);
}

void VessmorAudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, bool inputIsSilent)
{
    updateEngineParameters();

    const auto numSamples = buffer.getNumSamples();
    const auto dryChannels = juce::jmin (buffer.getNumChannels(), 2);

    dryBuffer.setSize (dryChannels, numSamples, false, false, true);
    meterBuffer.setSize (dryChannels, numSamples, false, false, true);
    for (int ch = 0; ch < dryChannels; ++ch)
    {
        if (inputIsSilent)
        {
            dryBuffer.clear (ch, 0, numSamples);
            meterBuffer.clear (ch, 0, numSamples);
        }
        else
        {
            dryBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);
            meterBuffer.copyFromWithRamp (ch, 0, buffer.getReadPointer (ch), numSamples, inputGainLinear, inputGainLinear);
        }
    }
    inputMeter.measureBlock (meterBuffer);

    const bool stereo = getTotalNumInputChannels() == 2 && getTotalNumOutputChannels() == 2 && dryChannels == 2;
    {
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), stereo ? 2u : 1u, (size_t) numSamples);
        processEngine (juce::dsp::ProcessContextReplacing<float> (block));
    }
    if (! stereo)
        for (int ch = 1; ch < buffer.getNumChannels(); ++ch)
            buffer.copyFrom (ch, 0, buffer, 0, 0, numSamples);

    // Output stage: MIX, then the POWER footswitch crossfade, both along one-pole glides.
    const auto outputChannels = stereo ? 2 : 1;
    const bool delayDry = hqActive.load (std::memory_order_relaxed);
    const auto latency = delayDry ? (float) oversampler->getLatencyInSamples() : 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        float dry[2] {};
        for (int c = 0; c < outputChannels; ++c)
        {
            dry[c] = delayDry ? dryDelay[(size_t) c].read (latency) : dryBuffer.getSample (c, i);
            dryDelay[(size_t) c].write (dryBuffer.getSample (c, i));
        }

        const auto m = mixSmoother.step();
        const auto p = powerSmoother.step();
        for (int c = 0; c < outputChannels; ++c)
        {
            auto* out = buffer.getWritePointer (c);
            const auto mixed = dry[c] * (1.0f - m) + out[i] * m;
            out[i] = mixed * p + dry[c] * (1.0f - p);
        }
    }

    outputMeter.measureBlock (buffer);
}

void VessmorAudioProcessor::refreshTempoFromHost()
{
    auto* hostPlayHead = getPlayHead();
    if (hostPlayHead == nullptr)
        return;

    const auto position = hostPlayHead->getPosition();
    if (! position.hasValue())
        return;

    const auto bpm = position->getBpm();
    const auto signature = position->getTimeSignature();
    if (! bpm.hasValue() || ! signature.hasValue())
        return;

    const auto tempo = (float) *bpm;
    if (! std::isfinite (tempo) || tempo <= 0.0f || signature->numerator <= 0 || signature->denominator <= 0)
        return;

    if (tempo != syncTempoBpm || signature->numerator != syncBeatNumerator || signature->denominator != syncBeatDenominator)
    {
        syncTempoBpm = tempo;
        syncBeatNumerator = signature->numerator;
        syncBeatDenominator = signature->denominator;
        parametersChanged = true;
    }
}

//==============================================================================
void VessmorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement element (state::documentTag);
    writingPresetFile = false;
    writeStateDocument (element);
    copyXmlToBinary (element, destData);
}

void VessmorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    lastStateRestoreTime = juce::Time::getMillisecondCounter();

    if (auto element = state::readHostState (data, sizeInBytes))
        applyStateDocument (*element);
}

void VessmorAudioProcessor::writeStateDocument (juce::XmlElement& element)
{
    element.setAttribute ("presetName", getCurrentPresetName());

    const auto version = juce::StringArray::fromTokens (state::versionText, ".", "");
    element.setAttribute ("majorVersion", version[0].getIntValue());
    element.setAttribute ("minorVersion", version[1].getIntValue());
    element.setAttribute ("revisionVersion", version[2].getIntValue());

    for (auto* parameter : parameters)
        element.setAttribute (state::attributeNameFor (parameter->getName (0)), state::formatDouble (parameter->getValue()));

    if (! writingPresetFile)
    {
        element.setAttribute ("newCurrentWidth", newCurrentWidth.load());
        element.setAttribute ("newCurrentHeight", newCurrentHeight.load());
        element.setAttribute ("isHQ", state::formatDouble (parameters[kHQ]->getValue()));
    }
}

void VessmorAudioProcessor::applyStateDocument (const juce::XmlElement& element)
{
    stateRestoredBeforePrepare = notYetPrepared.load();

    if (! element.hasTagName (state::documentTag))
        return;

    setCurrentPresetName (element.getStringAttribute ("presetName"));

    // Window size and HQ come only from a host state being restored right now, never from a
    // preset file loaded later.
    const auto sinceRestore = juce::Time::getMillisecondCounter() - lastStateRestoreTime.load();
    if (! writingPresetFile && sinceRestore <= 199)
    {
        const auto readSize = [&element] (const char* name, std::atomic<int>& target)
        {
            if (element.hasAttribute (name))
                if (const auto v = readLeadingInt (element.getStringAttribute (name)); v > 0)
                    target = v;
        };
        readSize ("newCurrentWidth", newCurrentWidth);
        readSize ("newCurrentHeight", newCurrentHeight);
        parameters[kHQ]->setValue ((float) state::readFiniteDouble (element, "isHQ", 0.0));
    }

    for (auto* parameter : parameters)
    {
        const auto name = state::attributeNameFor (parameter->getName (0));
        const auto v = state::readFiniteDouble (element, name, parameter->getDefaultValue());
        if (! parameter->locked && name != "HQ")
            parameter->setValueNotifyingHost ((float) v);
    }
}

void VessmorAudioProcessor::loadPresetFile (const juce::String& path)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (auto element = readXmlFile (file); element != nullptr && element->hasTagName (state::documentTag))
        applyStateDocument (*element);
}

//==============================================================================
// This creates new instances of the plugin.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VessmorAudioProcessor();
}
