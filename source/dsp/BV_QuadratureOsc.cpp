/*
 * Builds nine waveform tables once per process and runs a table-lookup LFO over them. The tables
 * live in a function-local static reached through waveTables(), and the constructor calls it so
 * that building an oscillator pays for the tables, not its first audio call. prepare and setRate
 * turn a rate in Hz into a phase increment measured in table entries per sample. advance and
 * advanceHermite first write the value at the current phase into output and then move the phase
 * on. Each wrap past tableSize draws new values for the two random shapes, and getOutput maps
 * output into 0..1 when unipolar is set.
 */
#include "BV_QuadratureOsc.h"

#include "BV_DspHelpers.h"

#include <array>
#include <cmath>

namespace brevane
{

namespace
{
    struct WaveTables
    {
        static constexpr int N = BV_QuadratureOsc::tableSize;

        std::array<std::array<double, N>, BV_QuadratureOsc::numTables> data {};

        WaveTables() noexcept
        {
            // With N = 4096 these are H = 2048 (half a cycle) and Q = 1024 (a quarter cycle).
            constexpr int H = N / 2;
            constexpr int Q = N / 4;

            auto& sine = data[BV_QuadratureOsc::sine];
            auto& cosine = data[BV_QuadratureOsc::cosine];
            auto& tri = data[BV_QuadratureOsc::triangle];
            auto& rampUp = data[BV_QuadratureOsc::rampUp];
            auto& rampDown = data[BV_QuadratureOsc::rampDown];
            auto& square = data[BV_QuadratureOsc::square];
            auto& squareSmooth = data[BV_QuadratureOsc::squareSmooth];
            auto& blipDown = data[BV_QuadratureOsc::blipDown];
            auto& blipUp = data[BV_QuadratureOsc::blipUp];

            float smooth = 0.0f;

            for (int i = 0; i < N; ++i)
            {
                const double x = (double) i / (double) N;

                sine[(size_t) i] = std::sin (2.0 * dsp::pi * x);
                cosine[(size_t) i] = std::cos (2.0 * dsp::pi * x);

                // The triangle rises from 0 to 1 over the first quarter, falls from 1 to -1 over
                // the middle half and rises from -1 to 0 over the last quarter. For example, i =
                // 1024 gives 1.0 and i = 3072 gives -1.0.
                if (i < Q)
                    tri[(size_t) i] = (double) i / Q;
                else if (i < 3 * Q)
                    tri[(size_t) i] = 1.0 - 2.0 * (double) (i - Q) / H;
                else
                    tri[(size_t) i] = (double) (i - 3 * Q) / Q - 1.0;

                // The second half starts at (2048 - 2047) / 2048 - 1, just above -1, and reaches
                // exactly 0 at i = 4095. The wrap back to entry 0 therefore continues from 0.
                rampUp[(size_t) i] = i < H ? (double) i / H
                                           : (double) (i - (H - 1)) / H - 1.0;
                rampDown[(size_t) i] = -rampUp[(size_t) i];

                square[(size_t) i] = i < H ? 1.0 : -1.0;

                // Single precision on purpose: the table is a float one-pole run over the square.
                smooth = smooth + ((float) square[(size_t) i] - smooth) * 0.005f;
                // smooth carries over from entry to entry, so entry i is the filter's state after
                // i + 1 steps, starting from zero at the top of the table.
                squareSmooth[(size_t) i] = smooth;

                // This is 2 sin(pi x) / (pi x) - 1, which falls towards -1 as x nears 1. Entry 0
                // is set directly because x = 0 would divide zero by zero.
                blipDown[(size_t) i] = i == 0 ? 0.0
                                              : 2.0 * std::sin (dsp::pi * x) / (dsp::pi * x) - 1.0;
            }

            // This is a second pass because blipUp[i] reads blipDown[N - 1 - i], which the first
            // loop has not yet written for early i.
            for (int i = 0; i < N; ++i)
                blipUp[(size_t) i] = blipDown[(size_t) (N - 1 - i)];
        }
    };

