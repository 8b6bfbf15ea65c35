/*
 * Paints the pedal face and the pieces cut from it. makeFace paints the enamel body with paintSlab
 * and addTexture, prints the upper panel, then draws a dark recess and places the footswitch plate
 * from makePlate, itself a textured slab with print and a rubber pad. makeFootswitch renders whole
 * faces and copies only footswitchArea, masked by where the resting face is opaque. makeLamp draws
 * the lamp's off and on states stacked in one image.
 */
#include "ArtCommon.h"

namespace vessmor::art
{
namespace
{
    using juce::Colour;

    // The body spans x 14..517 and y 6..906 of the 519 x 912 face. This leaves room on the left
    // and bottom for its drop shadow, offset (-4, 6).
    const juce::Rectangle<float> body { 14.0f, 6.0f, 503.0f, 900.0f };
    // The plate spans x 30..501 and y 332..894. Its 3 px recess, its 3 px dip and its shadow all
    // stay within footswitchArea (x 21..505, y 324..909).
    const juce::Rectangle<int> plate { 30, 332, 471, 562 };
    const juce::Rectangle<float> pad { 44.0f, 186.0f, 383.0f, 326.0f }; // in plate coordinates

    // Painted plum enamel, lighter where the light from the upper right falls.
    const Colour paintTop { 0xff6c3f78 }, paintBottom { 0xff43254d };
    const Colour edgeLight { 0xffb08cbb }, edgeDark { 0xff1c0d22 };
    const Colour ink = themeLight;

    // A rounded slab whose edge rolls from the paint into a lit upper-right and a dark lower-left.
    void paintSlab (juce::Graphics& g, juce::Rectangle<float> r, float corner, int bevel)
    {
        // Paints bevel + 1 rounded fills, each inset 1 px further. The sqrt makes the edge colours
        // give way to paint quickly: with bevel 6, layer 1 is already 41% paint. The last layer is
        // pure paint.
        for (int i = 0; i <= bevel; ++i)
        {
            const auto t = (float) i / (float) bevel;
            const auto inner = r.reduced ((float) i);
            const auto light = edgeLight.interpolatedWith (paintTop, std::sqrt (t));
            const auto dark = edgeDark.interpolatedWith (paintBottom, std::sqrt (t));
            g.setGradientFill (juce::ColourGradient (i == bevel ? paintTop : light, inner.getTopRight(),
                                                     i == bevel ? paintBottom : dark, inner.getBottomLeft(), false));
            // The corner radius shrinks with the inset so the layers stay concentric, but never
            // drops below 2.
            g.fillRoundedRectangle (inner, juce::jmax (2.0f, corner - (float) i));
        }
    }

    void printText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height, bool bold,
                    float kerning, juce::Justification just = juce::Justification::centred, Colour colour = ink)
    {
        g.setColour (colour);
        g.setFont (printFont (height, bold, kerning));
        // The final false means oversized text is not shortened with an ellipsis.
        g.drawText (text, area, just, false);
    }

    // An arrow pointing left, the way the signal runs through the pedal.
    void printArrow (juce::Graphics& g, float left, float right, float y)
    {
        // The tip sits at (left, y), with a head 11 long and 13 tall, then a 3.2 thick shaft
        // running to right.
        juce::Path p;
        p.startNewSubPath (left, y);
        p.lineTo (left + 11.0f, y - 6.5f);
        p.lineTo (left + 11.0f, y - 1.6f);
        p.lineTo (right, y - 1.6f);
        p.lineTo (right, y + 1.6f);
        p.lineTo (left + 11.0f, y + 1.6f);
        p.lineTo (left + 11.0f, y + 6.5f);
        p.closeSubPath();
        g.setColour (ink);
        g.fillPath (p);
    }

