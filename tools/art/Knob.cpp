/*
 * Draws the rotary knob filmstrip and the window background. makeKnobStrip calls drawKnob once per
 * frame and stacks knobFrames frames vertically, each turned a step further from knobMinAngle to
 * knobMaxAngle. drawKnob paints layers back to front: shadow, skirt, index line, knurled wall, cap
 * and pointer. Only the index line, ridge positions and pointer follow the angle; all shading
 * stays fixed to the upper-right light. makeBackground fills a radial grey gradient, then shifts
 * every pixel by two noise scales, a weave pattern and grain, all from fixed seeds.
 */
#include "ArtCommon.h"

namespace vessmor::art
{
namespace
{
    // The light comes from the upper right and stays there while the knob turns.
    const juce::Point<float> lightDirection { 0.7071f, -0.7071f };

    // Angles run clockwise from twelve o'clock with y growing downward. Angle 0 gives the point
    // straight above the centre, and pi/2 the point to its right.
    juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
    {
        return centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * radius;
    }

    // Dot product of the outward direction at this angle with lightDirection. It gives 1 at angle
    // pi/4 (facing upper right) and -1 on the opposite side.
    float lightOn (float angle)
    {
        return std::sin (angle) * lightDirection.x - std::cos (angle) * lightDirection.y;
    }

    void drawKnob (juce::Graphics& g, juce::Point<float> c, float angle)
    {
        using juce::Colour;
        // Bounds of a circle of radius r centred on the knob.
        const auto circle = [c] (float r) { return juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c); };

        // Contact shadow on the panel, thrown down and to the left.
        {
            const auto sc = c + juce::Point<float> (-4.0f, 5.0f);
            // Radial gradient reaching transparent at 61 px, which is exactly the radius of the
            // 122 px ellipse, so the shadow fades out at its rim. The 0.84 stop keeps it dark
            // until near the edge.
            juce::ColourGradient shadow (Colour (0x90000000), sc, Colour (0x00000000), sc + juce::Point<float> (61.0f, 0.0f), true);
            shadow.addColour (0.84, Colour (0x80000000));
            g.setGradientFill (shadow);
            g.fillEllipse (juce::Rectangle<float> (122.0f, 122.0f).withCentre (sc));
        }

        // Skirt: a shallow cone, lit across from upper right to lower left.
        {
            // A linear gradient from 40 px up-right to 40 px down-left of the centre. It is not
            // radial, so the lit side stays put as frames turn.
            juce::ColourGradient cone (Colour (0xff3b3b3d), c + juce::Point<float> (40.0f, -40.0f),
                                       Colour (0xff050505), c + juce::Point<float> (-40.0f, 40.0f), false);
            cone.addColour (0.45, Colour (0xff161617));
            g.setGradientFill (cone);
            g.fillEllipse (circle (56.0f));
            g.setColour (Colour (0xff020202));
            // A dark rim ring and a faint light ring just inside it give the skirt a crisp edge.
            g.drawEllipse (circle (55.5f), 1.2f);
            g.setColour (Colour (0x30ffffff));
            g.drawEllipse (circle (54.0f), 0.8f);
        }

        // Skirt index line.
        {
            g.setColour (Colour (0xfff2efe8));
            // The line spans radii 46.5 to 53.5. That lies outside the cap wall (radius 44) drawn
            // next, so it stays visible on the skirt.
            g.drawLine (juce::Line<float> (polar (c, 46.5f, angle), polar (c, 53.5f, angle)), 3.2f);
        }

        // Knurled cap wall: ridges turn with the knob, their shine follows the fixed light.
        {
            g.setColour (Colour (0xff0a0a0a));
            g.fillEllipse (circle (44.0f));
            constexpr int ridges = 60;
            for (int k = 0; k < ridges; ++k)
            {
                // Adding the knob angle makes the 60 ridges rotate with the knob. Each ridge's
                // brightness is then taken from its own absolute direction.
                const auto a = angle + juce::MathConstants<float>::twoPi * (float) k / (float) ridges;
                const auto lit = juce::jmax (0.0f, lightOn (a));
                // Squaring narrows the sheen. Alpha runs from 0.05 on ridges facing away (lit
                // clamped to 0) up to 0.35 on ridges facing the light.
                g.setColour (juce::Colours::white.withAlpha (0.05f + 0.30f * lit * lit));
                g.drawLine (juce::Line<float> (polar (c, 39.5f, a), polar (c, 43.5f, a)), 1.6f);
            }
            g.setColour (Colour (0xff000000));
            g.drawEllipse (circle (44.0f), 1.0f);
        }

