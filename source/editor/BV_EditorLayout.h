/*
 * Holds the editor's fixed geometry as constants and as pure functions that return rectangles in
 * the 1400 x 1080 design space, computed from the window width w. computeHeader centres the preset
 * selector and chains the square icon buttons off its edges. computeStrip hangs eight captions off
 * the IN caption and places one control under each. The pedal rectangles are in the pedal panel's
 * own coordinates, and scaleForWidth gives the factor between an editor width and the design
 * width.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Positions of the window's children in the 1400 x 1080 design space. Kept apart from the
// components so the numbers can be checked without building a window.
namespace brevane::layout
{

inline constexpr int designWidth = 1400;
inline constexpr int designHeight = 1080;

// The default size is half the design size. The smallest size, 466 x 360, is about a third of it,
// and the largest, 1050 x 810, is three quarters.
inline constexpr int defaultEditorWidth = 700;
inline constexpr int defaultEditorHeight = 540;
inline constexpr int minEditorWidth = 466;
inline constexpr int maxEditorWidth = 1050;
inline constexpr int minEditorHeight = 360;
inline constexpr int maxEditorHeight = 810;
inline constexpr int cornerSize = 20;

// Logo menu ids of the three size items.
inline constexpr int smallSizeItem = 203;
inline constexpr int defaultSizeItem = 204;
inline constexpr int bigSizeItem = 205;

// For example, 700 gives 0.5 and 1050 gives 0.75.
inline float scaleForWidth (int editorWidth) noexcept
{
    return (float) editorWidth / (float) designWidth;
}

//==============================================================================
// Header: the preset selector in the middle, the square icon buttons either side of it.
struct HeaderLayout
{
    juce::Rectangle<int> logoMenu, presetMenu;
    juce::Rectangle<int> prev, next, save, del, reset, rand, hq;
    juce::Rectangle<int> newsPanel;
};

inline HeaderLayout computeHeader (int w)
{
    HeaderLayout l;
    l.logoMenu = { 20, 20, 206, 58 };
    // The 450-wide selector is centred, so w = 1400 puts it at x = 475, with its right edge at
    // 925.
    l.presetMenu = { (int) (w * 0.5 - 225), 12, 450, 54 };

    // s = 54, the selector's height, sizes every icon button. At w = 1400 prev sits at 421, reset
    // at 367 and rand at 313. hq sits at 259, 2 px higher. next sits at 925, save at 979 and del
    // at 1033.
    const int s = l.presetMenu.getHeight();
    const int y = l.presetMenu.getY();
    l.prev  = { l.presetMenu.getX() - s, y, s, s };
    l.next  = { l.presetMenu.getRight(), y, s, s };
    l.save  = { l.next.getX() + s, y, s, s };
    l.del   = { l.save.getX() + s, y, s, s };
    l.reset = { l.prev.getX() - s, y, s, s };
    l.rand  = { l.reset.getX() - s, y, s, s };
    l.hq    = { l.rand.getX() - s, y - 2, s, s };
    // The news panel starts 20 px inside del's right edge: 1033 + 54 - 20 = 1067 at w = 1400.
    l.newsPanel = { l.del.getX() + s - 20, 0, 80, 80 };
    return l;
}

inline juce::Rectangle<int> centredPanel (int w, int h, int panelWidth, int panelHeight)
{
    // The halves use integer division, so odd sizes put the extra pixel on the right and bottom.
    return { w / 2 - panelWidth / 2, h / 2 - panelHeight / 2, panelWidth, panelHeight };
}

//==============================================================================
// Pedal panel children, in panel coordinates.
inline const juce::Rectangle<int> pedalFace      { 0, 0, 519, 912 };
inline const juce::Rectangle<int> pedalRateKnob  { 77, 85, 140, 141 };
inline const juce::Rectangle<int> pedalDepthKnob { 314, 85, 140, 141 };
inline const juce::Rectangle<int> pedalLamp      { 251, 69, 32, 32 };
inline const juce::Rectangle<int> pedalFootswitch { 21, 324, 484, 585 };

//==============================================================================
// Control strip: eight captions with a control under each, and the two meters.
enum StripSlot
{
    stripIn = 0,
    stripOut,
    stripMix,
    stripSpread,
    stripBlend,
    stripMaxRate,
    stripMaxDepth,
    stripSync,
    numStripSlots
};

struct StripLayout
{
    std::array<juce::Rectangle<int>, numStripSlots> captions;
    std::array<juce::Rectangle<int>, numStripSlots> controls;
    juce::Rectangle<int> inputMeter, outputMeter;
};

inline StripLayout computeStrip (int w)
{
    constexpr int captionWidth = 110, captionHeight = 24, captionY = 996, controlSize = 34;

    StripLayout l;
    auto caption = [] (int x) { return juce::Rectangle<int> (x, captionY, captionWidth, captionHeight); };

    // At w = 1400 the captions fall as follows: IN at 545, OUT at 655, MIX at 765, SPREAD at 765 +
    // 165 - 30 = 900 and BLEND at 1010. SYNC falls at 545 - 165 + 30 = 410, D. MAX at 300 and R.
    // MAX at 190.
    auto& in = l.captions[stripIn] = caption ((int) (w * 0.5 - 155));
    auto& sync = l.captions[stripSync] = caption ((int) (in.getX() - 1.5 * in.getWidth() + 30));
    auto& out = l.captions[stripOut] = caption (in.getRight());
    auto& mix = l.captions[stripMix] = caption (out.getRight());
    auto& spread = l.captions[stripSpread] = caption ((int) ((float) mix.getX() + 1.5f * (float) mix.getWidth() - 30.0f));
    l.captions[stripBlend] = caption (spread.getRight());
    auto& dmax = l.captions[stripMaxDepth] = caption (sync.getX() - sync.getWidth());
    l.captions[stripMaxRate] = caption (dmax.getX() - dmax.getWidth());

    for (int i = 0; i < numStripSlots; ++i)
    {
        const auto& c = l.captions[(size_t) i];
        // A control sits at the caption's centre (55) less half its size (17), less d. d is 1 for
        // IN, OUT, MIX and SYNC and 2 for the others. IN at 545 gives x = 582 and y = 996 + 24 + 6
        // = 1026.
        const int d = (i == stripIn || i == stripOut || i == stripMix || i == stripSync) ? 1 : 2;
        l.controls[(size_t) i] = { c.getX() + 55 - d - 17, c.getBottom() + 6, controlSize, controlSize };
    }

    // The input meter stays at a fixed x, while the output meter sits 170 px in from the right
    // edge: 1230 at w = 1400.
    l.inputMeter = { 140, 110, 40, 800 };
    l.outputMeter = { w - 170, 110, 40, 800 };
    return l;
}

} // namespace brevane::layout
