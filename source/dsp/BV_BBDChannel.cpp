/*
 * A model of one bucket-brigade chorus channel: prepare sizes the delay line and sets the filters
 * from a chip model, and each engine sample runs audioStep. The path is input high-pass,
 * pre-emphasis, pre-filters, four anti-alias sections whose corner follows the clock, a read from
 * the delay line, a dithered quantiser, a write, a polynomial saturation, post-filters, a wet/dry
 * blend and de-emphasis. processSample steps the oscillator and smoothers every sample.
 * processOversampledFrame steps them once per host frame and interpolates the tangent, delay and
 * wet share across its engine samples from previousStep.
 */
#include "BV_BBDChannel.h"

#include "BV_DspHelpers.h"

#include <algorithm>

namespace brevane
{

BV_BBDChannel::BV_BBDChannel() = default;

float BV_BBDChannel::getStartDelayMs() const noexcept
{
    // Equals delayMsFor(100), the delay at the sweep's centre. For example, 1024 stages on a chip
    // with clock factor 2 give 1024 / 200 = 5.12 ms.
    return isRD5106A ? (float) stages / 50.0f : (float) stages / 200.0f;
}

void BV_BBDChannel::prepare (double rate, int newOversampling, const BV_ChipModel& chip)
{
    sampleRate = rate;
    // Only maxOversampling is kept; any other value falls back to 1.
    oversampling = newOversampling == maxOversampling ? maxOversampling : 1;
    frequencyLimit = dsp::frequencyLimitFor (rate);

    for (auto* section : { &inputHighPass, &preHighPass, &postHighPass, &preLowPassA, &preLowPassB,
                           &postLowPassA, &postLowPassB, &writeHighPass })
        section->setSampleRate (rate);

    for (auto* section : { &preEmphasis, &deEmphasis, &antiAlias[0], &antiAlias[1], &antiAlias[2], &antiAlias[3] })
        section->setSampleRate (rate);

    // Turns dynamic range into a power-of-two step count at 6.02 dB per bit. For example, 60 dB
    // rounds 9.97 to 10, giving 1024 levels.
    levels = 1 << (int) std::lround (chip.dynamicRangeDb / 6.02f);
    cutoffHz = chip.cutoffHz;
    stages = chip.stages;
    distortion = chip.thdPercent * 0.01f;
    isRD5106A = chip.name == "RD5106A";
    isRD5108A = chip.name == "RD5108A";

    // The one-pole states survive a prepare on purpose (only the corners follow the rate).
    inputHighPass.setCutoff (15.9f);
    preHighPass.setCutoff (48.2f);
    postHighPass.setCutoff (14.6f);
    preLowPassA.setCutoff (6600.0f);
    preLowPassB.setCutoff (6900.0f);
    postLowPassA.setCutoff (6600.0f);
    postLowPassB.setCutoff (6900.0f);
    writeHighPass.setCutoff (10.0f);

    preEmphasis.reset();
    preEmphasis.design (BV_SVFilter::highShelf, 980.0, 0.3, 15.0);
    deEmphasis.reset();
    deEmphasis.design (BV_SVFilter::highShelf, 980.0, 0.3, -15.0);

    // These designs use the chip cutoff; setDelay below redesigns them at the corner for the start
    // delay.
    for (size_t i = 0; i < antiAlias.size(); ++i)
    {
        antiAlias[i].reset();
        antiAlias[i].design (BV_SVFilter::lowPass, std::max (1.0, std::min (frequencyLimit, (double) cutoffHz)),
                             antiAliasQ[i], 0.0);
    }

    if (blockScratch.empty())
        blockScratch.assign (blockScratchBytes(), 0);

    // The buffer holds twice the chip's maximum delay in engine samples. For example, 20 ms at 48
    // kHz gives 1920 samples. The vector only reallocates when it grows.
    bufferSize = (std::uint32_t) ((double) (2.0f * chip.maxDelayMs) * rate * 0.001);
    if (line.capacity() < bufferSize)
        line.reserve (bufferSize);
    line.assign (bufferSize, 0.0f);
    writeIndex = 0;

    // Every smoother steps with the modulation (the delay's glide too, in engine samples).
    const auto modulationRate = rate / oversampling;
    delaySmoother.setTimeConstant (0.01f, (float) modulationRate);
    delaySmoother.reset();

    // setDelay needs stages, the chip flags, sampleRate and frequencyLimit, so it must come after
    // they are set above.
    setDelay (getStartDelayMs());

    oscillator.prepare (modulationRate);

    for (auto* smoother : { &depthSmoother, &blendSmoother, &depthScaleSmoother })
    {
        // These smoothers share the delay smoother's coefficients, so all glide with the same time
        // constant at the modulation rate.
        smoother->a = delaySmoother.a;
        smoother->b = delaySmoother.b;
        smoother->reset();
    }

    hasPreviousStep = false;
}

void BV_BBDChannel::reset() noexcept
{
    for (auto* section : { &inputHighPass, &preHighPass, &postHighPass, &preLowPassA, &preLowPassB,
                           &postLowPassA, &postLowPassB, &writeHighPass })
        section->reset();

    for (auto* section : { &preEmphasis, &deEmphasis, &antiAlias[0], &antiAlias[1], &antiAlias[2], &antiAlias[3] })
        section->reset();

    std::fill (line.begin(), line.end(), 0.0f);
    snapSmoothersToTargets();
    // Makes the next oversampled frame re-seed previousStep instead of interpolating from state
    // before the reset.
    hasPreviousStep = false;
}

void BV_BBDChannel::snapSmoothersToTargets() noexcept
{
    for (auto* smoother : { &depthSmoother, &blendSmoother, &depthScaleSmoother, &delaySmoother })
        smoother->state = smoother->target;
}

double BV_BBDChannel::setClockAndCorner (float ms) noexcept
{
    const float d = std::max (0.1f, ms);
    // clock = stages / (factor × ms) × 1000. For example, 1024 stages, factor 2 and 5.12 ms give
    // 100 kHz.
    const float clock = (float) stages / (clockFactor() * d) * 1000.0f;
    clockHz = clock;

    const float corner = cornerFor (cornerRule(), clock, cutoffHz);
    antiAliasCornerHz = corner;

    // The returned design frequency is clamped to the range from 1 Hz to frequencyLimit;
    // antiAliasCornerHz keeps the unclamped value.
    return corner < 1.0f ? 1.0 : std::min (frequencyLimit, (double) corner);
}

void BV_BBDChannel::setDelay (float ms) noexcept
{
    const double fc = setClockAndCorner (ms);
    delaySmoother.target = (float) ((double) std::max (0.1f, ms) * sampleRate * 0.001);

    for (size_t i = 0; i < antiAlias.size(); ++i)
        antiAlias[i].design (BV_SVFilter::lowPass, fc, antiAliasQ[i], 0.0);
}

void BV_BBDChannel::setAntiAliasTangent (double g) noexcept
{
    for (auto& section : antiAlias)
    {
        section.warp = g;
        section.a1 = 1.0 / (1.0 + g * (g + section.damping));
        section.a2 = g * section.a1;
        section.a3 = g * section.a2;
    }
}

float BV_BBDChannel::processSample (float input, float inputGain, float outputGain) noexcept
{
    if (bufferSize == 0)
        return input; // never prepared

    // Modulation: the oscillator always runs its triangle here.
    const float lfo = oscillator.advanceTriangle();
    const float swing = depthSmoother.step();
    const float swingScale = depthScaleSmoother.step();
    // Redesigns all four anti-alias sections every engine sample.
    setDelay ((float) stages / (sweep (lfo, swing, swingScale) * clockFactor()));

    return audioStep (input, delaySmoother.step(), blendSmoother.step(), inputGain, outputGain);
}

void BV_BBDChannel::processOversampledFrame (float* samples, float inputGain, float outputGain) noexcept
{
    if (bufferSize == 0)
        return;

    // The host frame's modulation, taken where its last engine sample lies.
    const double lookAhead = oscillator.phaseIncrement * (double) (oversampling - 1) / (double) oversampling;
    const float lfo = oscillator.advanceTriangle (lookAhead);
    const float swing = depthSmoother.step();
    const float swingScale = depthScaleSmoother.step();

    HostStep step;
    step.sweep = sweep (lfo, swing, swingScale);
    step.wetShare = blendSmoother.step();

    const double fc = setClockAndCorner (delayMsFor (step.sweep));
    const double limit = antiAlias[0].sampleRate < 44100.0 ? antiAlias[0].frequencyLimit : 19000.0;
    // The float round-trip keeps the designed frequency at float precision; tan(π·f/fs) is the
    // prewarped tangent the sections use.
    const double designed = (double) (float) (fc < 1.0 ? 1.0 : std::min (limit, fc));
    step.tangent = std::tan (dsp::pi * designed / sampleRate);
    for (auto& section : antiAlias)
        section.frequency = designed;

    if (! hasPreviousStep)
    {
        previousStep = step;
        previousStep.delay = delaySmoother.state;
        hasPreviousStep = true;
    }

    // The delay glides once a frame, aimed where it stands for the frame's last engine sample.
    const float glideAim = delayGlideAim (oversampling);
    const float aimedSweep = (1.0f - glideAim) * previousStep.sweep + glideAim * step.sweep;
    delaySmoother.target = (float) ((double) delayMsFor (aimedSweep) * sampleRate * 0.001);
    step.delay = delaySmoother.step();

    // Between host frames the modulation moves in a straight line.
    for (int j = 0; j < oversampling; ++j)
    {
        // Weights run 0.25, 0.5, 0.75 and 1 for 4×, so the last engine sample lands exactly on
        // this frame's values.
        const float w = (float) (j + 1) / (float) oversampling;
        const double wd = w;
        setAntiAliasTangent ((1.0 - wd) * previousStep.tangent + wd * step.tangent);
        const float delay = (1.0f - w) * previousStep.delay + w * step.delay;
        const float wetShare = (1.0f - w) * previousStep.wetShare + w * step.wetShare;
        samples[j] = audioStep (samples[j], delay, wetShare, inputGain, outputGain);
    }

    previousStep = step;
}

float BV_BBDChannel::audioStep (float input, float delay, float wetShare, float inputGain, float outputGain) noexcept
{
    // Input conditioning; g is the engine's dry signal.
    const float x = input * inputGain;
    float g = inputHighPass.processHighPass (x);
    g = preEmphasis.processSample (g);

    float u = preHighPass.processHighPass (g);
    u = preLowPassA.processLowPass (u);
    u = preLowPassB.processLowPass (u);

    for (auto& section : antiAlias)
        u = section.processSample (u);

    const float w = writeHighPass.processHighPass (u);

    // Read before write: with no delay the read returns the previous sample.
    float p = (float) writeIndex - delay;
    if (p < 0.0f)
        p += (float) bufferSize;

    // Interpolates between line[i-1] and line[i] with weight f; the while loops wrap both indices
    // into the buffer.
    const int i = (int) p;
    const float f = p - (float) i;
    int j0 = i - 1;
    int j1 = i;
    while (j0 >= (int) bufferSize) j0 -= (int) bufferSize;
    while (j0 < 0) j0 += (int) bufferSize;
    while (j1 >= (int) bufferSize) j1 -= (int) bufferSize;
    while (j1 < 0) j1 += (int) bufferSize;
    const float r = (1.0f - f) * line[(size_t) j0] + f * line[(size_t) j1];

    // The chip's limited dynamic range: a dithered coarse copy mixed with the clean one.
    const float ditherA = ditherRandom.nextFloat();
    const float ditherB = ditherRandom.nextFloat();
    // The quantiser step is about 2 / levels, so e is (ditherA + ditherB) steps.
    const float e = 2.0f * (ditherA + ditherB) / (float) levels;
    const float v = quantise (r, e, levels, quantiserMix);

    line[writeIndex] = w;
    if (++writeIndex >= bufferSize)
        writeIndex = 0;

    const float k = distortion;
    // A polynomial saturation scaled by THD. For example, 1% (k = 0.01) turns v = 0.5 into about
    // 0.4996.
    const float y = v - (k / 8.0f) * (v * v) - (k / 16.0f) * (v * v * v);

    float wet = postHighPass.processHighPass (y);
    wet = postLowPassA.processLowPass (wet);
    wet = postLowPassB.processLowPass (wet);

    const float W = wetShare;
    float z = wet * W + g * (1.0f - W);
    z = deEmphasis.processSample (z);

    // The final × 2 applies before the caller's output gain.
    return z * 2.0f * outputGain;
}

} // namespace brevane