    void printScale (juce::Graphics& g, juce::Point<float> c)
    {
        constexpr int marks = 11;
        for (int i = 0; i < marks; ++i)
        {
            // Eleven dots on the same -135 to +135 degree sweep the knob frames use, so the end
            // marks line up with the knob's end positions. The end dots are larger.
            const auto a = knobMinAngle + (knobMaxAngle - knobMinAngle) * (float) i / (float) (marks - 1);
            const auto r = (i == 0 || i == marks - 1) ? 3.4f : 2.3f;
            // Same clockwise-from-twelve convention as the knob drawing, at radius 65.
            const auto p = c + juce::Point<float> (std::sin (a), -std::cos (a)) * 65.0f;
            g.setColour (ink);
            g.fillEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (p));
        }
    }

    void drawLampBezel (juce::Graphics& g)
    {
        const auto c = lampCentre;
        g.setColour (Colour (0x70000000));
        // An offset shadow comes first, then a light-to-dark rim. An inner ring with the gradient
        // reversed reads as a bevel, and a near-black socket of 23 px is slightly wider than the
        // 21 px lamp lens.
        g.fillEllipse (juce::Rectangle<float> (35.0f, 35.0f).withCentre (c + juce::Point<float> (-1.5f, 2.0f)));
        g.setGradientFill (juce::ColourGradient (Colour (0xfff4f2f0), c + juce::Point<float> (10.0f, -12.0f),
                                                 Colour (0xff4c4a4e), c + juce::Point<float> (-10.0f, 12.0f), false));
        g.fillEllipse (juce::Rectangle<float> (31.0f, 31.0f).withCentre (c));
        g.setGradientFill (juce::ColourGradient (Colour (0xff5a585c), c + juce::Point<float> (8.0f, -9.0f),
                                                 Colour (0xffd8d6d4), c + juce::Point<float> (-8.0f, 9.0f), false));
        g.fillEllipse (juce::Rectangle<float> (26.0f, 26.0f).withCentre (c));
        g.setColour (Colour (0xff140708));
        g.fillEllipse (juce::Rectangle<float> (23.0f, 23.0f).withCentre (c));
    }

    void drawPad (juce::Graphics& g, juce::Rectangle<float> r, bool pressed)
    {
        juce::Path outline;
        outline.addRoundedRectangle (r, 22.0f);
        // A pressed pad casts a lighter, tighter and shorter shadow.
        juce::DropShadow (Colour (pressed ? 0x60000000 : 0xa0000000), pressed ? 5 : 9, { -3, pressed ? 2 : 5 }).drawForPath (g, outline);

        g.setGradientFill (juce::ColourGradient (Colour (0xff2a292c), r.getTopRight(), Colour (0xff111012), r.getBottomLeft(), false));
        g.fillPath (outline);

        // Moulded ribs across the pad.
        const auto ribs = r.reduced (18.0f, 20.0f);
        // One rib every 11 px: a 3 px dark groove with a faint 1 px highlight just below it.
        for (auto y = ribs.getY(); y < ribs.getBottom(); y += 11.0f)
        {
            g.setColour (Colour (0xff09090a));
            g.fillRoundedRectangle (ribs.getX(), y, ribs.getWidth(), 3.0f, 1.5f);
            g.setColour (Colour (0x16ffffff));
            g.fillRect (ribs.getX() + 2.0f, y + 3.0f, ribs.getWidth() - 4.0f, 1.0f);
        }

        // Rounded rubber rim catching the light.
        g.setGradientFill (juce::ColourGradient (Colour (0x40ffffff), r.getTopRight(), Colour (0x00ffffff), r.getCentre(), false));
        // The highlight fades from the top-right corner to the centre and is nudged 0.5 px down.
        // The black hairline stroked after it sits on the true edge.
        g.strokePath (outline, juce::PathStrokeType (2.0f), juce::AffineTransform::translation (0.0f, 0.5f));
        g.setColour (Colour (0xff050505));
        g.strokePath (outline, juce::PathStrokeType (1.0f));

        // Darkening the pressed pad happens after all of its detail is drawn.
        if (pressed)
        {
            g.setColour (Colour (0x48000000));
            g.fillPath (outline);
        }
    }

    juce::Image makePlate (bool pressed)
    {
        auto image = newImage (plate.getWidth(), plate.getHeight());
        const auto w = (float) plate.getWidth();
        {
            juce::Graphics g (image);
            // This Graphics is scoped so the slab is painted before addTexture edits the pixels.
            // The print drawn afterwards stays untextured.
            paintSlab (g, image.getBounds().toFloat(), 16.0f, 6);
        }
        // Seed 201 differs from the face's 101, so the plate grain does not repeat the body grain.
        addTexture (image, image.getBounds(), 201, 4.0f, 3.0f, 16.0f, 16.0f);

        juce::Graphics g (image);
        printArrow (g, 22.0f, 54.0f, 36.0f);
        printText (g, "OUTPUT", { 62.0f, 22.0f, 140.0f, 28.0f }, 19.0f, true, 0.16f, juce::Justification::centredLeft);
        // Both arrows point left, following the signal from INPUT on the right to OUTPUT on the
        // left.
        printArrow (g, w - 54.0f, w - 22.0f, 36.0f);
        printText (g, "INPUT", { w - 202.0f, 22.0f, 140.0f, 28.0f }, 19.0f, true, 0.16f, juce::Justification::centredRight);

        printText (g, "VESSMOR", { 0.0f, 70.0f, w, 70.0f }, 66.0f, true, 0.14f);
        g.setColour (ink);
        g.fillRect (86.0f, 152.0f, 70.0f, 1.6f);
        g.fillRect (w - 156.0f, 152.0f, 70.0f, 1.6f);
        printText (g, "BBD CHORUS", { 0.0f, 141.0f, w, 24.0f }, 16.0f, false, 0.42f);

        // The pad drops a further 2 px when pressed, on top of the plate's own 3 px dip.
        drawPad (g, pad.translated (0.0f, pressed ? 2.0f : 0.0f), pressed);

        printText (g, "BREVANE", { 0.0f, 524.0f, w, 24.0f }, 15.0f, true, 0.5f);
        return image;
    }
} // namespace