    const WaveTables& waveTables() noexcept
    {
        // The table is built on the first call, and C++ makes that initialisation happen once even
        // when threads race.
        static const WaveTables tables;
        return tables;
    }
} // namespace

BV_QuadratureOsc::BV_QuadratureOsc() noexcept
{
    waveTables(); // build the shared tables outside the audio thread
}

const double* BV_QuadratureOsc::table (int index) noexcept
{
    // There is no range check here; index must lie in 0..numTables - 1. computeOutput checks shape
    // before it calls this.
    return waveTables().data[(size_t) index].data();
}

const std::array<const char*, BV_QuadratureOsc::numShapes>& BV_QuadratureOsc::shapeNames()
{
    static constexpr std::array<const char*, numShapes> names { "Sin", "Cos", "Tri", "Ramp Up", "Ramp Down", "Square",
                                                                "Square Smooth", "Blip Down", "Blip Up", "Rand",
                                                                "Rand Smooth" };
    return names;
}

void BV_QuadratureOsc::prepare (double rate) noexcept
{
    oscSampleRate = rate;
    rateHz = 1.0;
    // This matches the 1 Hz set just above: 4096 / 48000 ≈ 0.0853 entries per sample at 48 kHz.
    phaseIncrement = tableSize / rate;
    // The random-smooth glide uses a 1 s time constant at the audio rate and restarts from 0.
    randomSmoother.setTimeConstant (1.0f, (float) rate);
    randomSmoother.reset();
}

void BV_QuadratureOsc::setRate (double hz) noexcept
{
    rateHz = hz;
    // For example, 2 Hz at 44100 gives 4096 × 2 / 44100 ≈ 0.186 entries per sample. oscSampleRate
    // comes from prepare and is 44100 until then.
    phaseIncrement = (double) tableSize * hz / oscSampleRate;
}

void BV_QuadratureOsc::drawRandomValues() noexcept
{
    const float r1 = random.nextFloat();
    const float r2 = random.nextFloat();
    // r1 in [0, 1) maps to [-1, 1), while r2 is kept as a unipolar value. The smoother glides
    // towards the bipolar value.
    heldRandom = 2.0 * (double) r1 - 1.0;
    heldRandomUnipolar = r2;
    randomSmoother.setTarget ((float) heldRandom);
}

void BV_QuadratureOsc::computeOutput (bool hermite) noexcept
{
    // Shapes 0..8 read a table and the two random shapes are handled below. Any other value leaves
    // output as it was.
    if (shape >= 0 && shape < numTables)
    {
        const double* t = table (shape);

        if (! hermite)
        {
            output = interpolate (t, phase);
            return;
        }

        // This is a four-point cubic Hermite through the neighbours of the current entry, computed
        // in float; wrapIndex makes i - 1 at phase 0 read entry 4095. Tracing the coefficients, f
        // = 0 yields y0 and f = 1 yields y1.
        const int i = (int) phase;
        const float f = (float) (phase - (double) i);
        const float ym1 = (float) t[wrapIndex (i - 1)];
        const float y0 = (float) t[wrapIndex (i)];
        const float y1 = (float) t[wrapIndex (i + 1)];
        const float y2 = (float) t[wrapIndex (i + 2)];

        const float c0 = y0;
        const float c1 = (y1 - ym1) * 0.5f;
        const float c3 = 1.5f * (y0 - y1) + (y2 - ym1) * 0.5f;
        const float c2 = ym1 - y0 + c1 - c3;
        output = ((c3 * f + c2) * f + c1) * f + c0;
    }
    else if (shape == randomHold)
    {
        // The held value changes only when stepPhase wraps.
        output = heldRandom;
    }
    else if (shape == randomSmooth)
    {
        // The smoother moves one step per advance call, so its glide is counted in calls.
        output = randomSmoother.step();
    }
}

void BV_QuadratureOsc::advance() noexcept
{
    // Output is read before the step, so it holds the value at the phase the call started from.
    computeOutput (false);
    stepPhase (phaseIncrement);
}

void BV_QuadratureOsc::advanceHermite (float rateScale) noexcept
{
    computeOutput (true);
    // rateScale scales only this call's step and leaves phaseIncrement as it is.
    stepPhase ((double) rateScale * phaseIncrement);
}

float BV_QuadratureOsc::getOutput() const noexcept
{
    // (x + 1) / 2 maps -1 to 0 and 1 to 1.
    return unipolar ? (float) ((output + 1.0) * 0.5) : (float) output;
}

} // namespace brevane
