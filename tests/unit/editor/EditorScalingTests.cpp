/*
 * Checks how the editor sizes and scales its fixed design, which is drawn through a uniform scale
 * transform equal to the editor width over 1400. A size can come from the logo menu, the resize
 * corner, the host through the constrainer, or, on opening, from either the settings' saved size
 * or the processor's remembered size. Most cases run on EditorFixture's processor and editor. The
 * initial-size cases build their own processor so its fields are set before createEditor runs.
 */
#include "EditorTestSupport.h"

#include "editor/BV_EditorLayout.h"

using namespace brevane;
using vessmor::test::EditorFixture;

namespace
{
using EditorScaling = EditorFixture;

// A width of 700 at scale 0.5 means a 1400-wide design, and the 20-pixel corner sits flush at the
// bottom right: 700 − 20 = 680 and 540 − 20 = 520.
TEST_F (EditorScaling, OpensAtDefaultSizeShowingTheDesignAtHalfScale)
{
    EXPECT_EQ (editor->getWidth(), 700);
    EXPECT_EQ (editor->getHeight(), 540);
    EXPECT_FLOAT_EQ (editor->getScale(), 0.5f);
    EXPECT_TRUE (window().getTransform() == juce::AffineTransform::scale (0.5f));
    EXPECT_EQ (editor->getCorner().getBounds(), juce::Rectangle<int> (680, 520, 20, 20));
}

struct SizeItemCase
{
    int itemId;
    int width, height;
    float scale;
};

// Runs the fixture once for each SizeItemCase listed below.
class EditorSizeItems : public EditorFixture, public ::testing::WithParamInterface<SizeItemCase> {};

TEST_P (EditorSizeItems, LogoMenuSizeScalesTheDesignAndIsRemembered)
{
    const auto& c = GetParam();
    // Moving the editor first shows that a menu size keeps the top-left at (30, 40) and changes
    // only the width and height.
    editor->setTopLeftPosition (30, 40);
    window().performLogoMenuItem (c.itemId);

    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (30, 40, c.width, c.height));
    EXPECT_FLOAT_EQ (editor->getScale(), c.scale);
    EXPECT_TRUE (window().getTransform() == juce::AffineTransform::scale (c.scale));
    EXPECT_EQ (editor->getCorner().getBounds(), juce::Rectangle<int> (c.width - 20, c.height - 20, 20, 20));
    // The processor's newCurrentWidth and newCurrentHeight carry the chosen size, and a reopened
    // editor takes it from there when the saved-size option is off.
    EXPECT_EQ (processor->newCurrentWidth.load(), c.width);
    EXPECT_EQ (processor->newCurrentHeight.load(), c.height);
}

// The small size is 466 × 360, so its scale is kept as the exact fraction 466 / 1400 (about 0.333)
// rather than a rounded number.
INSTANTIATE_TEST_SUITE_P (EditorScaling, EditorSizeItems, ::testing::Values (
    SizeItemCase { layout::smallSizeItem,   466, 360,  466.0f / 1400.0f },
    SizeItemCase { layout::defaultSizeItem, 700, 540,  0.5f },
    SizeItemCase { layout::bigSizeItem,     1050, 810, 0.75f }));

TEST_F (EditorScaling, SizeItemChosenThroughTheMenuLeavesNoSelection)
{
    // Cast to ComboBox so the case can set the selection silently and call comboBoxChanged itself,
    // with no asynchronous notification to wait for.
    auto& menu = static_cast<juce::ComboBox&> (window().getLogoMenu());

    // After the first round the selection is back at 0, so picking the big size a second time is
    // again a change and must resize once more from 700 × 540.
    for (int round = 0; round < 2; ++round)
    {
        editor->setSize (700, 540);
        menu.setSelectedId (layout::bigSizeItem, juce::dontSendNotification);
        window().comboBoxChanged (&menu);
        EXPECT_EQ (editor->getWidth(), 1050) << "round " << round;
        EXPECT_EQ (menu.getSelectedId(), 0);
    }
}

TEST_F (EditorScaling, ConstrainerKeepsLimitsAndAspectRatio)
{
    auto* constrainer = static_cast<juce::AudioProcessorEditor&> (*editor).getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    auto& c = *constrainer;
    EXPECT_EQ (c.getMinimumWidth(), 466);
    EXPECT_EQ (c.getMaximumWidth(), 1050);
    EXPECT_EQ (c.getMinimumHeight(), 360);
    EXPECT_EQ (c.getMaximumHeight(), 810);
    // This is 700 / 540, equal to 1050 / 810, at float precision, so every size the constrainer
    // allows keeps the default proportions.
    EXPECT_DOUBLE_EQ (c.getFixedAspectRatio(), 1.296296238899231);
    EXPECT_TRUE (editor->isResizable());

    // What the corner and the host go through.
    editor->setBoundsConstrained ({ 0, 0, 2000, 2000 });
    EXPECT_EQ (editor->getWidth(), 1050);
    EXPECT_EQ (editor->getHeight(), 810);
    editor->setBoundsConstrained ({ 0, 0, 100, 100 });
    // Only lower bounds are checked, because fitting the ratio can push one side above its
    // minimum.
    EXPECT_GE (editor->getWidth(), 466);
    EXPECT_GE (editor->getHeight(), 360);
}

