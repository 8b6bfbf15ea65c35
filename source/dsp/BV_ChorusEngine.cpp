#include "BV_ChorusEngine.h"

#include "BV_BlockOps.h"
#include "BV_ControlMapping.h"

#include <algorithm>
#include <cmath>

namespace brevane
{

namespace
{
    // Controls are stored as read from documents and hosts; the engine only ever sees them
    // within 0..1, so no stored value can drive it outside its design.
    float unit (float v) noexcept { return std::clamp (v, 0.0f, 1.0f); }
}

BV_ChorusEngine::BV_ChorusEngine() = default;

int BV_ChorusEngine::highQualityLatency() noexcept
{
    return (int) std::lround (BV_Oversampler4x::design().latencyInSamples);
}

void BV_ChorusEngine::prepare (double newHostRate, int maxBlockSize)
{
    const bool rebuild = maxBlock == 0 || newHostRate != hostRate || controls.highQuality != highQuality;

    maxBlock = std::max (1, maxBlockSize);
    for (auto* buffers : { &dry, &oversampledDry })
        for (auto& buffer : *buffers)
            buffer.assign ((size_t) (BV_Oversampler4x::factor * maxBlock), 0.0f);
    for (auto* buffer : { &mixValues, &powerValues })
        buffer->assign ((size_t) (BV_Oversampler4x::factor * maxBlock), 0.0f);
    delayed.assign ((size_t) maxBlock, 0.0f);
    oversampler.prepare (maxBlock);

    for (auto& line : dryLines)
        if (line.capacity() <= highQualityLatency() + primeLength)
            line.allocate (highQualityLatency() + primeLength + 1);

    if (! rebuild)
        return;

    // An HQ switch re-prepares the channels on the audio thread; preparing once at the larger
    // rate leaves the delay lines with enough capacity that the switch never allocates.
    if (newHostRate != hostRate || ! channels[0].getBufferSize())
        for (auto& channel : channels)
            channel.prepare (newHostRate * BV_Oversampler4x::factor, BV_Oversampler4x::factor);

    hostRate = newHostRate;
    highQuality = controls.highQuality;
    prepareChannels();
    latency = highQuality ? highQualityLatency() : 0;
    deriveFromControls();
    snapToTargets();
}

void BV_ChorusEngine::prepareChannels() noexcept
{
    // In HQ the modulation steps at the host rate and the audio path four times as often.
    const int factor = highQuality ? BV_Oversampler4x::factor : 1;
    for (auto& channel : channels)
        channel.prepare (hostRate * factor, factor);

    // POWER switches at the host rate; MIX runs where dry and wet meet, the engine's rate.
    powerSmoother.setTimeConstant (0.01f, (float) hostRate);
    mixSmoother.setTimeConstant (0.01f, (float) (hostRate * factor));
}

void BV_ChorusEngine::setControls (const BV_EngineControls& newControls, bool spreadMoved) noexcept
{
    controls = newControls;

    // A switch prepares the channels afresh (their sweeps back at 1 Hz): everything below is
    // derived again after it, whatever else changed.
    const bool switched = isPrepared() && controls.highQuality != highQuality;
    if (switched)
        switchOversampling (controls.highQuality);

    if (spreadMoved)
    {
        channels[0].oscillator.phase = 0.0;
        channels[1].oscillator.phase = spreadPhase (unit (controls.spread));
    }

    deriveFromControls();

    if (switched)
        snapToTargets();
}

void BV_ChorusEngine::deriveFromControls() noexcept
{
    const auto rate = unit (controls.rate);
    syncDivision = syncIndexFor (rate);
    const auto swing = depthSwingKHz (unit (controls.depth));
    const auto wetShare = blendWetShare (unit (controls.blend));

    for (auto& channel : channels)
    {
        channel.rateScale = controls.rateScale;
        channel.depthScaleSmoother.setTarget (controls.depthScale);
        channel.oscillator.setRate (controls.sync ? syncedRateHz (controls.tempoBpm, syncBeats[(size_t) syncDivision])
                                                  : (double) freeRunningRateHz (rate, channel.rateScale));
        channel.depthSmoother.setTarget (swing);
        channel.blendSmoother.setTarget (wetShare);
    }

    inputGain = gainToLinear (controls.inputGainDb);
    outputGain = gainToLinear (controls.outputGainDb);
    mixSmoother.setTarget (unit (controls.mix));
    powerSmoother.setTarget (controls.power ? 1.0f : 0.0f);
}

void BV_ChorusEngine::switchOversampling (bool on) noexcept
{
    highQuality = on;
    oversampler.reset();
    prepareChannels();

    if (on)
        primeOversampler (maxChannels);

    latency = on ? highQualityLatency() : 0;
}

void BV_ChorusEngine::primeOversampler (int numChannels) noexcept
{
    // Replays the recent input through the filters, so the dry share of the mix carries on
    // where it was instead of fading in from silence.
    float* replay[maxChannels] = { dry[0].data(), dry[1].data() };
    for (int start = 0; start < primeLength; start += maxBlock)
    {
        const auto n = std::min (maxBlock, primeLength - start);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < n; ++i)
                replay[c][i] = dryLines[(size_t) c].delayed (primeLength - 1 - (start + i));

        oversampler.processSamplesUp (replay, numChannels, n);
        oversampler.processSamplesDown (replay, numChannels, n);
    }
}

