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
    // In HQ the modulation steps at the host rate and the audio path four times as often.
    for (auto& channel : channels)
        channel.prepare (engineRate, hqActive ? BV_Oversampler4x::factor : 1);

    // POWER switches at the host rate; MIX runs where dry and wet meet, the engine's rate.
    powerSmoother.setTimeConstant (0.01f, (float) lastSampleRate);
    mixSmoother.setTimeConstant (0.01f, (float) engineRate);
    snapSmoothersPending = true;

    // A prepare puts the oscillators back to 1 Hz. The change that asked for it may already
    // have been taken by an update for the old mode, so every prepare asks for a full one.
    parametersChanged = true;
}

void VessmorAudioProcessor::reserveEngineMemory (double hostRate)
{
    // An HQ flip re-prepares the engine on the audio thread; preparing once at the larger rate
    // leaves the delay lines with enough capacity that the flip never allocates.
    for (auto& channel : channels)
        channel.prepare (hostRate * BV_Oversampler4x::factor, BV_Oversampler4x::factor);
}

void VessmorAudioProcessor::switchOversampling (bool on) noexcept
{
    hqActive = on;
    oversampler.reset();
    prepareEngine (lastSampleRate * (on ? 4.0 : 1.0));

    if (on)
        primeOversampler (engineChannelCount());

    engineLatency = on ? hqLatency : 0; // the host hears of it from the message thread
}

void VessmorAudioProcessor::primeOversampler (int numChannels) noexcept
{
    // Replays the recent input through the filters, so the dry share of the mix carries on
    // where it was instead of fading in from silence.
    for (int start = 0; start < primeLength; start += preparedBlockSize)
    {
        const auto n = juce::jmin (preparedBlockSize, primeLength - start);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < n; ++i)
                primeBuffer.setSample (c, i, dryDelay[(size_t) c].delayed (primeLength - 1 - (start + i)));

        oversampler.processSamplesUp (primeBuffer.getArrayOfReadPointers(), numChannels, n);
        oversampler.processSamplesDown (primeBuffer.getArrayOfWritePointers(), numChannels, n);
    }
}

void VessmorAudioProcessor::restartAfterNonFiniteOutput() noexcept
{
    for (auto& channel : channels)
        channel.reset();
    oversampler.reset();
    snapSmoothersPending = true;
}

void VessmorAudioProcessor::snapSmoothersToTargets() noexcept
{
    for (auto& channel : channels)
        channel.snapSmoothersToTargets();
    mixSmoother.state = mixSmoother.target;
    powerSmoother.state = powerSmoother.target;
}

void VessmorAudioProcessor::lockOscillatorsTo (double quarterNotes) noexcept
{
    // Each cycle of the division starts on the beat grid, so a passage sounds the same on
    // every playback.
    constexpr auto tableSize = (double) BV_QuadratureOsc::tableSize;
    const auto cycles = quarterNotes / syncBeats[(size_t) syncIndex.load (std::memory_order_relaxed)];
    const auto left = (cycles - std::floor (cycles)) * tableSize;
    auto right = left + (double) spreadPhase (normalised (*parameters[kSpread]));

    channels[0].oscillator.phase = left < tableSize ? left : 0.0;
    channels[1].oscillator.phase = right < tableSize ? right : right - tableSize;
}

void VessmorAudioProcessor::updateEngineParameters()
{
    if (const bool hqWanted = parameters[kHQ]->isSwitchedOn(); hqWanted != hqActive)
        switchOversampling (hqWanted);

    // Exchange first: a change arriving while we read the values re-raises the flag and is
    // picked up at the next block instead of being lost.
    if (parametersChanged.exchange (false, std::memory_order_acq_rel))
    {
        const auto rate = normalised (*parameters[kRate]);
        syncOn = parameters[kSync]->isSwitchedOn();
        syncIndex = syncIndexFor (rate);

        const auto rateScale = parameters[kMaxRate]->getRealValue() * 0.01f;
        const auto depthScale = parameters[kMaxDepth]->getRealValue() * 0.01f;

        if (spreadChanged.exchange (false, std::memory_order_acq_rel))
        {
            channels[0].oscillator.phase = 0.0;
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
            channel.oscillator.setRate (synced ? syncedRateHz (syncTempoBpm, syncBeats[(size_t) division])
                                               : (double) freeRunningRateHz (rate, channel.rateScale));
            channel.depthSmoother.setTarget (swing);
            channel.blendSmoother.setTarget (wetShare);
        }

        inputGainLinear = gainToLinear (parameters[kInputGain]->getRealValue());
        outputGainLinear = gainToLinear (parameters[kOutputGain]->getRealValue());
        mixSmoother.setTarget (normalised (*parameters[kMix]));
        powerSmoother.setTarget (parameters[kPower]->isSwitchedOn() ? 1.0f : 0.0f);
    }

    if (snapSmoothersPending.exchange (false, std::memory_order_acq_rel))
        snapSmoothersToTargets();
}

void VessmorAudioProcessor::runEngine (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    if (numSamples == 0)
        return;

    if (block.getNumChannels() >= 2)
        BV_BBDChannel::processStereo (channels[0], channels[1], block.getChannelPointer (0), block.getChannelPointer (1),
                                      numSamples, inputGainLinear, outputGainLinear);
    else if (block.getNumChannels() == 1)
        channels[0].processBlock (block.getChannelPointer (0), numSamples, inputGainLinear, outputGainLinear);
}