TEST_F (EditorScaling, DoubleClickOnTheCornerReturnsToDefaultSize)
{
    editor->setBounds (5, 6, 1050, 810);
    auto& corner = editor->getCorner();
    EXPECT_EQ (corner.getDoubleClickWidth(), 700);
    EXPECT_EQ (corner.getDoubleClickHeight(), 540);
    // The corner is invisible until the mouse enters it. It is fully opaque while hovered and back
    // to 0 after it leaves.
    EXPECT_FLOAT_EQ (corner.getAlpha(), 0.0f);

    // A synthetic event on the corner with a click count of 2, passed straight to the corner's
    // handlers rather than through the desktop.
    const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, &corner, &corner, juce::Time(), {}, juce::Time(), 2, false);
    corner.mouseEnter (event);
    EXPECT_FLOAT_EQ (corner.getAlpha(), 1.0f);
    corner.mouseDoubleClick (event);
    // The double-click applies the corner's stored 700 × 540 and keeps the position (5, 6).
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (5, 6, 700, 540));
    corner.mouseExit (event);
    EXPECT_FLOAT_EQ (corner.getAlpha(), 0.0f);
}

//==============================================================================
struct InitialSizeCase
{
    const char* name;
    bool guiSizeSaved;
    int savedWidth, savedHeight;
    int stateWidth, stateHeight;
    int expectedWidth, expectedHeight;
};

// A plain TestWithParam with its own processor in each case, since the sizes must be in place
// before createEditor.
class EditorInitialSize : public ::testing::TestWithParam<InitialSizeCase> {};

TEST_P (EditorInitialSize, FollowsTheSaveGuiSizeOptionAndStaysWithinLimits)
{
    const auto& c = GetParam();
    VessmorAudioProcessor processor;
    processor.settings->guiSizeSaved = c.guiSizeSaved;
    processor.settings->savedWidth = c.savedWidth;
    processor.settings->savedHeight = c.savedHeight;
    processor.newCurrentWidth = c.stateWidth;
    processor.newCurrentHeight = c.stateHeight;

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_EQ (editor->getWidth(), c.expectedWidth);
    EXPECT_EQ (editor->getHeight(), c.expectedHeight);
}

// With the option off, the processor's size is used, clamped to 466–1050 by 360–810. With it on,
// the saved size goes through the constrainer. For example, 960 × 540 keeps its width and gets 960
// / 1.2963 ≈ 740.6, rounded to 741. 0 × −4 is raised to the 360 minimum height, giving 360 ×
// 1.2963 ≈ 466.7, rounded to 467. 5000 × 5000 is capped at 1050 × 810.
INSTANTIATE_TEST_SUITE_P (EditorScaling, EditorInitialSize, ::testing::Values (
    InitialSizeCase { "stateSize",            false, 1050, 810, 933, 720, 933, 720 },
    InitialSizeCase { "savedSize",            true,  1050, 810, 700, 540, 1050, 810 },
    // Stored sizes off the pedal's proportions go through the constrainer, as a resize would:
    // otherwise the window shows the pedal scaled by its width with the bottom cut off.
    InitialSizeCase { "savedSizeDefault",     true,  960,  540, 700, 540, 960, 741 },
    InitialSizeCase { "savedSizeWide",        true,  1050, 360, 700, 540, 1050, 810 },
    // An empty "savedWidth" reads as 0; such an editor could never be grabbed again.
    InitialSizeCase { "savedSizeZero",        true,  0,    -4,  700, 540, 467, 360 },
    InitialSizeCase { "stateSizeTooLarge",    false, 0,    0,   5000, 5000, 1050, 810 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (EditorScaling, SaveGuiSizeRoundTripsThroughTheSettingsFile)
{
    // Switched on and saved as the settings window does; closing the editor writes the size.
    processor->settings->guiSizeSaved = true;
    // Only the guiSizeSaved field is written, so the file has the option on before the editor
    // closes.
    ASSERT_TRUE (processor->settings->save (brevane::BV_Plugin_Settings::guiSizeSavedField));
    editor->setSize (1050, 810);
    // With the option on, closing the editor stores 1050 × 810 into the settings record and its
    // file.
    closeEditor();

    EXPECT_EQ (processor->settings->savedWidth, 1050);
    EXPECT_EQ (processor->settings->savedHeight, 810);

    // A new instance reads the file the closing editor wrote.
    VessmorAudioProcessor second;
    EXPECT_TRUE (second.settings->guiSizeSaved);
    std::unique_ptr<juce::AudioProcessorEditor> reopened (second.createEditor());
    EXPECT_EQ (reopened->getWidth(), 1050);
    EXPECT_EQ (reopened->getHeight(), 810);
    // The reopened editor is destroyed before its processor, which goes out of scope at the end of
    // the case.
    reopened.reset();

    // Saving the record with the option off leaves the settings file with it off again. openEditor
    // gives the fixture back the editor that was closed above.
    second.settings->guiSizeSaved = false;
    second.settings->save();
    openEditor();
}

TEST_F (EditorScaling, WithoutSaveGuiSizeTheSizeComesFromTheProcessor)
{
    processor->settings->guiSizeSaved = false;
    const auto savedBefore = processor->settings->savedWidth;
    editor->setSize (1050, 810);
    closeEditor();
    // With the option off, closing the editor leaves savedWidth untouched.
    EXPECT_EQ (processor->settings->savedWidth, savedBefore);

    openEditor();
    // The size comes from the processor's newCurrentWidth and newCurrentHeight, which the editor
    // set when it was resized.
    EXPECT_EQ (editor->getWidth(), 1050);
    EXPECT_EQ (editor->getHeight(), 810);
}
} // namespace
