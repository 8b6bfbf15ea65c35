#include "EditorTestSupport.h"

using namespace brevane;
using vessmor::test::EditorFixture;

namespace
{
class SettingsWindowTest : public EditorFixture
{
protected:
    BV_SettingsWindow& settingsWindow() { return window().getSettingsWindow(); }
    SettingsGUI& gui() { return settingsWindow().getContent(); }
    BV_Plugin_Settings& settings() { return *processor->settings; }

    juce::File settingsFile() { return juce::File (settings().settingsPath + settings().settingsFileName); }
};

TEST_F (SettingsWindowTest, StartsHiddenAndShowsTheRecord)
{
    EXPECT_FALSE (settingsWindow().isShowing());
    EXPECT_FALSE (settingsWindow().getDocumentWindow().isOnDesktop());
    EXPECT_EQ (settingsWindow().getDocumentWindow().getName(), "Settings");

    const std::pair<SettingsGUI::Row, juce::String> rows[] = {
        { SettingsGUI::settingsRow, settings().settingsPath },
        { SettingsGUI::presetsRow, settings().presetsPath },
        { SettingsGUI::samplesRow, settings().samplesPath },
        { SettingsGUI::irRow, settings().irFilesPath },
    };
    for (const auto& [row, path] : rows)
    {
        EXPECT_EQ (gui().rows[(size_t) row].path, path);
        EXPECT_EQ (gui().rows[(size_t) row].pathBox.getText(), path);
        EXPECT_TRUE (gui().rows[(size_t) row].pathBox.isReadOnly());
    }

    EXPECT_EQ (gui().getWidth(), 400);
    EXPECT_EQ (gui().getHeight(), 300);
    EXPECT_EQ (gui().saveButton.getName(), "saveButton");
    EXPECT_EQ (gui().cancelButton.getName(), "cancelButton");
    EXPECT_EQ (gui().cancelButton.getBounds(), juce::Rectangle<int> (200, 260, 80, 24));
}

TEST_F (SettingsWindowTest, BrowsingAFolderGivesAPathEndingInASlash)
{
    const auto chosen = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vessmor-presets-x");
    dialogs.folderAnswers.push_back (chosen);

    auto& row = gui().rows[SettingsGUI::presetsRow];
    row.browseButton.triggerClick();
    ASSERT_TRUE (vessmor::test::dispatchUntil ([&] { return ! dialogs.asked.isEmpty(); }));

    EXPECT_EQ (row.path, chosen.getFullPathName() + "/");
    EXPECT_EQ (row.pathBox.getText(), row.path);
    ASSERT_EQ (dialogs.asked.size(), 1);
    EXPECT_TRUE (dialogs.asked[0].startsWith ("folder: Select new path... | "
                                              + juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName()));
}

TEST_F (SettingsWindowTest, CancelledFolderChoiceKeepsTheRow)
{
    auto& row = gui().rows[SettingsGUI::irRow];
    const auto before = row.path;
    row.browseButton.triggerClick();
    ASSERT_TRUE (vessmor::test::dispatchUntil ([&] { return ! dialogs.asked.isEmpty(); }));
    EXPECT_EQ (row.path, before);
}

TEST_F (SettingsWindowTest, SaveWritesTheRecordAndAsksForARestart)
{
    const auto originalPresets = settings().presetsPath;
    const auto newPresets = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName() + "/other-presets/";
    gui().rows[SettingsGUI::presetsRow].setPath (newPresets);
    gui().guiSizeToggle.setToggleState (true, juce::dontSendNotification);
    gui().newsfeedToggle.setToggleState (true, juce::dontSendNotification);

    gui().saveSettings();

    EXPECT_EQ (settings().presetsPath, newPresets);
    EXPECT_TRUE (settings().guiSizeSaved);
    EXPECT_TRUE (settings().newsfeedDisabled);
    EXPECT_FALSE (settings().usingLegacyParameters);
    EXPECT_FALSE (settingsWindow().isShowing());
    EXPECT_EQ (dialogs.asked, juce::StringArray ({ "message: Vessmor | Please, restart your DAW to apply the new saved settings." }));

    const auto xml = juce::parseXML (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetsPath"), newPresets);
    EXPECT_EQ (xml->getStringAttribute ("guiSizeSaved"), "1");
    EXPECT_EQ (xml->getStringAttribute ("newsfeedDisabled"), "1");

    // Put the shared file back for the tests that follow.
    settings().guiSizeSaved = false;
    settings().newsfeedDisabled = false;
    settings().presetsPath = originalPresets;
    settings().save();
}

TEST_F (SettingsWindowTest, CancelChangesNothingButKeepsTheUnsavedChoices)
{
    const auto fileBefore = settingsFile().loadFileAsString();
    gui().legacyToggle.setToggleState (true, juce::dontSendNotification);

    // Visible as far as the component goes; headless, it never joins the desktop.
    settingsWindow().getDocumentWindow().setVisible (true);
    gui().cancelButton.triggerClick();
    ASSERT_TRUE (vessmor::test::dispatchUntil ([&] { return ! settingsWindow().isShowing(); }));

    EXPECT_FALSE (settings().usingLegacyParameters);
    EXPECT_EQ (settingsFile().loadFileAsString(), fileBefore);
    EXPECT_TRUE (dialogs.asked.isEmpty());
    EXPECT_TRUE (gui().legacyToggle.getToggleState());
}

TEST_F (SettingsWindowTest, ANewEditorStartsAgainFromTheRecord)
{
    gui().legacyToggle.setToggleState (true, juce::dontSendNotification);
    closeEditor();
    openEditor();
    EXPECT_FALSE (gui().legacyToggle.getToggleState());
}
} // namespace
