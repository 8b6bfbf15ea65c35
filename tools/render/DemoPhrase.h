#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vessmor
{

// A few seconds of strummed, plucked-string chords in stereo: the kind of clean guitar part a
// chorus is made for. Synthesised (Karplus-Strong strings), so the tool needs no sample file.
juce::AudioBuffer<float> makeDemoPhrase (double sampleRate);

} // namespace vessmor
