/*
 * Tests VessmorAudioProcessor as a host drives it: its fixed answers, the bus layouts it accepts,
 * how prepareToPlay treats parameter values, state restored before or after the first prepare, and
 * the latency it reports. The output-stage tests run noise, impulses or sines through processors
 * built by makePreparedProcessor. They feed them in fixed blocks through processSignal or direct
 * processBlock calls, then compare the result with the input or with a second, reference instance.
 * Most of these comparisons are exact, sample by sample. Many checks look only at the second half
 * of a run, so smoothers that start at construction have settled first.
 */
#include "MessageLoop.h"
#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

using namespace brevane;
using namespace vessmor_test;

// A fresh processor reports zero latency, 13 programs with program 0 "00 - INIT" selected, and two
// input channels.
TEST (ProcessorHost, AnswersTheHostsQuestions)
{
    VessmorAudioProcessor p;
    EXPECT_EQ (p.getName(), juce::String ("Vessmor"));
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 13);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String ("00 - INIT"));
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (p.getBus (true, 0)->getName(), juce::String ("Input"));
    EXPECT_EQ (p.getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
}

// Mono to mono, stereo to stereo and mono to stereo are accepted. Stereo to mono, 5.1 and a
// disabled input are refused.
TEST (ProcessorHost, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
    };
    VessmorAudioProcessor p;
    for (const auto& c : cases)
    {
        // Each layout has exactly one input bus and one output bus, as the processor's own buses
        // do.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.supported) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorPrepare, NeverChangesNorAnnouncesParameterValues)
{
    // A VST3 host replays announcements later with the values of that moment, overwriting
    // what it set since: a prepare must leave the host's values alone and silent.
    struct Recorder : juce::AudioProcessorListener
    {
        // Counts parameter announcements only; audioProcessorChanged is ignored here.
        int changes = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } recorder;

    VessmorAudioProcessor p;
    p.parameters[kDepth]->setValueNotifyingHost (0.9f);
    // The listener is added after Depth is set, so that set is not counted; any count left is an
    // announcement made by a prepare.
    p.addListener (&recorder);
    // Three prepares with changing rate and block size. None of them may move Depth or announce
    // anything.
    for (const auto& [rate, block] : { std::pair { 44100.0, 256 }, { 44100.0, 512 }, { 96000.0, 64 } })
    {
        p.prepareToPlay (rate, block);
        EXPECT_FLOAT_EQ (p.parameters[kDepth]->getValue(), 0.9f) << rate;
    }
    p.removeListener (&recorder);
    EXPECT_EQ (recorder.changes, 0);
    // The first prepare clears notYetPrepared.
    EXPECT_FALSE (p.notYetPrepared);
}

// The saved state has Depth 0.9 and HQ on. Each pass restores it either before or after the first
// prepare, and both orders must end in the same engine setup.
TEST (ProcessorPrepare, StateRestoredBeforeOrAfterTheFirstPrepareIsKept)
{
    VessmorAudioProcessor source;
    source.parameters[kDepth]->setValueNotifyingHost (0.9f);
    source.parameters[kHQ]->setValueNotifyingHost (1.0f);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    for (const bool restoreFirst : { true, false })
    {
        SCOPED_TRACE (restoreFirst ? "restore, then prepare" : "prepare, then restore");
        VessmorAudioProcessor p;
        if (restoreFirst)
            p.setStateInformation (block.getData(), (int) block.getSize());
        p.prepareToPlay (48000.0, 256);
        if (! restoreFirst)
            p.setStateInformation (block.getData(), (int) block.getSize());

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // One block runs before the engine is checked, and HQ must be in effect by then in both
        // orders.
        p.processBlock (buffer, midi);
        EXPECT_FLOAT_EQ (p.parameters[kDepth]->getValue(), 0.9f);
        EXPECT_TRUE (p.engine.isHighQuality()) << "a project saved with HQ runs the engine at four times the rate";
        // 48000 Hz times the fourfold HQ rate gives the 192000 Hz the engine channel must run at.
        EXPECT_EQ (p.engine.getChannel (0).getSampleRate(), 192000.0);
    }
}

// HQ is set before each prepare, and the reported latency follows it at once: highQualityLatency
// with HQ on, zero with it off.
TEST (ProcessorPrepare, LatencyIsKnownAtPrepare)
{
    VessmorAudioProcessor p;
    p.parameters[kHQ]->setValueNotifyingHost (1.0f);
    p.prepareToPlay (48000.0, 256);
    EXPECT_GT (p.getLatencySamples(), 0);
    EXPECT_EQ (p.getLatencySamples(), BV_ChorusEngine::highQualityLatency());

    p.parameters[kHQ]->setValueNotifyingHost (0.0f);
    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (p.getLatencySamples(), 0);
}

// HQ flips on during processBlock on a separate thread. The latency change must not be announced
// from that thread; one announcement must come later, from the message thread.
TEST (ProcessorPrepare, AnHQFlipWhilePlayingReachesTheHostFromTheMessageThread)
{
    struct Recorder : juce::AudioProcessorListener
    {
        std::vector<bool> onMessageThread;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
        }
    } recorder;

    auto p = makePreparedProcessor (48000.0, 256);
    p->addListener (&recorder);
    std::thread audio ([&p]
    {
        setParameter (*p, kHQ, 1.0f);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
    });
    // Joins first, so the block has fully run before checking that nothing was announced yet.
    audio.join();
    EXPECT_TRUE (recorder.onMessageThread.empty()) << "the audio thread announces nothing";

    // Runs the message loop so the change queued by the audio thread can be delivered. After that,
    // exactly one latency announcement must have arrived.
    vessmor::test::runMessageLoop (200);
    p->removeListener (&recorder);
    EXPECT_EQ (p->getLatencySamples(), BV_ChorusEngine::highQualityLatency());
    ASSERT_EQ (recorder.onMessageThread.size(), 1u);
    EXPECT_TRUE (recorder.onMessageThread[0]);
}