void BV_ChorusEngine::snapToTargets() noexcept
{
    for (auto& channel : channels)
        channel.snapSmoothersToTargets();
    mixSmoother.state = mixSmoother.target;
    powerSmoother.state = powerSmoother.target;
}

void BV_ChorusEngine::lockToSongPosition (double quarterNotes) noexcept
{
    if (! controls.sync)
        return;

    // Each cycle of the division starts on the beat grid, so a passage sounds the same on
    // every playback.
    constexpr auto tableSize = (double) BV_QuadratureOsc::tableSize;
    const auto cycles = quarterNotes / syncBeats[(size_t) syncDivision];
    const auto left = (cycles - std::floor (cycles)) * tableSize;
    const auto right = left + (double) spreadPhase (unit (controls.spread));

    channels[0].oscillator.phase = left < tableSize ? left : 0.0;
    channels[1].oscillator.phase = right < tableSize ? right : right - tableSize;
}

void BV_ChorusEngine::setDitherSeed (std::int64_t base) noexcept
{
    for (size_t c = 0; c < channels.size(); ++c)
        channels[c].setDitherSeed (base + (std::int64_t) c);
}

const float* BV_ChorusEngine::glide (BV_Smoother& smoother, float* values, int numSamples) noexcept
{
    // A settled glide gives its state at every step, so it fills the block without the
    // one-sample recursion.
    if (smoother.isSettled())
        std::fill (values, values + numSamples, smoother.state);
    else
        for (int i = 0; i < numSamples; ++i)
            values[i] = smoother.step();
    return values;
}

const float* BV_ChorusEngine::delayedDry (int channel, const float* input, int numSamples) noexcept
{
    // The samples before the block, then the block's own.
    const auto& line = dryLines[(size_t) channel];
    const auto lag = getLatencySamples();
    const auto fromLine = std::min (lag, numSamples);
    for (int i = 0; i < fromLine; ++i)
        delayed[(size_t) i] = line.delayed (lag - 1 - i);
    std::copy (input, input + (numSamples - fromLine), delayed.begin() + fromLine);
    return delayed.data();
}

