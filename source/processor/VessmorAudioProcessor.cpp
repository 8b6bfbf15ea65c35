#include "VessmorAudioProcessor.h"
#include "processor/FactoryBank.h"
#include "processor/StateDocument.h"
#include "framework/BV_FrameworkFiles.h"
#include "dsp/BV_ControlMapping.h"
#include "dsp/BV_BlockOps.h"
#include "editor/VessmorAudioProcessorEditor.h"

#include <algorithm>
#include <optional>

using namespace brevane;

VessmorAudioProcessor::VessmorAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      creationTime (juce::Time::getMillisecondCounter())
{
    for (const auto name : syncDivisionNames())
        syncNames.add (juce::String (name.data(), name.size()));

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
    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    settings = std::make_unique<brevane::BV_Plugin_Settings>();
    settings->initialise();

    if (const auto initPreset = settings->findInitPreset(); initPreset.existsAsFile())
    {
        settings->initPresetPath = initPreset.getFullPathName();
        loadPresetFile (settings->initPresetPath);
    }
    currentPresetIndex = 0.0f;

    newsfeed.start (brevane::newsfeed::newsFileFor (*settings).getFullPathName(),
                    { settings->newsfeedBaseUrl, settings->newsfeedPath, settings->newsfeedCredential },
                    ! settings->newsfeedDisabled);

    hostNotifier.start (50);
}

VessmorAudioProcessor::~VessmorAudioProcessor()
{
    // Hosts may destroy the processor on any thread.
    hostNotifier.close();
}

void VessmorAudioProcessor::reportLatencyOfHQSwitch()
{
    setLatencySamples (parameters[kHQ]->isSwitchedOn() ? BV_ChorusEngine::highQualityLatency() : 0);
}

void VessmorAudioProcessor::deliverHostNotifications()
{
    // The latency follows the HQ switch, whoever flipped it (automation, the window), before
    // playback as well as during it.
    reportLatencyOfHQSwitch();

    if (parameterInfoChanged.exchange (false))
        updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));

    if (programChangePending.exchange (false))
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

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

void VessmorAudioProcessor::setDitherSeed (juce::int64 base)
{
    engine.setDitherSeed (base);
}

//==============================================================================
bool VessmorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    // Mono to stereo is the classic guitar chorus: one input, a spread out.
    return (in == mono && out == mono) || (in == stereo && out == stereo) || (in == mono && out == stereo);
}

int VessmorAudioProcessor::engineChannelCount() const noexcept
{
    return getTotalNumOutputChannels() == 2 ? 2 : 1;
}

int VessmorAudioProcessor::spreadMonoInput (juce::AudioBuffer<float>& buffer) const noexcept
{
    const auto totalIn = getTotalNumInputChannels();
    if (totalIn == 1 && engineChannelCount() == 2 && buffer.getNumChannels() >= 2)
    {
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
        return 2;
    }
    return juce::jmin (totalIn, 2);
}

void VessmorAudioProcessor::reset()
{
    engine.resetOversampler();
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
    // Parameter values are the host's: a prepare neither changes nor announces them (a VST3
    // host would get the announcements later and overwrite what it set since).
    preparedBlockSize = juce::jmax (1, maximumBlockSize);

    // Everything processBlock needs is sized here, so the audio thread never allocates.
    meterBuffer.setSize (2, preparedBlockSize);

    const auto meterChannels = getTotalNumOutputChannels();
    const auto rmsWindow = (int) (0.1 * sampleRate / preparedBlockSize);
    inputMeter.resize (meterChannels, rmsWindow);
    outputMeter.resize (meterChannels, rmsWindow);

    // The engine starts in the mode and at the settings the parameters hold.
    engine.setControls (readControls());
    engine.prepare (sampleRate, preparedBlockSize);
    lastSampleRate = sampleRate;
    notYetPrepared = false;

    // Known before the first block, so the host compensates from the start.
    setLatencySamples (getEngineLatency());

    parametersChanged = true;
    snapSmoothersPending = true;
}

//==============================================================================
bool VessmorAudioProcessor::takeHostBlock (juce::AudioBuffer<float>& buffer) const noexcept
{
    for (int ch = spreadMonoInput (buffer); ch < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    // Nothing is sized before the first prepare: leave the audio as it is.
    return engine.isPrepared() && buffer.getNumChannels() > 0;
}

template <typename PieceFunction>
void VessmorAudioProcessor::forEachPiece (juce::AudioBuffer<float>& buffer, PieceFunction&& processPieceAt)
{
    // Hosts may hand over more samples than they announced; run such blocks in prepared-size
    // pieces so every buffer stays within what prepareToPlay allocated.
    const auto numSamples = buffer.getNumSamples();
    int start = 0;
    do
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processPieceAt (piece, start);
        start += length;
    }
    while (start < numSamples);
}

void VessmorAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    if (! takeHostBlock (buffer))
        return;

    const bool inputIsSilent = buffer.hasBeenCleared();
    forEachPiece (buffer, [this, inputIsSilent] (juce::AudioBuffer<float>& piece, int) { bypassPiece (piece, inputIsSilent); });
}

void VessmorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Flush denormals for the whole chain, so the crossfades settle to exact values.
    const juce::ScopedNoDenormals noDenormals;

    if (! takeHostBlock (buffer))
        return;

    refreshTempoFromHost();

    const bool inputIsSilent = buffer.hasBeenCleared();
    const auto quarterNotesPerSample = syncTempoBpm / (60.0 * lastSampleRate);
    forEachPiece (buffer, [&] (juce::AudioBuffer<float>& piece, int start)
    {
        const auto songPosition = blockSongPosition >= 0.0 ? blockSongPosition + start * quarterNotesPerSample : -1.0;
        processPiece (piece, inputIsSilent, songPosition);
    });
}

int VessmorAudioProcessor::engineChannelsFor (const juce::AudioBuffer<float>& buffer) const noexcept
{
    return engineChannelCount() == 2 && buffer.getNumChannels() >= 2 ? 2 : 1;
}

void VessmorAudioProcessor::silenceNonFiniteInput (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    // A non-finite input sample becomes silence before anything can keep it.
    for (int ch = 0; ch < juce::jmin (numChannels, buffer.getNumChannels()); ++ch)
        if (! dsp::allFinite (buffer.getReadPointer (ch), buffer.getNumSamples()))
            dsp::zeroNonFinite (buffer.getWritePointer (ch), buffer.getNumSamples());
}

void VessmorAudioProcessor::bypassPiece (juce::AudioBuffer<float>& buffer, bool inputIsSilent) noexcept
{
    // Bypassed, the pedal sounds as with POWER off: the input, delayed by the latency the host
    // compensates, so bypassing never shifts the track. HQ may be switched meanwhile, which
    // changes that latency here as it does while playing.
    updateEngineParameters();

    const auto numChannels = engineChannelsFor (buffer);
    if (! inputIsSilent)
        silenceNonFiniteInput (buffer, numChannels);
    engine.processBypassed (buffer.getArrayOfWritePointers(), numChannels, buffer.getNumSamples());
}

void VessmorAudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, bool inputIsSilent, double songPosition)
{
    updateEngineParameters();

    if (songPosition >= 0.0)
        engine.lockToSongPosition (songPosition);

    const auto numSamples = buffer.getNumSamples();
    const auto inputChannels = juce::jmin (buffer.getNumChannels(), 2);
    if (! inputIsSilent)
        silenceNonFiniteInput (buffer, inputChannels);

    meterBuffer.setSize (inputChannels, numSamples, false, false, true);
    for (int ch = 0; ch < inputChannels; ++ch)
    {
        if (inputIsSilent)
            meterBuffer.clear (ch, 0, numSamples);
        else
            meterBuffer.copyFromWithRamp (ch, 0, buffer.getReadPointer (ch), numSamples, engine.getInputGain(), engine.getInputGain());
    }
    inputMeter.measureBlock (meterBuffer);

    const auto engineChannels = engineChannelsFor (buffer);
    engine.process (buffer.getArrayOfWritePointers(), engineChannels, numSamples, inputIsSilent);

    if (engineChannels == 1)
        for (int ch = 1; ch < buffer.getNumChannels(); ++ch)
            buffer.copyFrom (ch, 0, buffer, 0, 0, numSamples);

    outputMeter.measureBlock (buffer);
}

void VessmorAudioProcessor::refreshTempoFromHost()
{
    blockSongPosition = -1.0;

    auto* hostPlayHead = getPlayHead();
    if (hostPlayHead == nullptr)
        return;

    const auto position = hostPlayHead->getPosition();
    if (! position.hasValue())
        return;

    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
    {
        const auto tempo = juce::jlimit (minimumBpm, maximumBpm, *bpm);
        if (tempo != syncTempoBpm)
        {
            syncTempoBpm = tempo;
            parametersChanged = true;
        }
    }

    if (const auto ppq = position->getPpqPosition(); position->getIsPlaying() && ppq.hasValue() && std::isfinite (*ppq) && *ppq >= 0.0)
        blockSongPosition = *ppq;
}

//==============================================================================
void VessmorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement element (state::documentTag);
    writeStateDocument (element, DocumentForm::hostState);
    copyXmlToBinary (element, destData);
}

void VessmorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto element = state::readHostState (data, sizeInBytes))
        applyStateDocument (*element, DocumentForm::hostState);
}

int VessmorAudioProcessor::getNumPrograms()
{
    // Hosts expect at least one program.
    return juce::jmax (1, (int) factory::programs().size());
}

const juce::String VessmorAudioProcessor::getProgramName (int index)
{
    const auto& bank = factory::programs();
    return juce::isPositiveAndBelow (index, (int) bank.size()) ? bank[(size_t) index].name : juce::String ("Default");
}

void VessmorAudioProcessor::setCurrentProgram (int index)
{
    const auto& bank = factory::programs();
    if (! juce::isPositiveAndBelow (index, (int) bank.size()))
        return;

    if (auto element = juce::parseXML (bank[(size_t) index].documentText))
    {
        applyDocument (*element, DocumentForm::presetFile, { bank[(size_t) index].name, {}, index });
        ++programChanges;
    }
}

//==============================================================================
void VessmorAudioProcessor::writeStateDocument (juce::XmlElement& element, DocumentForm form) const
{
    element.setAttribute ("presetName", getCurrentPresetName());

    const auto version = juce::StringArray::fromTokens (state::versionText, ".", "");
    element.setAttribute ("majorVersion", version[0].getIntValue());
    element.setAttribute ("minorVersion", version[1].getIntValue());
    element.setAttribute ("revisionVersion", version[2].getIntValue());

    for (auto* parameter : parameters)
        element.setAttribute (state::attributeNameFor (parameter->getName (0)), state::formatDouble (parameter->getValue()));

    if (form == DocumentForm::hostState)
    {
        element.setAttribute ("newCurrentWidth", newCurrentWidth.load());
        element.setAttribute ("newCurrentHeight", newCurrentHeight.load());
        element.setAttribute ("isHQ", state::formatDouble (parameters[kHQ]->getValue()));
        element.setAttribute ("program", currentProgram.load());
    }
}

std::unique_ptr<juce::XmlElement> VessmorAudioProcessor::createPresetDocument (const juce::String& presetName) const
{
    auto document = std::make_unique<juce::XmlElement> (state::documentTag);
    writeStateDocument (*document, DocumentForm::presetFile);
    document->setAttribute ("presetName", presetName);
    return document;
}

void VessmorAudioProcessor::applyStateDocument (const juce::XmlElement& element, DocumentForm form)
{
    if (! element.hasTagName (state::documentTag))
        return;

    const auto program = form == DocumentForm::hostState ? programOfHostState (element) : programApplying (element);
    applyDocument (element, form, { element.getStringAttribute ("presetName"), {}, program });
}

int VessmorAudioProcessor::programApplying (const juce::XmlElement& element) const
{
    const auto& bank = factory::programs();
    const auto name = element.getStringAttribute ("presetName");

    for (size_t i = 0; i < bank.size(); ++i)
    {
        if (bank[i].name != name)
            continue;

        const auto program = juce::parseXML (bank[i].documentText);
        if (program == nullptr)
            continue;

        const auto appliesAlike = std::all_of (parameters.begin(), parameters.end(), [&] (const Parameter* parameter)
        {
            const auto attribute = state::attributeNameFor (parameter->getName (0));
            const auto valueIn = [&] (const juce::XmlElement& document)
            {
                return (float) state::readFiniteDouble (document, attribute, parameter->getDefaultValue());
            };
            return attribute == "HQ" || valueIn (element) == valueIn (*program);
        });

        if (appliesAlike)
            return (int) i;
    }

    return noProgram;
}

int VessmorAudioProcessor::programOfHostState (const juce::XmlElement& element) const
{
    // States saved before the program was stored: theirs is the one their values are.
    if (! element.hasAttribute ("program"))
        return programApplying (element);

    const auto text = element.getStringAttribute ("program");
    const auto program = text.getIntValue();
    const auto numPrograms = (int) factory::programs().size();
    if (text == juce::String (program) && (program == noProgram || juce::isPositiveAndBelow (program, numPrograms)))
        return program;

    juce::Logger::writeToLog ("Host state: the program \"" + text + "\" is not one of the " + juce::String (numPrograms)
                              + " programs; it is taken from the state's values instead");
    return programApplying (element);
}

