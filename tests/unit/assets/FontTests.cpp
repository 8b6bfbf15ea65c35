/*
 * Checks the embedded typefaces and font helpers. Each typeface getter must return one shared
 * instance, whether it is called twice or from four threads at once, with the expected family and
 * style. The font helpers must build fonts on those same instances at any height. Every exported
 * icon code point must have a distinct, non-empty outline in the icon typeface, and the header's
 * code point values are pinned.
 */
#include <gtest/gtest.h>

#include "controls/BV_Fonts.h"

#include <set>
#include <thread>

namespace fonts = brevane::fonts;

namespace
{
// `get` points at the getter under test, so one parameterised suite covers all three typefaces.
struct TypefaceCase
{
    const char* label;
    juce::Typeface::Ptr (*get)();
    const char* family;
    const char* style;
};

class EmbeddedTypeface : public ::testing::TestWithParam<TypefaceCase> {};

TEST_P (EmbeddedTypeface, LoadsOnceFromTheBinaryData)
{
    const auto& c = GetParam();
    const auto typeface = c.get();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), c.family);
    EXPECT_EQ (typeface->getStyle(), c.style);
    // Compares raw pointers, so equal but separately built typefaces would fail.
    EXPECT_EQ (c.get().get(), typeface.get()) << "a second call must not build another typeface";
}

TEST_P (EmbeddedTypeface, SameTypefaceFromEveryThread)
{
    const auto& c = GetParam();
    std::vector<juce::Typeface*> seen (4, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&c, &seen, i] { seen[i] = c.get().get(); });
    for (auto& t : threads)
        t.join();
    for (auto* t : seen)
        EXPECT_EQ (t, c.get().get());
}

INSTANTIATE_TEST_SUITE_P (Fonts, EmbeddedTypeface,
                          ::testing::Values (TypefaceCase { "MyFontRegular", &fonts::myFontRegular, "Open Sans", "Regular" },
                                             TypefaceCase { "MyFontBold", &fonts::myFontBold, "Open Sans", "Bold" },
                                             TypefaceCase { "FontAwesome", &fonts::fontAwesome, "FontAwesome", "Regular" }),
                          [] (const auto& param) { return std::string (param.param.label); });

TEST (FontHelpers, FontsKeepTheEmbeddedTypefaceAtAnyHeight)
{
    for (auto height : { 12.0f, 24.0f, 36.0f })
    {
        const auto regular = fonts::myFont (height);
        const auto bold = fonts::myFont (height, true);
        const auto icons = fonts::awesome (height);
        EXPECT_FLOAT_EQ (regular.getHeight(), height);
        EXPECT_FLOAT_EQ (bold.getHeight(), height);
        EXPECT_FLOAT_EQ (icons.getHeight(), height);
        EXPECT_EQ (regular.getTypefacePtr().get(), fonts::myFontRegular().get());
        EXPECT_EQ (bold.getTypefacePtr().get(), fonts::myFontBold().get());
        EXPECT_EQ (icons.getTypefacePtr().get(), fonts::fontAwesome().get());
    }
    // The bold font must measure wider than the regular one for the same text, showing the two
    // typefaces really differ.
    EXPECT_GT (fonts::myFont (24.0f, true).getStringWidthFloat ("HQ"), fonts::myFont (24.0f).getStringWidthFloat ("HQ"));
}

TEST (FontHelpers, IconTextIsOneCharacter)
{
    const auto text = fonts::iconText (fonts::icons::bellO);
    EXPECT_EQ (text.length(), 1);
    EXPECT_EQ (text[0], (juce::juce_wchar) 0xf0a2);
}

// Every exported icon must come from FontAwesome itself: a real, distinct outline per code point.
TEST (FontAwesomeGlyphs, EveryExportedIconHasItsOwnOutline)
{
    auto typeface = fonts::fontAwesome();
    std::set<juce::String> outlines;
    for (auto codePoint : fonts::icons::all)
    {
        juce::Path outline;
        ASSERT_TRUE (typeface->getOutlineForGlyph ((int) codePoint, outline)) << std::hex << codePoint;
        ASSERT_FALSE (outline.isEmpty()) << std::hex << codePoint;
        const auto bounds = outline.getBounds();
        EXPECT_GT (bounds.getHeight(), 0.3f) << std::hex << codePoint;
        EXPECT_GT (bounds.getWidth(), 0.3f) << std::hex << codePoint;
        outlines.insert (outline.toString());
    }
    EXPECT_EQ (outlines.size(), std::size (fonts::icons::all));
}

TEST (FontAwesomeGlyphs, HeaderCodePoints)
{
    EXPECT_EQ (fonts::icons::caretLeft, 0xf0d9);
    EXPECT_EQ (fonts::icons::caretRight, 0xf0da);
    EXPECT_EQ (fonts::icons::floppy, 0xf0c7);
    EXPECT_EQ (fonts::icons::times, 0xf00d);
    EXPECT_EQ (fonts::icons::random, 0xf074);
    EXPECT_EQ (fonts::icons::repeat, 0xf01e);
    EXPECT_EQ (fonts::icons::bellO, 0xf0a2);
}
} // namespace
