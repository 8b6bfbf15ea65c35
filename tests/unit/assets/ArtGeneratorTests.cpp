/*
 * Runs the art generator tool into a fresh temporary folder and checks every file it draws against
 * what the build embeds or commits. Seven PNGs are compared pixel for pixel with their binary-data
 * resources, the icon with the committed source file, and the logo SVG as text. The test is
 * skipped when the build does not provide the generator's path.
 */
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "../framework/FrameworkTestSupport.h"

using namespace vessmor::assettests;

namespace
{
// Compares unpremultiplied colours pixel by pixel over `drawn`'s size. Callers assert equal bounds
// first, so `committed` is never read out of range.
int differingPixels (const juce::Image& drawn, const juce::Image& committed)
{
    const Pixels a (drawn), b (committed);
    int differing = 0;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
            differing += a.at (x, y) != b.at (x, y) ? 1 : 0;
    return differing;
}

// The committed artwork must be exactly what the generator draws, so nobody edits a PNG by hand
// and loses the source of it.
TEST (ArtGenerator, ReproducesTheEmbeddedArtwork)
{
#ifndef VESSMOR_MAKE_ART_PATH
    GTEST_SKIP() << "the art generator is not part of this build";
#else
    // `getNonexistentChildFile` gives a path that is not yet used, which the generator is given as
    // its output folder.
    const auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vessmor-art", "", false);
    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (juce::StringArray { VESSMOR_MAKE_ART_PATH, out.getFullPathName() }, 0));
    // Waits with no time limit (-1) before checking the exit code.
    tool.waitForProcessToFinish (-1);
    ASSERT_EQ (tool.getExitCode(), 0u);

    // Each pair is the file name the generator writes and the binary-data name of the embedded
    // copy it must match.
    const std::pair<const char*, const char*> images[] = {
        { "background.png", "background_png" },       { "pedal_face.png", "pedal_face_png" },
        { "knob_strip.png", "knob_strip_png" },       { "lamp.png", "lamp_png" },
        { "footswitch_up.png", "footswitch_up_png" }, { "footswitch_down.png", "footswitch_down_png" },
        { "logo.png", "logo_png" },
    };
    for (const auto& [file, id] : images)
    {
        SCOPED_TRACE (file);
        const auto drawn = juce::ImageFileFormat::loadFrom (out.getChildFile (file));
        const auto embedded = decode (id);
        ASSERT_TRUE (drawn.isValid());
        ASSERT_EQ (drawn.getBounds(), embedded.getBounds());
        EXPECT_EQ (differingPixels (drawn, embedded), 0);
    }

    // The desktop icon is installed, not embedded: it is compared with the committed file.
    {
        SCOPED_TRACE ("icon.png");
        const auto drawn = juce::ImageFileFormat::loadFrom (out.getChildFile ("icon.png"));
        const auto committed = juce::ImageFileFormat::loadFrom (vessmor::test::findSourceTree().getChildFile ("resources/images/icon.png"));
        ASSERT_TRUE (drawn.isValid());
        ASSERT_EQ (drawn.getBounds(), committed.getBounds());
        EXPECT_EQ (differingPixels (drawn, committed), 0);
    }

    // The SVG is compared as text, so even a change in whitespace fails the test.
    const auto svg = resource ("logo_svg");
    EXPECT_EQ (out.getChildFile ("logo.svg").loadFileAsString(), juce::String::fromUTF8 (svg.data, svg.size));
    out.deleteRecursively();
#endif
}
} // namespace