        // Cap top: dished, with a soft highlight towards the light.
        {
            juce::ColourGradient top (Colour (0xff303032), c + juce::Point<float> (14.0f, -16.0f),
                                      Colour (0xff0c0c0d), c + juce::Point<float> (-30.0f, 34.0f), true);
            g.setGradientFill (top);
            g.fillEllipse (circle (39.0f));
            g.setColour (Colour (0x50000000));
            g.drawEllipse (circle (38.5f), 1.5f);
            juce::ColourGradient sheen (Colour (0x1cffffff), c + juce::Point<float> (16.0f, -18.0f),
                                        Colour (0x00ffffff), c + juce::Point<float> (36.0f, -18.0f), true);
            g.setGradientFill (sheen);
            g.fillEllipse (circle (39.0f));
        }

        // Pointer: an inlaid white line with a hairline shadow.
        {
            const juce::Line<float> pointer (polar (c, 11.0f, angle), polar (c, 36.0f, angle));
            juce::Path line, p;
            line.startNewSubPath (pointer.getStart());
            line.lineTo (pointer.getEnd());
            // The line is stroked into an outline once, then filled twice. First comes a shadow
            // offset (-1, 1.2), down and left like the contact shadow, then the white inlay on
            // top.
            juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (p, line);
            g.setColour (Colour (0x99000000));
            g.fillPath (p, juce::AffineTransform::translation (-1.0f, 1.2f));
            g.setColour (Colour (0xfff4f1ea));
            g.fillPath (p);
        }
    }
} // namespace

juce::Image makeKnobStrip()
{
    // A single column of frames, with frame i occupying rows i * knobFrameHeight onward.
    auto strip = newImage (knobFrameWidth, knobFrameHeight * knobFrames);
    juce::Graphics g (strip);
    for (int i = 0; i < knobFrames; ++i)
    {
        // Frames include both end angles. Frame 0 sits at -135 degrees and frame 127 at +135, a
        // step of 270 / 127, about 2.13 degrees.
        const auto angle = knobMinAngle + (knobMaxAngle - knobMinAngle) * (float) i / (float) (knobFrames - 1);
        // The centre of frame i is (70, i * 141 + 70.5).
        drawKnob (g, { knobFrameWidth * 0.5f, (float) (i * knobFrameHeight) + knobFrameHeight * 0.5f }, angle);
    }
    return strip;
}

juce::Image makeBackground()
{
    constexpr int w = 1400, h = 1080;
    auto image = newImage (w, h);
    {
        juce::Graphics g (image);
        // Radial gradient centred at 45% of the height. It darkens to 0x333333 at 820 px, which
        // lies just short of the far corners.
        juce::ColourGradient base (juce::Colour (0xff444444), { w * 0.5f, h * 0.45f },
                                   juce::Colour (0xff333333), { w * 0.5f + 820.0f, h * 0.45f }, true);
        g.setGradientFill (base);
        g.fillAll();
    }

    // A fine cloth-like weave under a little grain, kept close to the theme grey.
    ValueNoise broad (11, 90.0f, w, h), fibre (12, 3.0f, w, h);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    juce::Random random (13);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The product of sines along the two diagonals gives a crossing pattern of amplitude
            // up to 1.4 levels.
            const auto weave = 1.4f * std::sin ((float) (x + y) * 0.9f) * std::sin ((float) (x - y) * 0.9f);
            // Summing the terms gives a shift of at most about 7.2 colour levels either way.
            const auto n = 2.0f * broad.at ((float) x, (float) y) + 1.6f * fibre.at ((float) x, (float) y)
                           + weave + (random.nextFloat() * 2.0f - 1.0f) * 2.2f;
            auto* p = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            const auto shift = [n] (juce::uint8 c) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c + n)); };
            // Alpha is forced to 255, and the channels are clamped to 0..255 because the
            // background is fully opaque.
            p->setARGB (255, shift (p->getRed()), shift (p->getGreen()), shift (p->getBlue()));
        }
    return image;
}
} // namespace vessmor::art
