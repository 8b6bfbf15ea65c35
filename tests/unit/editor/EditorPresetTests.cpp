#include "EditorTestSupport.h"

#include "../framework/FrameworkTestSupport.h"

using namespace brevane;
using vessmor::test::EditorFixture;

namespace
{
// The header's preset buttons with a presets folder of two files.
class EditorPresets : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        closeEditor();

        for (const auto* name : { "Alpha", "Beta" })
            vessmor::test::writeText (folder / (juce::String (name) + ".bvp"),
                                      "<Vessmor_Preset presetName=\"" + juce::String (name) + "\"/>");

        originalPresetsPath = processor->settings->presetsPath;
        processor->settings->presetsPath = folder.root.getFullPathName() + "/";
        openEditor();
        ASSERT_TRUE (vessmor::test::dispatchUntil ([this] { return ! window().getPresetMenu().getLibrary().isFirstScanPending(); }));

        // The editor opened right after the processor, so its first tick reselects the
        // processor's preset; let it happen now rather than in the middle of a click.
        editor->timerCallback();
    }

    void TearDown() override
    {
        processor->settings->presetsPath = originalPresetsPath;
        EditorFixture::TearDown();
    }

    // A header button click, then the selector's asynchronous change that loads the preset.
    void click (BV_TextButton& button)
    {
        auto& library = window().getPresetMenu().getLibrary();
        const auto indexBefore = library.getCurrentIndex();
        static_cast<juce::Button&> (button).triggerClick();
        vessmor::test::dispatchUntil ([&] { return library.getCurrentIndex() != indexBefore
                                                   && processor->getCurrentPresetName() == library.getShownText(); });
    }

    vessmor::test::TemporaryFolder folder;
    juce::String originalPresetsPath;
};

TEST_F (EditorPresets, NextAndPreviousLoadThePresetAndTheWindowKeepsItsName)
{
    auto& library = window().getPresetMenu().getLibrary();
    ASSERT_EQ (library.getPresetNames(), juce::StringArray ({ "Alpha", "Beta" }));

    click (window().getNextButton());
    const auto first = processor->getCurrentPresetName();
    click (window().getNextButton());
    const auto second = processor->getCurrentPresetName();

    EXPECT_NE (first, second);
    EXPECT_TRUE (library.getPresetNames().contains (first)) << first;
    EXPECT_TRUE (library.getPresetNames().contains (second)) << second;
    EXPECT_EQ (window().getCurrentPresetName(), second);
    EXPECT_EQ (static_cast<juce::ComboBox&> (window().getPresetMenu()).getText(), second);

    click (window().getPrevButton());
    EXPECT_EQ (processor->getCurrentPresetName(), first);
    EXPECT_EQ (window().getCurrentPresetName(), first);
}

// A program chosen in the host's own preset list shows in the open window's selector.
TEST_F (EditorPresets, AProgramChosenInTheHostShowsInTheSelector)
{
    processor->setCurrentProgram (3);
    editor->timerCallback();

    EXPECT_EQ (static_cast<juce::ComboBox&> (window().getPresetMenu()).getText(), "03 - Slow Lush");
    EXPECT_EQ (window().getCurrentPresetName(), "03 - Slow Lush");
    EXPECT_FLOAT_EQ (parameter (kDepth).getValue(), 0.8f);
}

TEST_F (EditorPresets, AUserChangeAfterALoadShowsTheModifiedMark)
{
    click (window().getNextButton());
    const auto name = processor->getCurrentPresetName();

    window().buttonClicked (&window().getSyncButton());
    vessmor::test::dispatchUntil ([&] { return static_cast<juce::ComboBox&> (window().getPresetMenu()).getText().endsWith ("*"); });

    EXPECT_EQ (static_cast<juce::ComboBox&> (window().getPresetMenu()).getText(), name + "*");
    // The mark is not a new selection: nothing is loaded over the change.
    EXPECT_EQ (processor->getCurrentPresetName(), name);
}
} // namespace

namespace
{
// A host may close the editor, or the whole instance, while a question is up; the answer that
// comes afterwards must change nothing and touch nothing that is gone.
class EditorClosedUnderADialog : public EditorPresets, public ::testing::WithParamInterface<bool> {};

TEST_P (EditorClosedUnderADialog, LateAnswersChangeNothing)
{
    const auto closeTheInstanceToo = GetParam();
    click (window().getNextButton()); // a listed preset, which Delete and Reset act on
    dialogs.holdAnswers = true;
    dialogs.okAnswer = true;

    for (auto* button : { &window().getDelButton(), &window().getResetButton(), &window().getSaveButton() })
    {
        const auto asked = dialogs.asked.size();
        static_cast<juce::Button*> (button)->triggerClick();
        ASSERT_TRUE (vessmor::test::dispatchUntil ([&] { return dialogs.asked.size() > asked; }));
    }

    closeEditor();
    if (closeTheInstanceToo)
        processor.reset();

    dialogs.answerHeld();

    EXPECT_EQ (folder.root.findChildFiles (juce::File::findFiles, false, "*.bvp").size(), 2);

    if (processor == nullptr)
        processor = std::make_unique<VessmorAudioProcessor>();
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorClosedUnderADialog, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? std::string ("InstanceClosed") : std::string ("EditorClosed"); });
} // namespace
