/*
 * Decodes each embedded image and checks its size and artwork properties. It checks the knob
 * strip's pointer geometry frame by frame, the lamp's lit frame, and whether the pedal face lines
 * up with the controls and footswitch. It also covers the background's tone and the logo in both
 * SVG and PNG form. All reads go through `decode` and `Pixels`, so colours are compared
 * unpremultiplied. Several tests rely on the knob strip being `knobFrames` frames of `frameW` by
 * `frameH` stacked vertically: 128 × 141 = 18048, the strip height listed below.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "AssetTestSupport.h"

#include <set>

using namespace vessmor::assettests;

namespace
{
// Geometry of the vertically stacked knob strip, shared by the size table and every KnobStrip
// test.
constexpr int knobFrames = 128, frameW = 140, frameH = 141;

struct ImageCase
{
    const char* name;
    int width, height;
};

class EmbeddedImageSize : public ::testing::TestWithParam<ImageCase> {};

TEST_P (EmbeddedImageSize, DecodesWithItsExactSize)
{
    const auto& c = GetParam();
    ASSERT_NE (resource (c.name).data, nullptr) << c.name << " is not embedded";
    const auto image = decode (c.name);
    ASSERT_TRUE (image.isValid()) << c.name << " does not decode";
    EXPECT_EQ (image.getWidth(), c.width);
    EXPECT_EQ (image.getHeight(), c.height);
}

// Expected pixel sizes for each embedded PNG. The two footswitch images must match each other for
// one to be drawn in place of the other.
INSTANTIATE_TEST_SUITE_P (Assets, EmbeddedImageSize,
                          ::testing::Values (ImageCase { "background_png", 1400, 1080 },
                                             ImageCase { "pedal_face_png", 519, 912 },
                                             ImageCase { "knob_strip_png", 140, 18048 },
                                             ImageCase { "lamp_png", 32, 64 },
                                             ImageCase { "footswitch_up_png", 484, 585 },
                                             ImageCase { "footswitch_down_png", 484, 585 },
                                             ImageCase { "logo_png", 165, 32 }),
                          [] (const auto& param) { return std::string (param.param.name); });

// The pointer's direction in a frame, in degrees clockwise from twelve o'clock, found from the
// white pixels on the knob's cap.
double pointerAngle (const Pixels& px, int frame)
{
    // Centre of frame `frame` in strip coordinates: 70 across and 70.5 below the frame's top edge.
    const double cx = frameW * 0.5, cy = frame * frameH + frameH * 0.5;
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = frame * frameH; y < (frame + 1) * frameH; ++y)
        for (int x = 0; x < frameW; ++x)
        {
            // Pixel centres (x + 0.5, y + 0.5) are measured from the frame centre. Only opaque,
            // near-white pixels between radius 12 and 35 count, a ring that skips the middle of
            // the cap and anything beyond radius 35.
            const auto dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const auto r = std::hypot (dx, dy);
            const auto c = px.at (x, y);
            if (r > 12 && r < 35 && c.getAlpha() == 255 && c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200)
            {
                sx += dx;
                sy += dy;
                ++n;
            }
        }
    // Fewer than 20 matching pixels is treated as no pointer and reported as NaN.
    if (n < 20)
        return std::nan ("");
    // Y grows downward, so atan2(sx, -sy) measures clockwise from straight up. A centroid straight
    // up gives 0 and one to the right gives +90.
    return std::atan2 (sx, -sy) * 180.0 / juce::MathConstants<double>::pi;
}

TEST (KnobStrip, PointerSweepsFromSevenToFiveOClock)
{
    const auto strip = decode ("knob_strip_png");
    ASSERT_EQ (strip.getHeight(), knobFrames * frameH);
    const Pixels px (strip);

    // Starts below any possible angle so that the first frame always passes the increasing check.
    double previous = -180.0;
    for (int f = 0; f < knobFrames; ++f)
    {
        // Linear sweep of 270 degrees: frame 0 expects -135, frame 127 expects +135, and frame 63
        // about -1.06.
        const auto expected = -135.0 + 270.0 * f / (knobFrames - 1);
        const auto angle = pointerAngle (px, f);
        ASSERT_FALSE (std::isnan (angle)) << "no pointer in frame " << f;
        EXPECT_NEAR (angle, expected, 3.0) << "frame " << f;
        EXPECT_GT (angle, previous) << "frame " << f << " turns backwards";
        previous = angle;
    }
}

// Frame f and frame 127 - f must point at mirror-image angles within 1.5 degrees, for example
// frame 0 at -135 against frame 127 at +135.
TEST (KnobStrip, MirroredFramesPointSymmetrically)
{
    const Pixels px (decode ("knob_strip_png"));
    for (int f : { 0, 10, 31, 50, 63 })
        EXPECT_NEAR (pointerAngle (px, f), -pointerAngle (px, knobFrames - 1 - f), 1.5) << "frame " << f;
}

TEST (KnobStrip, EveryFrameIsDistinct)
{
    const auto strip = decode ("knob_strip_png");
    std::set<std::string> frames;
    for (int f = 0; f < knobFrames; ++f)
    {
        // `createCopy` gives the frame its own bitmap, so line pointers and strides cover only
        // this frame.
        const auto frame = strip.getClippedImage ({ 0, f * frameH, frameW, frameH }).createCopy();
        const juce::Image::BitmapData data (frame, juce::Image::BitmapData::readOnly);
        std::string bytes;
        for (int y = 0; y < frameH; ++y)
            bytes.append (reinterpret_cast<const char*> (data.getLinePointer (y)), (size_t) (frameW * data.pixelStride));
        frames.insert (std::move (bytes));
    }
    EXPECT_EQ (frames.size(), (size_t) knobFrames);
}

// For the first, middle and last frames, the four corners and 24 points at radius 68 (every 15
// degrees) must be fully transparent. 68 is just inside the half-width of 70.
TEST (KnobStrip, TransparentOutsideTheKnob)
{
    const Pixels px (decode ("knob_strip_png"));
    for (int f : { 0, 64, 127 })
    {
        for (auto [x, y] : { std::pair { 0, 0 }, { frameW - 1, 0 }, { 0, frameH - 1 }, { frameW - 1, frameH - 1 } })
            EXPECT_EQ (px.at (x, f * frameH + y).getAlpha(), 0) << "frame " << f << " corner " << x << "," << y;
        for (int degrees = 0; degrees < 360; degrees += 15)
        {
            const auto a = juce::degreesToRadians ((double) degrees);
            const auto x = (int) (frameW * 0.5 + 68.0 * std::sin (a)), y = (int) (frameH * 0.5 - 68.0 * std::cos (a));
            EXPECT_EQ (px.at (x, f * frameH + y).getAlpha(), 0) << "frame " << f << " at " << degrees << " degrees";
        }
    }
}

// The lamp image is two 32 by 32 frames stacked vertically: the top one dark, the bottom one lit.
TEST (Lamp, LitFrameIsRedderAndBrighter)
{
    const auto lamp = decode ("lamp_png");
    const auto dark = meanOf (lamp, { 0, 0, 32, 32 });
    const auto lit = meanOf (lamp, { 0, 32, 32, 32 });
    EXPECT_GT (lit.luma, dark.luma * 2.0f);
    EXPECT_GT (lit.red, dark.red + 60.0f);
    EXPECT_GT (lit.red, lit.green * 2.0f);
    EXPECT_GT (lit.red, lit.blue * 2.0f);
}

// The face must carry its print where the panel places the controls over it.
TEST (PedalFace, ScaleEndsAndLampHoleLineUpWithTheControls)
{
    const auto face = decode ("pedal_face_png");
    const Pixels px (face);
    // Each knob centre is its top-left position on the face plus half a frame (70, 70.5). The
    // centre must be opaque face, and light scale dots must sit 65 pixels out at both ends of the
    // sweep.
    for (auto centre : { juce::Point<double> { 77 + 70.0, 85 + 70.5 }, juce::Point<double> { 314 + 70.0, 85 + 70.5 } })
    {
        EXPECT_EQ (px.at ((int) centre.x, (int) centre.y).getAlpha(), 255);
        for (auto degrees : { -135.0, 135.0 })
        {
            const auto a = juce::degreesToRadians (degrees);
            const auto p = centre + juce::Point<double> (std::sin (a), -std::cos (a)) * 65.0;
            EXPECT_GT (luminance (px.at ((int) p.x, (int) p.y)), 180.0f) << "no scale dot at " << degrees << " degrees";
        }
    }
    // The centre of a 32-pixel lamp frame placed at (251, 69) must be dark.
    EXPECT_LT (luminance (px.at (251 + 16, 69 + 16)), 40.0f) << "no lamp hole";
}

// Every non-transparent pixel of the footswitch image must equal the face pixel 21 right and 324
// down. More than 90 % of its 484 × 585 pixels, at least 254827, must be compared.
TEST (Footswitch, RestingImageMatchesTheFaceUnderIt)
{
    const auto face = decode ("pedal_face_png");
    const auto up = decode ("footswitch_up_png");
    const Pixels f (face), u (up);
    int compared = 0, differing = 0;
    for (int y = 0; y < up.getHeight(); ++y)
        for (int x = 0; x < up.getWidth(); ++x)
            if (u.at (x, y).getAlpha() > 0)
            {
                ++compared;
                differing += u.at (x, y) != f.at (x + 21, y + 324) ? 1 : 0;
            }
    EXPECT_GT (compared, up.getWidth() * up.getHeight() * 9 / 10);
    EXPECT_EQ (differing, 0);
}

TEST (Footswitch, PressedImageIsDarkerButKeepsItsEdges)
{
    const auto face = decode ("pedal_face_png");
    const auto up = decode ("footswitch_up_png");
    const auto down = decode ("footswitch_down_png");

    // Inner area compared by luminance. The pressed image must be at least 2 luma darker there,
    // and darker overall too.
    const juce::Rectangle<int> pad { 80, 230, 320, 250 };
    EXPECT_LT (meanOf (down, pad).luma, meanOf (up, pad).luma - 2.0f);
    EXPECT_LT (meanOf (down, down.getBounds()).luma, meanOf (up, up.getBounds()).luma);

    // Where it meets the face around its border, the pressed image must not show a seam.
    const Pixels f (face), d (down);
    int compared = 0, differing = 0;
    const auto check = [&] (int x, int y)
    {
        if (d.at (x, y).getAlpha() == 0)
            return; // left to the face's own soft edge
        ++compared;
        differing += d.at (x, y) != f.at (x + 21, y + 324) ? 1 : 0;
    };
    // Checks the top row and both side columns, not the bottom row. Up to width + 2 × height
    // pixels can be compared, and more than width + height must be opaque.
    for (int x = 0; x < down.getWidth(); ++x)
        check (x, 0);
    for (int y = 0; y < down.getHeight(); ++y)
    {
        check (0, y);
        check (down.getWidth() - 1, y);
    }
    EXPECT_GT (compared, down.getWidth() + down.getHeight());
    EXPECT_EQ (differing, 0);
}

TEST (Background, DarkAndSubtle)
{
    const auto bg = decode ("background_png");
    const auto mean = meanOf (bg, bg.getBounds());
    // Mean luminance within 12 of 0x3f, fully opaque everywhere, and red within 6 of blue.
    EXPECT_NEAR (mean.luma, 0x3f, 12.0f);
    EXPECT_FLOAT_EQ (mean.alpha, 255.0f);
    EXPECT_NEAR (mean.red, mean.blue, 6.0f) << "the theme grey is neutral";
}

// Depth-first walk that collects every shape in the tree, the root included if it is one.
// Non-Drawable children are skipped.
void collectShapes (juce::Drawable& d, std::vector<juce::DrawableShape*>& shapes)
{
    if (auto* shape = dynamic_cast<juce::DrawableShape*> (&d))
        shapes.push_back (shape);
    for (auto* child : d.getChildren())
        if (auto* drawable = dynamic_cast<juce::Drawable*> (child))
            collectShapes (*drawable, shapes);
}

TEST (Logo, SvgParsesWithBlackFillsTheEditorCanRecolour)
{
    const auto r = resource ("logo_svg");
    ASSERT_NE (r.data, nullptr);
    const auto xml = juce::parseXML (juce::String::fromUTF8 (r.data, r.size));
    ASSERT_NE (xml, nullptr);
    auto logo = juce::Drawable::createFromSVG (*xml);
    ASSERT_NE (logo, nullptr);

    std::vector<juce::DrawableShape*> shapes;
    collectShapes (*logo, shapes);
    ASSERT_FALSE (shapes.empty());
    // Every shape must be filled with a plain opaque black colour, with no gradient.
    for (auto* s : shapes)
    {
        EXPECT_TRUE (s->getFill().isColour());
        EXPECT_EQ (s->getFill().colour, juce::Colour (0xff000000));
    }

    const auto bounds = logo->getDrawableBounds();
    EXPECT_GT (bounds.getWidth(), bounds.getHeight() * 3.0f) << "a wordmark is wide";
    // `replaceColour` must report that something changed, and afterwards every collected shape
    // carries the new colour.
    EXPECT_TRUE (logo->replaceColour (juce::Colour (0xff000000), juce::Colour (0xfff0e9de)));
    for (auto* s : shapes)
        EXPECT_EQ (s->getFill().colour, juce::Colour (0xfff0e9de));
}

TEST (Logo, PngIsLightOnTransparent)
{
    const auto logo = decode ("logo_png");
    const Pixels px (logo);
    // Only fully opaque pixels are checked for lightness. Partly transparent edge pixels count as
    // neither solid nor clear.
    int solid = 0, clear = 0;
    for (int y = 0; y < logo.getHeight(); ++y)
        for (int x = 0; x < logo.getWidth(); ++x)
        {
            const auto c = px.at (x, y);
            if (c.getAlpha() == 0)
                ++clear;
            else if (c.getAlpha() == 255)
            {
                ++solid;
                EXPECT_GT (luminance (c), 200.0f);
            }
        }
    EXPECT_GT (solid, 300);
    EXPECT_GT (clear, logo.getWidth() * logo.getHeight() / 3);
}
} // namespace
