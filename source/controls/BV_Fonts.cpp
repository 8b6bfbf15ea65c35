/*
 * Loads the embedded typefaces from binary data, each once on its first call, and wraps them in
 * fonts of a given height. iconText turns a code point into a one-character string meant to be
 * drawn in the icon font.
 */
#include "BV_Fonts.h"

#include "VessmorBinaryData.h"

namespace brevane::fonts
{
namespace
{
    juce::Typeface::Ptr load (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }
} // namespace

// Function-local statics: built once, thread-safe, alive until the process ends.
juce::Typeface::Ptr myFontRegular()
{
    static const juce::Typeface::Ptr typeface = load (VessmorBinaryData::myfont_regular_ttf,
                                                      VessmorBinaryData::myfont_regular_ttfSize);
    return typeface;
}

juce::Typeface::Ptr myFontBold()
{
    static const juce::Typeface::Ptr typeface = load (VessmorBinaryData::myfont_bold_ttf,
                                                      VessmorBinaryData::myfont_bold_ttfSize);
    return typeface;
}

juce::Typeface::Ptr fontAwesome()
{
    static const juce::Typeface::Ptr typeface = load (VessmorBinaryData::fontawesome_ttf,
                                                      VessmorBinaryData::fontawesome_ttfSize);
    return typeface;
}

// bold picks the bold typeface; both weights get the same height.
juce::Font myFont (float height, bool bold)
{
    return juce::Font (bold ? myFontBold() : myFontRegular()).withHeight (height);
}

juce::Font awesome (float height)
{
    // Use this font for text from iconText, or the code point will not show as its icon.
    return juce::Font (fontAwesome()).withHeight (height);
}

juce::String iconText (juce::juce_wchar codePoint)
{
    return juce::String::charToString (codePoint);
}
} // namespace brevane::fonts
