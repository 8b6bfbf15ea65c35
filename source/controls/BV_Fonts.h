#pragma once

#include <juce_graphics/juce_graphics.h>

// The product's embedded typefaces: "My Font" Regular and Bold for text, FontAwesome 4.7 for
// icons. Each typeface is built from the binary data once per process, on first use.
namespace brevane::fonts
{
juce::Typeface::Ptr myFontRegular();
juce::Typeface::Ptr myFontBold();
juce::Typeface::Ptr fontAwesome();

juce::Font myFont (float height, bool bold = false);
juce::Font awesome (float height);

// FontAwesome 4.7 code points used by the window's buttons and the news bell.
namespace icons
{
    constexpr juce::juce_wchar caretLeft    = 0xf0d9; // previous preset
    constexpr juce::juce_wchar caretRight   = 0xf0da; // next preset
    constexpr juce::juce_wchar chevronLeft  = 0xf053;
    constexpr juce::juce_wchar chevronRight = 0xf054;
    constexpr juce::juce_wchar floppy       = 0xf0c7; // save preset
    constexpr juce::juce_wchar times        = 0xf00d; // delete preset, close
    constexpr juce::juce_wchar trash        = 0xf1f8;
    constexpr juce::juce_wchar random       = 0xf074; // randomise
    constexpr juce::juce_wchar repeat       = 0xf01e; // reset preset (rotate-right)
    constexpr juce::juce_wchar undo         = 0xf0e2;
    constexpr juce::juce_wchar refresh      = 0xf021;
    constexpr juce::juce_wchar bell         = 0xf0f3;
    constexpr juce::juce_wchar bellO        = 0xf0a2; // news bell
    constexpr juce::juce_wchar check        = 0xf00c;
    constexpr juce::juce_wchar cog          = 0xf013;

    constexpr juce::juce_wchar all[] = { caretLeft, caretRight, chevronLeft, chevronRight, floppy,
                                         times, trash, random, repeat, undo, refresh, bell, bellO,
                                         check, cog };
} // namespace icons

// A one-character string for an icon code point.
juce::String iconText (juce::juce_wchar codePoint);
} // namespace brevane::fonts
