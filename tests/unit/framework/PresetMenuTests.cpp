/*
 * Tests for BV_PresetMenu, the combo box wrapped around a BV_PresetLibrary, checking the JUCE
 * popup it builds, its key handling and how a selection reaches the sound. The fixture writes
 * presets into the temporary folder from the settings. initialise calls initialiseForEditor and
 * then pumps the message loop until the library's first scan is no longer pending. Loads arrive
 * through the message loop, so tests run it before checking the depth.
 */
#include "MessageLoop.h"
#include "FakePresetTarget.h"
#include "FrameworkTestSupport.h"
#include "framework/BV_PresetMenu.h"

#include <gtest/gtest.h>

using brevane::BV_PresetMenu;
using vessmor::test::TemporaryFolder;
using vessmor::test::writeText;

namespace
{

class PresetMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.initialise();
        presets = juce::File (settings.presetsPath);
    }

    void addPreset (const juce::String& relativeName, float depth)
    {
        writeText (presets.getChildFile (relativeName + ".bvp"),
                   "<Vessmor_Preset presetName=\"" + relativeName.fromLastOccurrenceOf ("/", false, false)
                       + "\" Depth=\"" + juce::String (depth) + "\"/>");
    }

    // Collects only top-level items, since the iterator is told not to recurse; the pointers point
    // into the given menu and stay valid only as long as it lives.
    static std::vector<const juce::PopupMenu::Item*> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<const juce::PopupMenu::Item*> items;
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
            items.push_back (&it.getItem());
        return items;
    }

    float depth() const { return target.depth; }

    // The editor's start, and the scan it starts, done.
    static void initialise (BV_PresetMenu& menu)
    {
        menu.initialiseForEditor();
        // The wait is capped at 500 short runs, so a scan that never finishes fails the assertion
        // rather than hanging the test.
        for (int i = 0; i < 500 && menu.getLibrary().isFirstScanPending(); ++i)
            vessmor::test::runMessageLoop (10);
        ASSERT_FALSE (menu.getLibrary().isFirstScanPending());
    }

    TemporaryFolder folder;
    brevane::BV_Plugin_Settings settings { folder.root };
    vessmor::test::FakePresetTarget target;
    vessmor::test::ScriptedDialogs dialogs;
    juce::File presets;
};

TEST_F (PresetMenu, PopupNestsFoldersAndEndsWithOpenFolder)
{
    addPreset ("10 Pad", 0.1f);
    addPreset ("2 Lead", 0.2f);
    addPreset ("Bass/a", 0.3f);
    presets.getChildFile ("Empty").createDirectory();

    BV_PresetMenu menu (target, settings);
    initialise (menu);
    // Index 1 is "2 Lead", whose item must carry the tick.
    menu.getLibrary().selectIndex (1);

    const auto popup = menu.buildPopupMenu();
    const auto items = itemsOf (popup);
    // Bass, Empty, "2 Lead", "10 Pad", a separator and "Open presets folder".
    ASSERT_EQ (items.size(), 6u);

    EXPECT_EQ (items[0]->text, "Bass");
    ASSERT_NE (items[0]->subMenu, nullptr);
    EXPECT_TRUE (items[0]->isEnabled);
    const auto inner = itemsOf (*items[0]->subMenu);
    ASSERT_EQ (inner.size(), 1u);
    EXPECT_EQ (inner[0]->text, "a");
    EXPECT_EQ (inner[0]->itemID, 1);

    EXPECT_EQ (items[1]->text, "Empty");
    ASSERT_NE (items[1]->subMenu, nullptr);
    EXPECT_FALSE (items[1]->isEnabled);

    EXPECT_EQ (items[2]->text, "2 Lead");
    EXPECT_EQ (items[2]->itemID, 2);
    EXPECT_TRUE (items[2]->isTicked);
    EXPECT_EQ (items[3]->text, "10 Pad");
    EXPECT_EQ (items[3]->itemID, 3);
    EXPECT_FALSE (items[3]->isTicked);

    EXPECT_TRUE (items[4]->isSeparator);
    EXPECT_EQ (items[5]->text, "Open presets folder");
    EXPECT_EQ (items[5]->itemID, brevane::BV_PresetLibrary::openFolderItemId);
}

TEST_F (PresetMenu, EmptyFolderLeavesOnlyOpenFolder)
{
    BV_PresetMenu menu (target, settings);
    initialise (menu);

    // JUCE drops a separator that would open the menu.
    const auto popup = menu.buildPopupMenu();
    const auto items = itemsOf (popup);
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0]->text, "Open presets folder");
    EXPECT_EQ (items[0]->itemID, brevane::BV_PresetLibrary::openFolderItemId);
    // With no preset, the box shows no text, falls back to "Default", and keeps the component name
    // "presetMenu".
    EXPECT_EQ (menu.getText(), "");
    EXPECT_EQ (menu.getTextWhenNothingSelected(), "Default");
    EXPECT_EQ (menu.getName(), "presetMenu");
}

TEST_F (PresetMenu, KeysNeverChangeTheSelection)
{
    addPreset ("a", 0.1f);
    addPreset ("b", 0.2f);
    BV_PresetMenu menu (target, settings);
    initialise (menu);

    // keyPressed returns false for arrows and return, so keys never move the selection.
    EXPECT_FALSE (menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_FALSE (menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

TEST_F (PresetMenu, SelectionLoadsThroughTheComboBoxsAsynchronousChange)
{
    addPreset ("a", 0.1f);
    addPreset ("b", 0.2f);
    target.name = "a";

    BV_PresetMenu menu (target, settings);
    int loads = 0;
    menu.getLibrary().onPresetLoaded = [&loads] { ++loads; };

    initialise (menu);
    EXPECT_EQ (menu.getText(), "a");

    // The text changes at once, but the load waits for the message loop, so depth still holds the
    // fake's starting 0.5.
    menu.getLibrary().selectIndex (1);
    EXPECT_EQ (menu.getText(), "b");
    EXPECT_FLOAT_EQ (depth(), 0.5f);

    vessmor::test::runMessageLoop (50);
    EXPECT_FLOAT_EQ (depth(), 0.2f);
    // onPresetLoaded fired exactly once for that selection.
    EXPECT_EQ (loads, 1);

    // The mark changes the text but reloads nothing.
    target.depth = 0.7f;
    menu.getLibrary().markModified();
    vessmor::test::runMessageLoop (50);
    EXPECT_EQ (menu.getText(), "b*");
    EXPECT_FLOAT_EQ (depth(), 0.7f);
    // The count is still one, so the text change from the mark triggered no load.
    EXPECT_EQ (loads, 1);
}

} // namespace