juce::Image makeFace (bool pressed)
{
    auto face = newImage (faceWidth, faceHeight);
    {
        juce::Graphics g (face);
        juce::Path outline;
        outline.addRoundedRectangle (body, 24.0f);
        juce::DropShadow (Colour (0xb0000000), 12, { -4, 6 }).drawForPath (g, outline);
        paintSlab (g, body, 24.0f, 7);
    }
    // Only the body rectangle is textured. The drop shadow around it is left smooth.
    addTexture (face, body.toNearestInt(), 101, 4.0f, 3.0f, 16.0f, 16.0f);

    juce::Graphics g (face);

    // Upper panel print.
    printText (g, "CHECK", { lampCentre.x - 70.0f, 30.0f, 140.0f, 26.0f }, 20.0f, true, 0.2f);
    drawLampBezel (g);
    // The scale dots and captions sit under each knob centre, with the captions starting 70 px
    // below it.
    for (auto [centre, caption] : { std::pair { rateCentre, "RATE" }, std::pair { depthCentre, "DEPTH" } })
    {
        printScale (g, centre);
        printText (g, caption, { centre.x - 80.0f, centre.y + 70.0f, 160.0f, 34.0f }, 26.0f, true, 0.2f);
    }

    // The footswitch plate sits in a dark recess and dips into it when pressed.
    const auto recess = plate.toFloat().expanded (3.0f);
    g.setColour (Colour (0xff0b050c));
    g.fillRoundedRectangle (recess, 19.0f);
    // Pressing moves the plate and its shadow 3 px down inside the recess, which stays fixed.
    const auto dy = pressed ? 3 : 0;
    juce::Path plateOutline;
    plateOutline.addRoundedRectangle (plate.toFloat().translated (0.0f, (float) dy), 16.0f);
    juce::DropShadow (Colour (0xc0000000), 3, { -1, 2 }).drawForPath (g, plateOutline); // stays inside the recess
    // The plate image is drawn after its shadow, at the same dy offset.
    g.drawImageAt (makePlate (pressed), plate.getX(), plate.getY() + dy);
    if (pressed)
    {
        g.setColour (Colour (0x1a000000));
        g.fillPath (plateOutline);
    }
    return face;
}

