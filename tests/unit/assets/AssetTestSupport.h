/*
 * Helpers shared by the asset tests for reading embedded binary data and measuring images.
 * `resource` looks up raw bytes by name, and `decode` turns them into an image. `Pixels` gives
 * per-pixel colour access, and `meanOf` averages an area's colour, alpha and luminance as if drawn
 * over black.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include "VessmorBinaryData.h"

#include <cmath>

namespace vessmor::assettests
{
// `data` is null when no resource has the requested name. `size` is then left at 0.
struct Resource
{
    const char* data;
    int size;
};

inline Resource resource (const char* name)
{
    int size = 0;
    const auto* data = VessmorBinaryData::getNamedResource (name, size);
    return { data, size };
}

// Returns an invalid image for an unknown name instead of handing a null pointer to the decoder.
inline juce::Image decode (const char* name)
{
    const auto r = resource (name);
    return r.data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (r.data, (size_t) r.size);
}

// Unpremultiplied pixels read through a single BitmapData; keeps its image alive.
class Pixels
{
public:
    explicit Pixels (juce::Image imageToRead) : image (std::move (imageToRead)), data (image, juce::Image::BitmapData::readOnly) {}
    juce::Colour at (int x, int y) const { return data.getPixelColour (x, y); }

private:
    juce::Image image;
    juce::Image::BitmapData data;
};

// Weighted sum of 8-bit channels whose weights add to 1, so opaque white gives 255 and black 0.
inline float luminance (juce::Colour c)
{
    return 0.2126f * (float) c.getRed() + 0.7152f * (float) c.getGreen() + 0.0722f * (float) c.getBlue();
}

// Per-channel means of an area, on the 0 to 255 scale.
struct AreaMean
{
    float red = 0, green = 0, blue = 0, alpha = 0, luma = 0;
};

// Double-precision running totals used by `meanOf` before dividing.
struct AreaSum
{
    double red = 0, green = 0, blue = 0, alpha = 0, luma = 0;
};

// Colour and luminance are scaled by alpha, while alpha itself is averaged plainly. Every pixel of
// the area counts in `n`. Half opaque white and half fully transparent white gives red 127.5 and
// alpha 127.5.
inline AreaMean meanOf (const juce::Image& image, juce::Rectangle<int> area)
{
    const Pixels px (image);
    AreaSum m;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = px.at (x, y);
            const auto a = c.getAlpha() / 255.0; // what shows over a black panel
            m.red += c.getRed() * a;
            m.green += c.getGreen() * a;
            m.blue += c.getBlue() * a;
            m.alpha += c.getAlpha();
            m.luma += luminance (c) * a;
        }
    const auto n = (double) area.getWidth() * area.getHeight();
    return { (float) (m.red / n), (float) (m.green / n), (float) (m.blue / n), (float) (m.alpha / n), (float) (m.luma / n) };
}
} // namespace vessmor::assettests