//==============================================================================
template <typename NewValueOf>
void VessmorAudioProcessor::replaceSound (NewValueOf&& newValueOf, PresetOrigin origin, bool modified)
{
    for (auto* parameter : parameters)
        if (const std::optional<float> value = newValueOf (*parameter); value.has_value() && ! parameter->locked)
            parameter->setValueNotifyingHost (*value);

    {
        const juce::SpinLock::ScopedLockType lock (presetNameLock);
        currentPresetName = std::move (origin.name);
        currentPresetFile = std::move (origin.file);
        presetModified = modified;
    }

    // Hosts show the program as a value within the bank; there is none to show for noProgram.
    if (currentProgram.exchange (origin.program) != origin.program && origin.program != noProgram)
        programChangePending = true;
}

void VessmorAudioProcessor::applyDocument (const juce::XmlElement& element, DocumentForm form, PresetOrigin origin)
{
    // Window size and HQ belong to the host's project, never to a preset.
    if (form == DocumentForm::hostState)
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

    replaceSound ([&element] (const Parameter& parameter) -> std::optional<float>
                  {
                      const auto name = state::attributeNameFor (parameter.getName (0));
                      if (name == "HQ")
                          return std::nullopt;
                      return (float) state::readFiniteDouble (element, name, parameter.getDefaultValue());
                  },
                  std::move (origin), false);

    // A restored project starts at its values, and its host knows the latency before it plays
    // (hosts restore off the audio thread). A preset chosen while playing glides to its sound.
    if (form == DocumentForm::hostState)
    {
        reportLatencyOfHQSwitch();
        snapSmoothersPending = true;
    }
}

void VessmorAudioProcessor::loadPresetFile (const juce::String& path)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (auto element = readXmlFile (file, maxPresetFileBytes); element != nullptr && element->hasTagName (state::documentTag))
        applyDocument (*element, DocumentForm::presetFile,
                       { element->getStringAttribute ("presetName"), file.getFullPathName(), programApplying (*element) });
}

void VessmorAudioProcessor::randomise (juce::Random& random)
{
    // One draw per parameter, skipped ones included, so a seed gives the same values for the
    // parameters that do move whatever is locked. No program is the current one now: the host
    // applies whichever is chosen next.
    replaceSound ([&random] (const Parameter& parameter) -> std::optional<float>
                  {
                      const auto value = random.nextFloat();
                      return parameter.randomisable ? std::optional<float> (value) : std::nullopt;
                  },
                  { getCurrentPresetName(), getCurrentPresetFile(), noProgram }, true);
}

juce::String VessmorAudioProcessor::getCurrentPresetName() const
{
    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    return currentPresetName;
}

juce::String VessmorAudioProcessor::getCurrentPresetFile() const
{
    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    return currentPresetFile;
}

void VessmorAudioProcessor::presetSaved (const juce::String& path)
{
    // The same sound under the saved file's name: the program it is stays.
    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    currentPresetName = juce::File (path).getFileNameWithoutExtension();
    currentPresetFile = path;
    presetModified = false;
}

void VessmorAudioProcessor::identifyPresetFile (const juce::String& path)
{
    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    currentPresetFile = path;
}

//==============================================================================
BV_EngineControls VessmorAudioProcessor::readControls() const noexcept
{
    BV_EngineControls c;
    c.rate = parameters[kRate]->getValue();
    c.depth = parameters[kDepth]->getValue();
    c.blend = parameters[kBlend]->getValue();
    c.spread = parameters[kSpread]->getValue();
    c.rateScale = parameters[kMaxRate]->getRealValue() * 0.01f;
    c.depthScale = parameters[kMaxDepth]->getRealValue() * 0.01f;
    c.inputGainDb = parameters[kInputGain]->getRealValue();
    c.outputGainDb = parameters[kOutputGain]->getRealValue();
    c.mix = parameters[kMix]->getValue();
    c.power = parameters[kPower]->isSwitchedOn();
    c.sync = parameters[kSync]->isSwitchedOn();
    c.highQuality = parameters[kHQ]->isSwitchedOn();
    c.tempoBpm = syncTempoBpm;
    return c;
}

void VessmorAudioProcessor::updateEngineParameters()
{
    // Exchange first: a change arriving while we read the values re-raises the flag and is
    // picked up at the next block instead of being lost. HQ is looked at every block, so no
    // interleaving of flag and value can leave the engine in the other mode.
    const bool modeDiffers = parameters[kHQ]->isSwitchedOn() != engine.isHighQuality();
    if (parametersChanged.exchange (false, std::memory_order_acq_rel) || modeDiffers)
    {
        engine.setControls (readControls(), spreadChanged.exchange (false, std::memory_order_acq_rel));
        syncOn = engine.getControls().sync;
        syncIndex = engine.getSyncDivision();
    }

    if (snapSmoothersPending.exchange (false, std::memory_order_acq_rel))
        engine.snapToTargets();
}

//==============================================================================
// This creates new instances of the plugin.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VessmorAudioProcessor();
}