juce::Image makeFootswitch (bool pressed)
{
    const auto face = makeFace (pressed);
    // The resting face serves as the mask in both states, so the up and down images cut the same
    // outline. A pressed call therefore builds two faces.
    const auto resting = pressed ? makeFace (false) : face;
    auto result = newImage (footswitchArea.getWidth(), footswitchArea.getHeight());

    // Copy the face, leaving out its soft shadow edge so it is not drawn twice over the face.
    const juce::Image::BitmapData src (face, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData mask (resting, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < result.getHeight(); ++y)
        for (int x = 0; x < result.getWidth(); ++x)
        {
            const auto fx = x + footswitchArea.getX(), fy = y + footswitchArea.getY();
            // Only pixels fully opaque in the resting face are copied. Soft shadow pixels become
            // transparent.
            const auto opaque = mask.getPixelColour (fx, fy).getAlpha() == 255;
            // Every destination pixel is written, which is why the bitmap can be opened
            // write-only.
            dst.setPixelColour (x, y, opaque ? src.getPixelColour (fx, fy) : juce::Colours::transparentBlack);
        }
    return result;
}

juce::Image makeLamp()
{
    // The image holds two 32 px frames stacked vertically: frame 0 is the unlit lamp, frame 1 the
    // lit one.
    auto image = newImage (32, 64);
    juce::Graphics g (image);
    for (int frame = 0; frame < 2; ++frame)
    {
        const juce::Point<float> c { 16.0f, 16.0f + 32.0f * (float) frame };
        const auto lens = juce::Rectangle<float> (21.0f, 21.0f).withCentre (c);
        if (frame == 0)
        {
            g.setGradientFill (juce::ColourGradient (Colour (0xff5a1414), c + juce::Point<float> (3.0f, -4.0f),
                                                     Colour (0xff1e0505), c + juce::Point<float> (-6.0f, 9.0f), true));
            g.fillEllipse (lens);
        }
        else
        {
            // The glow fills the whole 32 px frame, fading out at radius 16 past a 0.55 stop,
            // behind the 21 px lens.
            juce::ColourGradient glow (Colour (0xc0ff3a20), c, Colour (0x00ff2000), c + juce::Point<float> (16.0f, 0.0f), true);
            glow.addColour (0.55, Colour (0x70ff2a10));
            g.setGradientFill (glow);
            g.fillEllipse (juce::Rectangle<float> (32.0f, 32.0f).withCentre (c));
            // A hot pale centre passes through orange at 0.35 to deep red at the lens edge.
            juce::ColourGradient lit (Colour (0xffffd2b8), c + juce::Point<float> (1.0f, -1.0f), Colour (0xffc80e06), c + juce::Point<float> (10.5f, 0.0f), true);
            lit.addColour (0.35, Colour (0xffff4a26));
            g.setGradientFill (lit);
            g.fillEllipse (lens);
        }
        g.setColour (Colour (0x60000000));
        g.drawEllipse (lens, 1.0f);
        // The lens's own glint stays in place in both states.
        g.setColour (Colour (frame == 0 ? 0x50ffffff : 0x90ffffff));
        g.fillEllipse (juce::Rectangle<float> (5.0f, 3.5f).withCentre (c + juce::Point<float> (3.5f, -5.0f)));
    }
    return image;
}
} // namespace vessmor::art