TEST (ProcessorPrepare, ARestoredProjectStartsAtItsValuesWithoutAGlide)
{
    // Saved dry (Mix 0): from its very first sample the restored instance plays the input.
    VessmorAudioProcessor source;
    source.parameters[kMix]->setValueNotifyingHost (0.0f);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    // 4096 samples of noise at level 0.5, played once wet at the defaults and then again after the
    // restore.
    const auto input = makeNoise (2, 4096, 0.5f);

    for (const bool restoreFirst : { true, false })
    {
        SCOPED_TRACE (restoreFirst ? "restore, then prepare" : "playing, then restore");
        VessmorAudioProcessor p;
        if (restoreFirst)
            p.setStateInformation (state.getData(), (int) state.getSize());
        p.prepareToPlay (48000.0, 256);
        if (! restoreFirst)
        {
            processSignal (p, input, 256); // wet, at the defaults
            p.setStateInformation (state.getData(), (int) state.getSize());
        }

        // Compared exactly: a glide from the default Mix toward 0 would leave some effect in the
        // first samples and fail here.
        const auto out = processSignal (p, input, 256);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (c, i), input.getSample (c, i)) << c << ":" << i;
    }
}

// Sets every parameter to a random value, then prepares at a new rate and block size. Each value
// must come back bit for bit, since EXPECT_EQ is used rather than a float tolerance.
TEST (ProcessorPrepare, SampleRateChangeKeepsEveryValue)
{
    auto p = makePreparedProcessor (44100.0, 256);
    juce::Random random (5);
    for (auto* param : p->parameters)
        param->setValueNotifyingHost (random.nextFloat());
    std::vector<float> before;
    for (auto* param : p->parameters)
        before.push_back (param->getValue());

    p->prepareToPlay (96000.0, 1024);
    EXPECT_EQ (p->getLastSampleRate(), 96000.0);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (p->parameters[i]->getValue(), before[i]) << i;
}

