/*
 * Builds the maker's web addresses as juce::URL values: each function appends a fixed path to the
 * site root, so changing `site` moves every link at once.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace brevane::weblinks
{

// The maker's site; every other address hangs off it.
inline constexpr const char* site = "https://brevane.audio";

inline juce::URL website()         { return juce::URL (site); }
// Each call builds a fresh URL from the root; nothing is cached.
inline juce::URL onlineManual()    { return juce::URL (juce::String (site) + "/manuals/Brevane_Vessmor_Manual.pdf"); }
inline juce::URL videoChannel()    { return juce::URL (juce::String (site) + "/youtube"); }
inline juce::URL facebookPage()    { return juce::URL (juce::String (site) + "/facebook"); }
inline juce::URL facebookGroup()   { return juce::URL (juce::String (site) + "/facebook-group"); }
inline juce::URL userArea()        { return juce::URL (juce::String (site) + "/user-area"); }

} // namespace brevane::weblinks