void BV_ChorusEngine::process (float* const* io, int numChannels, int numSamples, bool inputIsSilent) noexcept
{
    numChannels = std::clamp (numChannels, 1, maxChannels);
    if (numSamples <= 0 || numSamples > maxBlock)
        return;

    for (int c = 0; c < numChannels; ++c)
    {
        auto& d = dry[(size_t) c];
        if (inputIsSilent)
            std::fill (d.begin(), d.begin() + numSamples, 0.0f);
        else
            std::copy (io[c], io[c] + numSamples, d.begin());
    }

    const auto runChannels = [this, numChannels] (float* const* data, int n) {
        if (numChannels == 2)
            BV_BBDChannel::processStereo (channels[0], channels[1], data[0], data[1], n, inputGain, outputGain);
        else
            channels[0].processBlock (data[0], n, inputGain, outputGain);
    };

    // A glide settled at 1 leaves the wet signal as it is (but for the sign of a zero).
    const auto settledAtOne = [] (const BV_Smoother& smoother) { return smoother.isSettled() && smoother.state == 1.0f; };

    if (highQuality)
    {
        // Dry and wet meet before the down-sampler, so both pass the same filters and MIX
        // changes nothing but the balance.
        const auto upSamples = BV_Oversampler4x::factor * numSamples;
        float* const* up = oversampler.processSamplesUp (io, numChannels, numSamples);
        const bool allWet = settledAtOne (mixSmoother);
        if (! allWet)
            for (int c = 0; c < numChannels; ++c)
                std::copy (up[c], up[c] + upSamples, oversampledDry[(size_t) c].begin());
        runChannels (up, upSamples);
        if (! allWet)
        {
            const auto* mix = glide (mixSmoother, mixValues.data(), upSamples);
            for (int c = 0; c < numChannels; ++c)
                dsp::mixInto (oversampledDry[(size_t) c].data(), up[c], mix, upSamples);
        }
        oversampler.processSamplesDown (io, numChannels, numSamples);

        // The switched-off pedal is the input itself, delayed by exactly the latency the host
        // compensates: bit-transparent, whatever the oversampler's filters do.
        const auto* power = glide (powerSmoother, powerValues.data(), numSamples);
        for (int c = 0; c < numChannels; ++c)
        {
            dsp::switchPower (delayedDry (c, dry[(size_t) c].data(), numSamples), io[c], power, numSamples);
            dryLines[(size_t) c].push (dry[(size_t) c].data(), numSamples);
        }
    }
    else
    {
        runChannels (io, numSamples);

        // MIX, then the POWER footswitch crossfade, both along one-pole glides.
        const bool allWet = settledAtOne (mixSmoother) && settledAtOne (powerSmoother);
        const auto* mix = allWet ? nullptr : glide (mixSmoother, mixValues.data(), numSamples);
        const auto* power = allWet ? nullptr : glide (powerSmoother, powerValues.data(), numSamples);
        for (int c = 0; c < numChannels; ++c)
        {
            const auto* d = dry[(size_t) c].data();
            if (! allWet)
                dsp::mixAndSwitch (d, d, io[c], mix, power, numSamples);
            dryLines[(size_t) c].push (d, numSamples);
        }
    }

    bool finite = true;
    for (int c = 0; c < numChannels; ++c)
        finite = finite && dsp::allFinite (io[c], numSamples);
    if (! finite)
    {
        // Only an overflow inside the engine gets here: start it afresh rather than let the
        // filters hold the damage.
        for (int c = 0; c < numChannels; ++c)
            std::fill (io[c], io[c] + numSamples, 0.0f);
        restartAfterNonFiniteOutput();
    }
}

void BV_ChorusEngine::processBypassed (float* const* io, int numChannels, int numSamples) noexcept
{
    numChannels = std::clamp (numChannels, 1, maxChannels);
    if (numSamples <= 0 || numSamples > maxBlock)
        return;

    if (! highQuality)
    {
        for (int c = 0; c < numChannels; ++c)
            dryLines[(size_t) c].push (io[c], numSamples);
        return;
    }

    float* filtered[maxChannels] = { dry[0].data(), dry[1].data() };
    for (int c = 0; c < numChannels; ++c)
        std::copy (io[c], io[c] + numSamples, filtered[c]);
    oversampler.processSamplesUp (filtered, numChannels, numSamples);
    oversampler.processSamplesDown (filtered, numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* late = delayedDry (c, io[c], numSamples);
        dryLines[(size_t) c].push (io[c], numSamples);
        std::copy (late, late + numSamples, io[c]);
    }
}

void BV_ChorusEngine::restartAfterNonFiniteOutput() noexcept
{
    for (auto& channel : channels)
        channel.reset();
    oversampler.reset();
    snapToTargets();
}

} // namespace brevane