//==============================================================================
class OutputStage : public ::testing::Test
{
protected:
    static constexpr int blockSize = 256;
    static constexpr int length = 24000;

    juce::AudioBuffer<float> input = makeNoise (2, length, 0.5f);
};

// With POWER off and input gain at 1.0, the settled second half must equal the input exactly.
TEST_F (OutputStage, PowerOffAndSettledPassesTheInputExactly)
{
    auto p = makePreparedProcessor (48000.0, blockSize);
    setParameter (*p, kPower, 0.0f);
    setParameter (*p, kInputGain, 1.0f);
    const auto out = processSignal (*p, input, blockSize);

    for (int c = 0; c < 2; ++c)
        for (int i = length / 2; i < length; ++i)
            ASSERT_EQ (out.getSample (c, i), input.getSample (c, i)) << c << ":" << i;
}

// Mix 0 only has to match the dry signal within 1e-6, not bit for bit.
TEST_F (OutputStage, MixAtZeroIsTheDryPath)
{
    auto p = makePreparedProcessor (48000.0, blockSize);
    setParameter (*p, kMix, 0.0f);
    const auto out = processSignal (*p, input, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = length / 2; i < length; ++i)
            ASSERT_NEAR (out.getSample (c, i), input.getSample (c, i), 1.0e-6f);
}

TEST_F (OutputStage, SwitchingPowerGlidesAlongTheSmoother)
{
    // Two identical instances; one switches POWER off at a block boundary. Where the effect
    // differs from the dry signal, the share of effect left is the smoother's decay.
    auto on = makePreparedProcessor (48000.0, blockSize);
    auto switched = makePreparedProcessor (48000.0, blockSize);
    // Switches at block 40, which is sample 10240.
    const int switchAt = 40 * blockSize;

    juce::AudioBuffer<float> a (input), b (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += blockSize)
    {
        if (start == switchAt)
            setParameter (*switched, kPower, 0.0f);
        const auto n = juce::jmin (blockSize, length - start);
        juce::AudioBuffer<float> ba (a.getArrayOfWritePointers(), 2, start, n);
        juce::AudioBuffer<float> bb (b.getArrayOfWritePointers(), 2, start, n);
        on->processBlock (ba, midi);
        switched->processBlock (bb, midi);
    }

    // Until the switch both instances are identical, sample for sample.
    for (int i = 0; i < switchAt; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i));

    // A one-pole decay per sample of exp(-2π / 480) ≈ 0.98700. The first sample after the switch
    // already takes one step, so k = 0 expects about 0.987 and k = 69 about 0.987^70 ≈ 0.40.
    const auto coefficient = std::exp (-2.0 * juce::MathConstants<double>::pi / (48000.0 * 0.01));
    for (int k = 0; k < 600; k += 7)
    {
        const auto i = switchAt + k;
        const auto dry = (double) input.getSample (0, i);
        const auto effect = (double) a.getSample (0, i) - dry;
        // Skips samples where the effect is small, since dividing by a tiny difference would blow
        // up the share's error.
        if (std::abs (effect) < 0.05)
            continue;
        const auto share = ((double) b.getSample (0, i) - dry) / effect;
        EXPECT_NEAR (share, std::pow (coefficient, k + 1), 2.0e-3) << k;
    }
}

