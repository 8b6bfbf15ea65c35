#pragma once

#include <juce_core/juce_core.h>

namespace brevane::state
{

inline constexpr const char* documentTag = "Vessmor_Preset";
inline constexpr const char* versionText = "1.0";

// Number text as the product has always written it: JUCE's classic double serialisation
// (fixed digit counts by magnitude, scientific form at the extremes) without trimming zeros,
// so "0.5000000000000000" and "0.000000000000000e+00" stay byte-identical to older files.
juce::String formatDouble (double value);

// Attribute name of a parameter: its display name without spaces ("Max Rate" -> "MaxRate").
juce::String attributeNameFor (const juce::String& parameterName);

// Reads a double attribute; absent, or not a finite number, gives the fallback.
double readFiniteDouble (const juce::XmlElement& element, const juce::String& attribute, double fallback);

// Reads JUCE's binary container for host state (magic "VC2!", signed length cut to the data
// present, UTF-8 text, trailing zero) and parses the document in it.
std::unique_ptr<juce::XmlElement> readHostState (const void* data, int sizeInBytes);

// Preset file text: declaration, CR LF line ends, attributes wrapped at 60 columns.
juce::String toPresetFileText (const juce::XmlElement& element);

} // namespace brevane::state
