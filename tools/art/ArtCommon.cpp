/*
 * Shared helpers for the artwork generator: a blank-image factory, a seeded lattice value-noise
 * generator, a texture pass that shifts existing pixels in place, and the print typeface.
 * addTexture builds its own ValueNoise from its seed, so a texture depends only on its arguments
 * and the image size.
 */
#include "ArtCommon.h"

#include "controls/BV_Fonts.h"

namespace vessmor::art
{
juce::Image newImage (int width, int height)
{
    // The true argument clears the image, so every pixel starts fully transparent. The software
    // type lets BitmapData read and write the pixels directly.
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

// Two spare columns and rows let at() always read ix + 1 and iy + 1. For example, width 100 with
// cell 16 gives ceil (6.25) + 2 = 9 columns.
ValueNoise::ValueNoise (int64_t seed, float cellSize, int width, int height)
    : cell (cellSize),
      cols ((int) std::ceil ((float) width / cellSize) + 2),
      rows ((int) std::ceil ((float) height / cellSize) + 2)
{
    juce::Random random (seed);
    lattice.resize ((size_t) (cols * rows));
    for (auto& v : lattice)
        v = random.nextFloat() * 2.0f - 1.0f;
}

float ValueNoise::at (float x, float y) const
{
    // Negative coordinates clamp to the first cell.
    const auto fx = juce::jmax (0.0f, x / cell), fy = juce::jmax (0.0f, y / cell);
    // Capping at cols - 2 keeps ix + 1 inside the lattice for points beyond the given width.
    const auto ix = juce::jmin (cols - 2, (int) fx), iy = juce::jmin (rows - 2, (int) fy);
    auto tx = fx - (float) ix, ty = fy - (float) iy;
    // The smoothstep t * t * (3 - 2t) flattens the blend at lattice points. A fraction of 0.5
    // stays 0.5, while 0.25 becomes 0.15625.
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    // Bilinear blend of the four surrounding lattice values: first along x, then between the two
    // rows along y.
    const auto v = [this] (int c, int r) { return lattice[(size_t) (r * cols + c)]; };
    const auto top = v (ix, iy) + (v (ix + 1, iy) - v (ix, iy)) * tx;
    const auto bottom = v (ix, iy + 1) + (v (ix + 1, iy + 1) - v (ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

void addTexture (juce::Image& image, juce::Rectangle<int> area, int64_t seed, float grain, float mottle,
                 float mottleCell, float flakes)
{
    area = area.getIntersection (image.getBounds());
    juce::Random random (seed);
    ValueNoise coarse (seed + 7919, mottleCell, image.getWidth(), image.getHeight());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // One draw per pixel whatever its alpha, so the pattern does not depend on content.
            auto n = (random.nextFloat() * 2.0f - 1.0f) * grain + coarse.at ((float) x, (float) y) * mottle;
            // About 1.2% of draws add a flake. Since f lies in [0, 0.012), the boost runs from 0.5
            // * flakes up to 1.0 * flakes.
            if (const auto f = random.nextFloat(); f < 0.012f)
                n += flakes * (0.5f + f / 0.024f);
            auto* p = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            const auto a = p->getAlpha();
            if (a == 0)
                continue;
            // The offset is scaled by alpha because the pixels are premultiplied. For example, a =
            // 128 and n = 4 give d of about 2.0. Each channel is then clamped to [0, a] so it
            // never exceeds alpha.
            const auto d = n * (float) a / 255.0f;
            const auto shift = [a, d] (juce::uint8 c) { return (juce::uint8) juce::jlimit (0, (int) a, juce::roundToInt ((float) c + d)); };
            p->setARGB (a, shift (p->getRed()), shift (p->getGreen()), shift (p->getBlue()));
        }
    }
}

juce::Font printFont (float height, bool bold, float kerning)
{
    return brevane::fonts::myFont (height, bold).withExtraKerningFactor (kerning);
}
} // namespace vessmor::art