// The host's bypass, POWER off and the running pedal are heard with one delay, the latency the
// host compensates, in both modes: bypassing never shifts the track.
TEST_F (OutputStage, BypassPowerOffAndThePedalShareTheReportedLatency)
{
    // Three routes: host bypass with everything on, POWER off, and MIX 0.
    struct Route { const char* name; float power, mix; bool bypassed; };
    const Route routes[] = { { "host bypass", 1.0f, 1.0f, true }, { "POWER off", 0.0f, 1.0f, false },
                             { "MIX 0", 1.0f, 0.0f, false } };

    // Plays the signal through the route, as a host that prepared with the settings of the
    // project; returns the output and the latency the host was told.
    const auto play = [] (const Route& route, bool hq, juce::AudioBuffer<float> signal)
    {
        VessmorAudioProcessor p;
        setParameter (p, kHQ, hq ? 1.0f : 0.0f);
        setParameter (p, kPower, route.power);
        setParameter (p, kMix, route.mix);
        // The parameters are set before prepareToPlay, as when a host opens a saved project, so
        // the reported latency already reflects HQ.
        p.prepareToPlay (48000.0, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            // 48 blocks of 256 samples make exactly 12288, so each block view is full length. The
            // signal is taken by value, processed in place and returned.
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, blockSize);
            if (route.bypassed)
                p.processBlockBypassed (block, midi);
            else
                p.processBlock (block, midi);
        }
        EXPECT_EQ (p.getLatencySamples(), hq ? BV_ChorusEngine::highQualityLatency() : 0);
        return std::pair { signal, p.getLatencySamples() };
    };

    // An impulse at sample 10000, plus two low sines whose right channel is offset in phase by 1
    // radian.
    constexpr int impulseAt = 10000, samples = 48 * blockSize;
    juce::AudioBuffer<float> impulse (2, samples), lowTones (2, samples);
    impulse.clear();
    for (int c = 0; c < 2; ++c)
    {
        impulse.setSample (c, impulseAt, 1.0f);
        for (int i = 0; i < samples; ++i)
            lowTones.setSample (c, i, 0.3f * std::sin (0.04f * (float) i) + 0.2f * std::sin (0.15f * (float) i + (float) c));
    }

    for (const auto hq : { false, true })
        for (const auto& route : routes)
        {
            SCOPED_TRACE (juce::String (route.name) + (hq ? ", HQ" : ""));

            // The switched-off paths are the input, delayed by exactly the latency.
            const auto [out, latency] = play (route, hq, impulse);
            // Only the POWER off and bypass routes are checked sample-exactly on the impulse. MIX
            // 0 is checked only by the tone alignment below.
            if (route.mix > 0.0f)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < samples; ++i)
                        ASSERT_EQ (out.getSample (c, i), i == impulseAt + latency ? 1.0f : 0.0f) << c << ":" << i;
            }

            // The oversampler's delay is a fraction longer; the whole samples that fit it best
            // are the latency.
            const auto [tones, alsoLatency] = play (route, hq, lowTones);
            // Tries lags 0 to 7 on the second half and takes the one with the least squared error,
            // which must equal the reported latency. The test can therefore only pass while that
            // latency is below 8.
            std::vector<double> errors;
            for (int lag = 0; lag < 8; ++lag)
            {
                double error = 0.0;
                for (int i = samples / 2; i < samples; ++i)
                    error += juce::square ((double) tones.getSample (0, i) - lowTones.getSample (0, i - lag));
                errors.push_back (error);
            }
            EXPECT_EQ (std::min_element (errors.begin(), errors.end()) - errors.begin(), alsoLatency);
        }
}

