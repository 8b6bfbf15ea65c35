// The processor's engine operations: preparing the two BBD channels, turning parameter values
// into engine settings, and running the engine (oversampled in HQ mode).

#include "VessmorAudioProcessor.h"
#include "dsp/BV_ControlMapping.h"

using namespace brevane;

namespace
{
    // Normalised values are stored as read from documents and hosts; the engine only ever
    // sees them within 0..1, so no stored value can drive it outside its design.
    float normalised (const BV_NewFloatParameter& p) noexcept { return juce::jlimit (0.0f, 1.0f, p.getValue()); }
}

void VessmorAudioProcessor::prepareEngine (double engineRate)
{
    const auto smootherRate = hqActive ? lastSampleRate : engineRate;

    const auto dryCapacity = (int) (10.0 * engineRate * 0.001);
    for (size_t c = 0; c < channels.size(); ++c)
    {
        dryDelay[c].allocate (dryCapacity);
        channels[c].prepare (engineRate);
    }

    for (auto* smoother : { &powerSmoother, &mixSmoother })
    {
        smoother->setTimeConstant (0.01f, (float) smootherRate);
        smoother->state = 0.0f;
    }
}

void VessmorAudioProcessor::reserveEngineMemory (double hostRate)
{
    // An HQ flip re-prepares the engine on the audio thread; preparing once at the larger rate
    // leaves the delay lines with enough capacity that the flip never allocates.
    const bool wasActive = hqActive;
    hqActive = false;
    prepareEngine (hostRate * 4.0);
    hqActive = wasActive;
}

void VessmorAudioProcessor::updateEngineParameters()
{
    const bool hqWanted = parameters[kHQ]->getValue() >= 0.5f;
    if (hqWanted != hqActive)
    {
        hqActive = hqWanted;
        oversampler->reset();
        prepareEngine (lastSampleRate * (hqWanted ? 4.0 : 1.0));
    }

    // Exchange first: a change arriving while we read the values re-raises the flag and is
    // picked up at the next block instead of being lost.
    if (! parametersChanged.exchange (false, std::memory_order_acq_rel))
        return;

    const auto rate = normalised (*parameters[kRate]);
    syncOn = normalised (*parameters[kSync]) > 0.5f;
    syncIndex = syncIndexFor (rate);

    const auto rateScale = parameters[kMaxRate]->getRealValue() * 0.01f;
    const auto depthScale = parameters[kMaxDepth]->getRealValue() * 0.01f;

    if (spreadChanged.exchange (false, std::memory_order_acq_rel))
    {
        channels[0].oscillator.phase = 0.0f;
        channels[1].oscillator.phase = spreadPhase (normalised (*parameters[kSpread]));
    }

    const auto swing = depthSwingKHz (normalised (*parameters[kDepth]));
    const auto wetShare = blendWetShare (normalised (*parameters[kBlend]));
    const auto synced = syncOn.load();
    const auto division = syncIndex.load();

    for (auto& channel : channels)
    {
        channel.rateScale = rateScale;
        channel.depthScaleSmoother.setTarget (depthScale);
        channel.oscillator.setRate (synced ? syncedRateHz (syncTempoBpm, syncBeatNumerator, syncBeatDenominator, syncBeats[(size_t) division])
                                           : freeRunningRateHz (rate, channel.rateScale));
        channel.depthSmoother.setTarget (swing);
        channel.blendSmoother.setTarget (wetShare);
    }

    inputGainLinear = gainToLinear (parameters[kInputGain]->getRealValue());
    outputGainLinear = gainToLinear (parameters[kOutputGain]->getRealValue());
    mixSmoother.setTarget (normalised (*parameters[kMix]));
    powerSmoother.setTarget (parameters[kPower]->getValue() >= 0.5f ? 1.0f : 0.0f);
}

void VessmorAudioProcessor::processEngine (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const juce::ScopedNoDenormals noDenormals;

    const bool hq = hqActive;
    const auto latency = hq ? juce::roundToInt (oversampler->getLatencyInSamples()) : 0;
    if (latency != getLatencySamples())
        setLatencySamples (latency);

    auto& hostBlock = context.getOutputBlock();
    auto block = hq ? oversampler->processSamplesUp (context.getInputBlock()) : hostBlock;

    // The oversampler hands back all the channels it was built for; a mono block must only
    // ever run the left engine channel.
    block = block.getSubsetChannelBlock (0, juce::jmin (block.getNumChannels(), hostBlock.getNumChannels()));

    const auto numSamples = (int) block.getNumSamples();
    if (numSamples > 0)
    {
        if (block.getNumChannels() >= 2)
            BV_BBDChannel::processStereo (channels[0], channels[1], block.getChannelPointer (0), block.getChannelPointer (1),
                                          numSamples, inputGainLinear, outputGainLinear);
        else if (block.getNumChannels() == 1)
            channels[0].processBlock (block.getChannelPointer (0), numSamples, inputGainLinear, outputGainLinear);
    }

    if (hq)
        oversampler->processSamplesDown (hostBlock);
}
