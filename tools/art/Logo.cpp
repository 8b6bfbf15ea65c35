/*
 * Builds the maker's logo as one filled path and outputs it two ways: as SVG path data and as a
 * small raster in the theme's light colour. makeLogoPath turns the ring and wave into stroked
 * outlines, so every part can be drawn with a single fill. makeLogoSvg and makeLogoImage each
 * build the path afresh.
 */
#include "ArtCommon.h"

namespace vessmor::art
{
juce::Path makeLogoPath()
{
    juce::Path logo;

    // The mark: a ring with one and a half waves swept through it, a nod to the moving delay.
    const juce::Point<float> c { 78.0f, 80.0f };
    juce::Path ring;
    ring.addEllipse (juce::Rectangle<float> (132.0f, 132.0f).withCentre (c));
    juce::Path ringOutline;
    // A 132 px ellipse stroked 13 wide becomes a filled band from radius 59.5 to 72.5.
    juce::PathStrokeType (13.0f).createStrokedPath (ringOutline, ring);
    logo.addPath (ringOutline);

    juce::Path wave;
    for (int i = 0; i <= 96; ++i)
    {
        // 97 points trace 1.5 sine cycles of amplitude 20, with x running 34 to 122. The farthest
        // point sits about 48 px from the centre, so the 11 px stroke stays inside the ring's
        // inner edge.
        const auto t = (float) i / 96.0f;
        const juce::Point<float> p { c.x - 44.0f + 88.0f * t, c.y - 20.0f * std::sin (juce::MathConstants<float>::twoPi * 1.5f * t) };
        if (i == 0)
            wave.startNewSubPath (p);
        else
            wave.lineTo (p);
    }
    juce::Path waveOutline;
    juce::PathStrokeType (11.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (waveOutline, wave);
    logo.addPath (waveOutline);

    // The wordmark.
    juce::GlyphArrangement glyphs;
    // The text is laid out at the origin, then fitted into the box x 180..792, y 44..116 with
    // aspect kept. Font height therefore only sets the letter proportions.
    glyphs.addLineOfText (printFont (100.0f, true, 0.06f), "BREVANE", 0.0f, 0.0f);
    juce::Path word;
    glyphs.createPath (word);
    word.applyTransform (word.getTransformToScaleToFit ({ 180.0f, 44.0f, 612.0f, 72.0f }, true, juce::Justification::centredLeft));
    logo.addPath (word);
    return logo;
}

juce::String makeLogoSvg()
{
    // Writes two decimals, then drops trailing zeros and a bare point. For example, 12.50 becomes
    // "12.5" and 80.00 becomes "80".
    const auto number = [] (float v) { return juce::String (v, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); };
    const auto point = [&number] (float x, float y) { return number (x) + " " + number (y); };

    const auto logo = makeLogoPath(); // the iterator only refers to it
    juce::String d;
    for (juce::Path::Iterator it (logo); it.next();)
    {
        using E = juce::Path::Iterator::PathElementType;
        // Each path element maps to an absolute SVG command: M, L, Q, C or Z, carrying one, two or
        // three points.
        switch (it.elementType)
        {
            case E::startNewSubPath: d << "M" << point (it.x1, it.y1); break;
            case E::lineTo: d << "L" << point (it.x1, it.y1); break;
            case E::quadraticTo: d << "Q" << point (it.x1, it.y1) << " " << point (it.x2, it.y2); break;
            case E::cubicTo: d << "C" << point (it.x1, it.y1) << " " << point (it.x2, it.y2) << " " << point (it.x3, it.y3); break;
            case E::closePath: d << "Z"; break;
        }
    }

    juce::String svg;
    // The viewBox uses the path's own 800 x 160 unit space, so the coordinates are written
    // unscaled.
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"160\" viewBox=\"0 0 800 160\">\n"
        << "  <title>BREVANE</title>\n"
        << "  <path fill=\"#000000\" d=\"" << d << "\"/>\n"
        << "</svg>\n";
    return svg;
}

juce::Image makeLogoImage()
{
    auto image = newImage (165, 32);
    auto path = makeLogoPath();
    // The fit uses the path's actual bounds, keeps the aspect ratio and centres the result,
    // leaving a 1 px margin in the 165 x 32 image.
    path.applyTransform (path.getTransformToScaleToFit ({ 1.0f, 1.0f, 163.0f, 30.0f }, true, juce::Justification::centred));
    juce::Graphics g (image);
    g.setColour (themeLight);
    g.fillPath (path);
    return image;
}
} // namespace vessmor::art
