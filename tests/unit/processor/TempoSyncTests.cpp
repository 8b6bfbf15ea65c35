// The LFO keeps time at every engine rate, and a synced sweep follows the host's tempo and song.

#include "ProcessorTestUtils.h"
#include "dsp/BV_ControlMapping.h"

#include <gtest/gtest.h>

using namespace brevane;
using namespace vessmor_test;

namespace
{
// The rate the oscillator really runs at, from the phase it covers in a quarter of a second,
// starting near the top of the table where a coarse phase loses the most.
double measuredRateHz (double engineRate, double hz)
{
    BV_QuadratureOsc osc;
    osc.prepare (engineRate);
    osc.setRate (hz);
    // Starting at phase 4000 instead of 0 is what places the run near the top of the table.
    const double start = 4000.0;
    osc.phase = start;
    // A quarter of a second of samples, e.g. 12000 at 48 kHz.
    const auto steps = (int) (engineRate / 4.0);
    int wraps = 0;
    for (int i = 0; i < steps; ++i)
    {
        const auto before = osc.phase;
        osc.advanceTriangle();
        // A phase lower than on the previous step means exactly one wrap, which holds as long as a
        // step advances less than one full table.
        wraps += osc.phase < before ? 1 : 0;
    }
    // Total phase covered = wraps × tableSize + end − start. Dividing by tableSize gives cycles,
    // and dividing by 0.25 s gives Hz: half a cycle in 0.25 s measures 2 Hz.
    const auto covered = wraps * (double) BV_QuadratureOsc::tableSize + osc.phase - start;
    return covered / BV_QuadratureOsc::tableSize / (steps / engineRate);
}
} // namespace

// Eight engine rates, from 44.1 kHz up to 768 kHz (192 kHz × 4). Each must hold every rate to
// within 0.1 %.
TEST (LfoTiming, EveryRateAndDivisionKeepsTimeAtEveryEngineRate)
{
    for (const auto hostRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto oversampling : { 1.0, 4.0 })
        {
            const auto engineRate = hostRate * oversampling;
            std::vector<double> rates { freeRunningRateHz (0.0f, 0.5f), freeRunningRateHz (0.5f, 1.0f), freeRunningRateHz (1.0f, 2.0f) };
            for (const auto beats : syncBeats)
                for (const auto bpm : { 30.0, 120.0, 300.0 })
                    rates.push_back (syncedRateHz (bpm, beats));

            for (const auto hz : rates)
                ASSERT_NEAR (measuredRateHz (engineRate, hz), hz, 1.0e-3 * hz) << hostRate << " Hz x" << oversampling << ", LFO " << hz;
        }
}

class TempoSync : public ::testing::Test
{
protected:
    // 48 kHz with 256-sample blocks, this test's playhead attached, Sync on and the division set
    // to "1/4", which the tests below take as their starting point.
    void SetUp() override
    {
        processor = makePreparedProcessor (48000.0, 256);
        processor->setPlayHead (&playHead);
        setParameter (*processor, kSync, 1.0f);
        selectDivision ("1/4");
    }

    // With Sync on, the Rate parameter selects a division, so the name is turned into Rate's value
    // through its own text parsing.
    void selectDivision (const char* name)
    {
        auto& rate = *processor->parameters[kRate];
        setParameter (*processor, kRate, rate.getValueForText (name));
    }

    void processBlocks (int count)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int i = 0; i < count; ++i)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
            if (playHead.info.getIsPlaying())
                playHead.info.setPpqPosition (*playHead.info.getPpqPosition() + 256.0 / 48000.0 * *playHead.info.getBpm() / 60.0);
        }
    }

    // The rate channel 0's oscillator was given during the last processed block.
    double lfoHz() const { return processor->engine.getChannel (0).oscillator.rateHz; }

    FakePlayHead playHead;
    std::unique_ptr<VessmorAudioProcessor> processor;
};

// "1/4" at 120 BPM is two quarter notes per second, so 2 Hz, whatever the time signature.
TEST_F (TempoSync, DivisionsAreNoteValuesWhateverTheMetre)
{
    playHead.info.setBpm (120.0);
    for (const auto& [numerator, denominator] : { std::pair { 4, 4 }, { 3, 4 }, { 6, 8 }, { 12, 8 } })
    {
        playHead.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
        processBlocks (1);
        EXPECT_DOUBLE_EQ (lfoHz(), 2.0) << numerator << "/" << denominator;
    }
}

TEST_F (TempoSync, UsesAnyHostTempoWithinASaneRange)
{
    struct Case { double bpm, expectedHz; };
    // The cases show tempo held between 1 and 999 BPM. 5000 gives 999/60 Hz, while 0.01 and a
    // negative tempo give 1/60 Hz for "1/4".
    for (const auto& c : { Case { 90.0, 1.5 }, Case { 5000.0, 999.0 / 60.0 }, Case { 0.01, 1.0 / 60.0 }, Case { -4.0, 1.0 / 60.0 } })
    {
        playHead.info.setBpm (c.bpm); // no time signature given
        processBlocks (1);
        EXPECT_DOUBLE_EQ (lfoHz(), c.expectedHz) << c.bpm;
    }
}