// While bypassed the dry line and the oversampler keep taking the input, so lifting the bypass
// (and switching HQ on with it) sounds as if the pedal had been playing all along.
TEST_F (OutputStage, LiftingTheBypassIsSeamless)
{
    struct Case { const char* name; bool hqWhileBypassed; float power, mix; bool exact; };
    const Case cases[] = {
        { "HQ, MIX 0", true, 1.0f, 0.0f, false },
        { "HQ, POWER off", true, 0.0f, 1.0f, true },
        { "HQ switched on as the bypass ends, MIX 0", false, 1.0f, 0.0f, false },
        { "normal mode, POWER off", false, 0.0f, 1.0f, true },
    };
    // The bypass runs from block 20 to block 40 (samples 5120 to 10240), followed by 8 compared
    // blocks (2048 samples).
    constexpr int bypassFrom = 20 * blockSize, bypassTo = 40 * blockSize, compared = 8 * blockSize;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // HQ is on after the bypass when it was on during it, or in the MIX 0 case where it
        // switches on as the bypass ends. The reference runs with that HQ from the start and is
        // never bypassed.
        const bool hqAfter = c.hqWhileBypassed || c.mix == 0.0f;
        auto p = makePreparedProcessor (48000.0, blockSize);
        auto reference = makePreparedProcessor (48000.0, blockSize);
        for (auto* processor : { p.get(), reference.get() })
        {
            setParameter (*processor, kPower, c.power);
            setParameter (*processor, kMix, c.mix);
        }
        setParameter (*p, kHQ, c.hqWhileBypassed ? 1.0f : 0.0f);
        setParameter (*reference, kHQ, hqAfter ? 1.0f : 0.0f);

        juce::AudioBuffer<float> out (input), expected (input);
        juce::MidiBuffer midi;
        for (int start = 0; start < bypassTo + compared; start += blockSize)
        {
            if (start == bypassTo)
                setParameter (*p, kHQ, hqAfter ? 1.0f : 0.0f);
            juce::AudioBuffer<float> a (out.getArrayOfWritePointers(), 2, start, blockSize);
            juce::AudioBuffer<float> b (expected.getArrayOfWritePointers(), 2, start, blockSize);
            if (start >= bypassFrom && start < bypassTo)
                p->processBlockBypassed (a, midi);
            else
                p->processBlock (a, midi);
            reference->processBlock (b, midi);
        }

        // While bypassed, the output is the input delayed by the engine latency if HQ was on,
        // otherwise by zero. The exact check starts latency samples into the bypass.
        const auto latency = c.hqWhileBypassed ? p->getEngineLatency() : 0;
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = bypassFrom + latency; i < bypassTo; ++i)
                ASSERT_EQ (out.getSample (ch, i), input.getSample (ch, i - latency)) << "bypassed, at " << i;

            double error = 0.0, signal = 0.0;
            for (int i = bypassTo; i < bypassTo + compared; ++i)
            {
                // Only the POWER off cases must match the reference bit for bit. The MIX 0 cases
                // need only an error energy below 1e-9 of the signal energy, about -90 dB.
                if (c.exact)
                {
                    ASSERT_EQ (out.getSample (ch, i), expected.getSample (ch, i)) << "after the bypass, at " << i;
                }
                error += juce::square ((double) out.getSample (ch, i) - expected.getSample (ch, i));
                signal += juce::square ((double) expected.getSample (ch, i));
            }
            EXPECT_LT (error, 1.0e-9 * signal) << "channel " << ch;
        }
    }
}

TEST_F (OutputStage, HQWithPowerOffIsTheInputDelayedByTheReportedLatency)
{
    auto p = makePreparedProcessor (48000.0, blockSize);
    setParameter (*p, kHQ, 1.0f);
    setParameter (*p, kPower, 0.0f);
    const auto out = processSignal (*p, input, blockSize);

    // The delay must equal both highQualityLatency and the engine latency, and be nonzero, so the
    // test cannot pass with an undelayed copy.
    const auto latency = p->getEngineLatency();
    EXPECT_EQ (latency, BV_ChorusEngine::highQualityLatency());
    EXPECT_GT (latency, 0);
    for (int c = 0; c < 2; ++c)
        for (int i = length / 2; i < length; ++i)
            ASSERT_EQ (out.getSample (c, i), input.getSample (c, i - latency)) << i;
}

TEST_F (OutputStage, MonoLayoutUsesChannelZeroAndTheLeftRingOnly)
{
    auto p = makePreparedProcessor (48000.0, blockSize, true);
    setParameter (*p, kHQ, 1.0f);
    setParameter (*p, kPower, 0.0f);
    juce::AudioBuffer<float> mono (1, length);
    mono.copyFrom (0, 0, input, 0, 0, length);
    const auto out = processSignal (*p, mono, blockSize);

    auto isSilent = [] (const brevane::DryDelayLine& line)
    {
        return std::all_of (line.samples.begin(), line.samples.end(), [] (float x) { return x == 0.0f; });
    };
    EXPECT_FALSE (isSilent (p->engine.getDryLine (0)));
    EXPECT_TRUE (isSilent (p->engine.getDryLine (1)));
    EXPECT_EQ (p->engine.getChannel (1).oscillator.phase, 0.0f) << "the right engine channel never runs";
    EXPECT_GT (out.getMagnitude (0, length / 2, length / 2), 0.1f);
}

