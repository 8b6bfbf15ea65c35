#pragma once

#include <juce_graphics/juce_graphics.h>

// Shared pieces of the artwork generator. Every random pattern comes from a fixed seed, so the
// output is the same on every run.
namespace vessmor::art
{
const juce::Colour themeDark { 0xff3f3f3f };
const juce::Colour themeLight { 0xfff0e9de };

// Pedal geometry, in face pixels; the controls are placed over these spots by the pedal panel.
constexpr int faceWidth = 519, faceHeight = 912;
const juce::Point<float> rateCentre { 77.0f + 70.0f, 85.0f + 70.5f };
const juce::Point<float> depthCentre { 314.0f + 70.0f, 85.0f + 70.5f };
const juce::Point<float> lampCentre { 251.0f + 16.0f, 69.0f + 16.0f };
const juce::Rectangle<int> footswitchArea { 21, 324, 484, 585 };

constexpr int knobFrames = 128, knobFrameWidth = 140, knobFrameHeight = 141;
constexpr float knobMinAngle = -2.35619449f; // -135 degrees from twelve o'clock
constexpr float knobMaxAngle = 2.35619449f;

juce::Image newImage (int width, int height);

// Smooth value noise in [-1, 1] on a square lattice of the given cell size.
class ValueNoise
{
public:
    ValueNoise (int64_t seed, float cellSize, int width, int height);
    float at (float x, float y) const;

private:
    float cell;
    int cols, rows;
    std::vector<float> lattice;
};

// Adds fine grain, coarse mottling and sparse bright flakes (metallic paint) to the visible pixels
// of an image (alpha-weighted, so premultiplied edges stay valid).
void addTexture (juce::Image& image, juce::Rectangle<int> area, int64_t seed, float grain, float mottle,
                 float mottleCell, float flakes = 0.0f);

// Text in the product's typeface, kerned like silk-screen printing.
juce::Font printFont (float height, bool bold, float kerning = 0.12f);

// The maker's wordmark and mark as one path, 800 x 160 units.
juce::Path makeLogoPath();

juce::Image makeBackground();
juce::Image makeFace (bool pressed);
juce::Image makeFootswitch (bool pressed);
juce::Image makeKnobStrip();
juce::Image makeLamp();
juce::Image makeLogoImage();
juce::String makeLogoSvg();
juce::Image makeIcon();
juce::Image makePreview (const juce::Image& background, const juce::Image& face, const juce::Image& strip,
                         const juce::Image& lamp, const juce::Image& down, const juce::Image& logo);
} // namespace vessmor::art