TEST_F (TempoSync, APlayingSweepIsLockedToTheSongPosition)
{
    playHead.info.setBpm (120.0);
    playHead.info.setIsPlaying (true);
    playHead.info.setPpqPosition (0.0);

    // Every playback of a passage sweeps alike, whatever ran before it.
    std::vector<double> first, second;
    for (auto* phases : { &first, &second })
    {
        // 37 blocks before each jump to position 8. The second pass starts from 123.4, so the
        // phase history differs each time.
        processBlocks (37); // different history each time
        playHead.info.setPpqPosition (8.0);
        for (int block = 0; block < 20; ++block)
        {
            processBlocks (1);
            phases->push_back (processor->engine.getChannel (0).oscillator.phase);
        }
        playHead.info.setPpqPosition (123.4);
    }
    ASSERT_EQ (first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_NEAR (first[i], second[i], 1.0e-9) << i;

    // A cycle of "1/4" starts on every beat; the right channel keeps its SPREAD offset.
    setParameter (*processor, kSpread, 0.5f);
    playHead.info.setPpqPosition (12.0);
    juce::AudioBuffer<float> buffer (2, 1);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    // Exactly one sample was processed from position 12, a beat, so channel 0 should sit one
    // increment past a cycle start.
    const auto step = processor->engine.getChannel (0).oscillator.phaseIncrement; // one sample
    EXPECT_NEAR (processor->engine.getChannel (0).oscillator.phase, step, 1.0e-9);
    EXPECT_NEAR (processor->engine.getChannel (1).oscillator.phase, step + spreadPhase (0.5f), 1.0e-6);
}

// The position is set but the transport is not playing, so the phase must simply advance 256
// increments per block without being locked to the song.
TEST_F (TempoSync, AStoppedTransportRunsFree)
{
    playHead.info.setBpm (120.0);
    playHead.info.setPpqPosition (8.0);
    processBlocks (1);
    const auto phase = processor->engine.getChannel (0).oscillator.phase;
    processBlocks (1);
    EXPECT_NEAR (processor->engine.getChannel (0).oscillator.phase, phase + 256 * processor->engine.getChannel (0).oscillator.phaseIncrement, 1.0e-6);
}

// Each division's cycles start on its own grid, wherever in the song playback begins: the
// triplets are exact thirds, for the rate and for the lock to the song position.
TEST_F (TempoSync, EveryDivisionStartsItsCyclesOnItsGrid)
{
    // numerator/denominator is the cycle length in quarter notes, e.g. "1/4t" is 2/3 and "1/1d" is
    // 6.
    struct Division { const char* name; int numerator, denominator; }; // quarter notes per cycle
    const Division divisions[] = {
        { "32x", 128, 1 }, { "16x", 64, 1 }, { "8x", 32, 1 }, { "7x", 28, 1 }, { "6x", 24, 1 },
        { "5x", 20, 1 }, { "4x", 16, 1 }, { "3x", 12, 1 }, { "2x", 8, 1 }, { "1/1d", 6, 1 },
        { "1/1", 4, 1 }, { "1/2d", 3, 1 }, { "1/2", 2, 1 }, { "1/1t", 5, 3 }, { "1/4d", 3, 2 },
        { "1/2t", 4, 3 }, { "1/4", 1, 1 }, { "1/8d", 3, 4 }, { "1/4t", 2, 3 }, { "1/8", 1, 2 },
        { "1/16d", 3, 8 }, { "1/8t", 1, 3 }, { "1/16", 1, 4 }, { "1/32d", 3, 16 }, { "1/16t", 1, 6 },
        { "1/32", 1, 8 }, { "1/32t", 1, 12 },
    };
    ASSERT_EQ (std::size (divisions), (size_t) numSyncDivisions);

    playHead.info.setBpm (120.0);
    playHead.info.setIsPlaying (true);
    juce::AudioBuffer<float> buffer (2, 1);
    juce::MidiBuffer midi;
    constexpr auto tableSize = (double) BV_QuadratureOsc::tableSize;

    for (const auto& d : divisions)
    {
        selectDivision (d.name);
        processor->processBlock (buffer, midi);
        // Confirms the text actually selected this division before its grid is checked.
        ASSERT_EQ (syncDivisionName (processor->syncIndex.load()), std::string_view (d.name));

        // Cycle m starts at m * numerator / denominator quarter notes.
        for (const auto cycle : { 1, 7, 1200, 3001, 24001 })
        {
            const auto songPosition = (double) cycle * d.numerator / d.denominator;
            playHead.info.setPpqPosition (songPosition);
            buffer.clear();
            processor->processBlock (buffer, midi);

            const auto& osc = processor->engine.getChannel (0).oscillator;
            // 2 quarter notes per second at 120 BPM, times denominator/numerator, e.g. "1/4t"
            // gives 2 × 3/2 = 3 Hz.
            EXPECT_NEAR (osc.rateHz, 2.0 * d.denominator / d.numerator, 1.0e-9) << d.name;
            // Removes the one processed sample and wraps into [0, tableSize). The distance to the
            // nearest cycle start on either side must be under a millionth of the table.
            const auto offset = std::fmod (osc.phase - osc.phaseIncrement + tableSize, tableSize);
            EXPECT_LT (juce::jmin (offset, tableSize - offset), 1.0e-6 * tableSize) << d.name << " at " << songPosition;
        }
    }
}
