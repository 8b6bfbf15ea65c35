#include "DemoPhrase.h"

#include <cmath>
#include <vector>

namespace vessmor
{

namespace
{
// One plucked string: a noise burst circulating in a damped delay loop.
void addPluck (juce::AudioBuffer<float>& out, double sampleRate, int start, double frequency,
               float level, float pan, juce::Random& random)
{
    const auto period = juce::jmax (2, (int) std::round (sampleRate / frequency));
    std::vector<float> loop ((size_t) period);

    // A slightly low-passed burst sounds like a pick rather than a hiss.
    float previous = 0.0f;
    for (auto& s : loop)
    {
        const auto white = 2.0f * random.nextFloat() - 1.0f;
        s = 0.5f * (white + previous);
        previous = white;
    }

    const auto length = juce::jmin (out.getNumSamples() - start, (int) (sampleRate * 3.5));
    const auto damping = 0.4985f;
    const float gains[2] { level * std::sqrt (1.0f - pan), level * std::sqrt (pan) };

    size_t index = 0;
    for (int i = 0; i < length; ++i)
    {
        const auto next = (index + 1) % loop.size();
        const auto value = loop[index];
        loop[index] = damping * (value + loop[next]);
        index = next;

        for (int c = 0; c < out.getNumChannels(); ++c)
            out.getWritePointer (c)[start + i] += value * gains[c];
    }
}

double midiToHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }
} // namespace

juce::AudioBuffer<float> makeDemoPhrase (double sampleRate)
{
    const double seconds = 8.0;
    juce::AudioBuffer<float> out (2, (int) (seconds * sampleRate));
    out.clear();

    juce::Random random (20261213);

    // Em9 - Cmaj7 - G6 - D/F#, one strum every second, down and up strokes alternating.
    const std::vector<std::vector<int>> chords {
        { 40, 47, 54, 55, 59, 66 },
        { 48, 52, 55, 59, 64 },
        { 43, 47, 50, 52, 59, 67 },
        { 42, 50, 57, 62, 66 },
    };

    for (int bar = 0; bar < 7; ++bar)
    {
        const auto& chord = chords[(size_t) (bar % (int) chords.size())];
        const bool downStroke = bar % 2 == 0;
        const auto strumStart = (int) (bar * sampleRate);

        for (size_t k = 0; k < chord.size(); ++k)
        {
            const auto stringIndex = downStroke ? k : chord.size() - 1 - k;
            const auto offset = (int) (k * 0.012 * sampleRate); // 12 ms between strings
            const auto pan = 0.3f + 0.4f * (float) stringIndex / (float) (chord.size() - 1);
            addPluck (out, sampleRate, strumStart + offset, midiToHz (chord[stringIndex]), 0.22f, pan, random);
        }
    }

    // A short fade keeps the last ring from ending in a click.
    const auto fade = (int) (0.5 * sampleRate);
    out.applyGainRamp (out.getNumSamples() - fade, fade, 1.0f, 0.0f);
    return out;
}

} // namespace vessmor
