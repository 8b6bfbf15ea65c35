#pragma once

#include "BV_Random.h"
#include "BV_Smoother.h"

#include <array>
#include <string>

namespace brevane
{

// Something that produces a control signal one step at a time.
class BV_ModSource
{
public:
    virtual ~BV_ModSource() = default;
    virtual void advance() noexcept {}
    virtual void advanceHermite (float /*rateScale*/) noexcept {}
    virtual float getOutput() const noexcept { return 0.0f; }

    std::string name;
};

// Table-lookup LFO with nine precomputed shapes and two random ones.
class BV_QuadratureOsc : public BV_ModSource
{
public:
    enum Shape
    {
        sine = 0,
        cosine,
        triangle,
        rampUp,
        rampDown,
        square,
        squareSmooth,
        blipDown,
        blipUp,
        randomHold,
        randomSmooth
    };

    static constexpr int tableSize = 4096;
    static constexpr int numTables = 9;
    static constexpr int numShapes = 11;

    BV_QuadratureOsc() noexcept;

    void prepare (double rate) noexcept;
    void setRate (double hz) noexcept;

    void advance() noexcept override;
    void advanceHermite (float rateScale) noexcept override;
    float getOutput() const noexcept override;

    // The engine's step: "Tri" whatever `shape` holds; returns the value before the step, read
    // `lookAhead` table entries further on (an oversampled engine reads where the host frame's
    // last engine sample is).
    float advanceTriangle (double lookAhead = 0.0) noexcept
    {
        output = interpolate (table (triangle), phase + lookAhead);
        stepPhase (phaseIncrement);
        return (float) output;
    }

    // The tables are built once per process and shared by every oscillator.
    static const double* table (int index) noexcept;
    static const std::array<const char*, numShapes>& shapeNames();

    // Linear interpolation between the entry at trunc(position) and the next, computed in
    // double and rounded to float (the stored value is that float, widened).
    static double interpolate (const double* t, double position) noexcept
    {
        const int i = (int) position;
        const double f = position - (double) i;
        const int i0 = wrapIndex (i);
        const int i1 = wrapIndex (i + 1);
        return (double) (float) ((1.0 - f) * t[i0] + f * t[i1]);
    }

    static int wrapIndex (int i) noexcept
    {
        while (i >= tableSize) i -= tableSize;
        while (i < 0) i += tableSize;
        return i;
    }

    // Called once per cycle wrap: new held values for the random shapes.
    void drawRandomValues() noexcept;

    int shape = 0;
    bool unipolar = false;
    BV_Random random;
    // The phase runs in double: at high engine rates a float increment falls below the
    // phase's resolution and the sweep slows down or stops.
    double oscSampleRate = 44100.0;
    double phaseIncrement = tableSize / 44100.0;
    double phase = 0.0;
    double rateHz = 1.0;
    double output = 0.0;
    double heldRandom = 0.0;
    double heldRandomUnipolar = 0.0;
    BV_Smoother randomSmoother;

private:
    void computeOutput (bool hermite) noexcept;

    void stepPhase (double increment) noexcept
    {
        phase += increment;

        if (phase >= (double) tableSize)
        {
            phase -= (double) tableSize;
            drawRandomValues();
        }
    }
};

} // namespace brevane