// One guitar in, a stereo chorus out: both engine channels hear the one input and SPREAD opens
// the width; with the pedal switched off both sides are the input.
TEST_F (OutputStage, MonoInputSpreadsToStereo)
{
    struct Case { const char* name; float spread, power, hq; bool sidesDiffer; };
    const Case cases[] = {
        { "spread 100", 1.0f, 1.0f, 0.0f, true },
        { "spread 100 HQ", 1.0f, 1.0f, 1.0f, true },
        { "spread 0", 0.0f, 1.0f, 0.0f, false },
        { "switched off", 1.0f, 0.0f, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        // Built with 1 and 2 after the block size. The buffer still has two channels, with the
        // right one cleared below.
        auto p = makePreparedProcessor (48000.0, blockSize, 1, 2);
        setParameter (*p, kSpread, c.spread);
        setParameter (*p, kPower, c.power);
        setParameter (*p, kHQ, c.hq);

        juce::AudioBuffer<float> buffer (2, length);
        buffer.copyFrom (0, 0, input, 0, 0, length);
        buffer.clear (1, 0, length); // what a host hands over: nothing on the right
        const auto out = processSignal (*p, buffer, blockSize);

        const auto half = length / 2;
        double difference = 0.0, level = 0.0;
        for (int i = half; i < length; ++i)
        {
            difference += std::pow (out.getSample (0, i) - out.getSample (1, i), 2.0);
            level += std::pow (out.getSample (0, i), 2.0);
        }
        // The energy of the left-right difference relative to the left level, in dB. The 1e-30
        // keeps the log finite when both sides are identical.
        const auto differenceDb = 10.0 * std::log10 ((difference + 1e-30) / level);

        // Every case must put signal on the right side, though the right input is silent.
        EXPECT_GT (out.getRMSLevel (1, half, half), 0.1f) << c.name;
        if (c.sidesDiffer)
            EXPECT_GT (differenceDb, -20.0) << c.name;
        else
            EXPECT_LT (differenceDb, -80.0) << c.name;
    }
}

// Each clear() marks the buffer silent. After 100 such blocks with POWER off, the dry copy must
// still be exactly zero.
TEST_F (OutputStage, SilentFlaggedBufferGivesSilentDryCopy)
{
    auto p = makePreparedProcessor (48000.0, blockSize);
    setParameter (*p, kPower, 0.0f);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int k = 0; k < 100; ++k)
    {
        buffer.clear(); // flags the buffer as silent
        p->processBlock (buffer, midi);
    }
    EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f);
}

// Writes values far outside any range straight into a host-state document, such as Depth -3,
// MaxDepth 1e30 and InputGain -1e30. Every sample of a second of full-scale noise must stay
// finite; the values themselves are not checked.
TEST (ProcessorSafety, OutOfRangeDocumentValuesKeepTheOutputFinite)
{
    auto p = makePreparedProcessor (48000.0, 256);
    juce::XmlElement e ("Vessmor_Preset");
    const std::pair<const char*, const char*> values[] = {
        { "Depth", "-3" }, { "Blend", "-2" }, { "Rate", "40" }, { "Mix", "7" }, { "MaxRate", "-9" },
        { "MaxDepth", "1e30" }, { "InputGain", "-1e30" }, { "OutputGain", "3" }, { "Spread", "-100" }, { "Sync", "2" } };
    for (const auto& [name, value] : values)
        e.setAttribute (name, value);
    p->applyStateDocument (e, VessmorAudioProcessor::DocumentForm::hostState);

    const auto out = processSignal (*p, makeNoise (2, 48000, 1.0f), 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (c, i))) << i;
}
