/*
 * Drives the settings window owned by the plug-in window: rows of folder paths, toggles, browse,
 * save and cancel. Each case gets a temporary data folder exported as XDG_DATA_HOME, and
 * RecordingDialogs supplies folder choices and records every message. Results are checked three
 * ways: in the live settings record, in the XML file on disk, and in a freshly initialised
 * BV_Plugin_Settings standing for the next start. Browse clicks are handled through the message
 * loop, so the cases wait on the dialog record before reading a row.
 */
#include "EditorTestSupport.h"

#include "../framework/FrameworkTestSupport.h"
#include "framework/BV_FrameworkFiles.h"

using namespace brevane;
using vessmor::test::EditorFixture;

namespace
{
// The editor's settings window, over a data folder of its own: these tests save and move the
// settings file.
class SettingsWindowTest : public EditorFixture
{
protected:
    BV_SettingsWindow& settingsWindow() { return window().getSettingsWindow(); }
    SettingsGUI& gui() { return settingsWindow().getContent(); }
    BV_Plugin_Settings& settings() { return *processor->settings; }

    // The settings path ends in a slash, so plain concatenation with the file name gives the file.
    juce::File settingsFile() { return juce::File (settings().settingsPath + settings().settingsFileName); }

    // What the plug-in reads when it is loaded again.
    BV_Plugin_Settings nextStart()
    {
        // A separate record initialised from disk, with none of this processor's in-memory state.
        BV_Plugin_Settings next;
        next.initialise();
        return next;
    }

    void chooseFolder (SettingsGUI::Row row, const juce::File& folder)
    {
        // Compared with the count before the click, since earlier dialogs may already be recorded.
        const auto asked = dialogs.asked.size();
        dialogs.folderAnswers.push_back (folder);
        // The queued folder is handed over only once the message loop runs the click below.
        gui().rows[(size_t) row].browseButton.triggerClick();
        ASSERT_TRUE (vessmor::test::dispatchUntil ([&] { return dialogs.asked.size() > asked; }));
    }

    // Members are built before SetUp creates the processor, so its settings already see the
    // temporary data folder. They are also destroyed only after TearDown.
    vessmor::test::TemporaryFolder data;
    vessmor::test::ScopedEnvironment dataHome { "XDG_DATA_HOME", data.root.getFullPathName() };
};

TEST_F (SettingsWindowTest, StartsHiddenAndShowsTheRecord)
{
    EXPECT_FALSE (settingsWindow().isShowing());
    // The document window exists but has never joined the desktop.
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

    // The chosen folder comes back with a trailing "/", the same form as the record's paths.
    EXPECT_EQ (row.path, chosen.getFullPathName() + "/");
    EXPECT_EQ (row.pathBox.getText(), row.path);
    ASSERT_EQ (dialogs.asked.size(), 1);
    // The chooser starts at the user's home folder.
    EXPECT_TRUE (dialogs.asked[0].startsWith ("folder: Select new path... | "
                                              + juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName()));
}

TEST_F (SettingsWindowTest, CancelledFolderChoiceKeepsTheRow)
{
    auto& row = gui().rows[SettingsGUI::irRow];
    const auto before = row.path;
    // With no folder queued, the recording dialog answers with a default juce::File, which acts as
    // a cancelled chooser.
    row.browseButton.triggerClick();
    ASSERT_TRUE (vessmor::test::dispatchUntil ([&] { return ! dialogs.asked.isEmpty(); }));
    EXPECT_EQ (row.path, before);
}

TEST_F (SettingsWindowTest, SaveWritesTheRecordAndAsksForARestart)
{
    const auto newPresets = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName() + "/other-presets/";
    gui().rows[SettingsGUI::presetsRow].setPath (newPresets);
    gui().guiSizeToggle.setToggleState (true, juce::dontSendNotification);
    gui().newsfeedToggle.setToggleState (true, juce::dontSendNotification);

    // Called directly rather than through the save button, so no message loop is needed.
    gui().saveSettings();

    EXPECT_EQ (settings().presetsPath, newPresets);
    EXPECT_TRUE (settings().guiSizeSaved);
    EXPECT_TRUE (settings().newsfeedDisabled);
    EXPECT_FALSE (settings().usingLegacyParameters);
    EXPECT_FALSE (settingsWindow().isShowing());
    // The only dialog is the restart message, and the window is hidden after a successful save.
    EXPECT_EQ (dialogs.asked, juce::StringArray ({ "message: Vessmor | Please, restart your DAW to apply the new saved settings." }));

    const auto xml = juce::parseXML (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetsPath"), newPresets);
    // Booleans are stored as "1".
    EXPECT_EQ (xml->getStringAttribute ("guiSizeSaved"), "1");
    EXPECT_EQ (xml->getStringAttribute ("newsfeedDisabled"), "1");
}

TEST_F (SettingsWindowTest, SaveWritesOnlyWhatTheWindowChanged)
{
    // Since this instance started: a hand edit, and another instance's change.
    auto xml = juce::parseXML (settingsFile());
    ASSERT_NE (xml, nullptr);
    // A hand edit to a field the window does not show.
    xml->setAttribute ("newsfeedBaseUrl", "http://127.0.0.1:9/");
    ASSERT_TRUE (brevane::writeXmlFile (*xml, settingsFile()));

    BV_Plugin_Settings other;
    other.initialise();
    other.presetsPath = data.root.getFullPathName() + "/other-presets/";
    // Another instance writes only presetsPath, while this window's row still holds the old path.
    ASSERT_TRUE (other.save (BV_Plugin_Settings::presetsPathField));

    gui().legacyToggle.setToggleState (true, juce::dontSendNotification);
    // Only the legacy flag changed in the window, so the next start must see it together with both
    // outside edits rather than the window's stale copies.
    gui().saveSettings();

    const auto next = nextStart();
    EXPECT_TRUE (next.usingLegacyParameters);
    EXPECT_EQ (next.newsfeedBaseUrl, "http://127.0.0.1:9/");
    EXPECT_EQ (next.presetsPath, other.presetsPath);
}

TEST_F (SettingsWindowTest, AMovedSettingsFolderIsWhereTheNextStartReadsEverySetting)
{
    // Dividing data by a name gives a child of the temporary root.
    const auto moved = data / "Synced Settings";
    moved.createDirectory();
    const auto presets = data.root.getFullPathName() + "/My Presets/";

    chooseFolder (SettingsGUI::settingsRow, moved);
    gui().rows[SettingsGUI::presetsRow].setPath (presets);
    gui().guiSizeToggle.setToggleState (true, juce::dontSendNotification);
    gui().saveSettings();

    EXPECT_EQ (dialogs.asked[dialogs.asked.size() - 1], "message: Vessmor | Please, restart your DAW to apply the new saved settings.");
    // Saving writes Vessmor.bvs into the newly chosen settings folder.
    EXPECT_TRUE (moved.getChildFile ("Vessmor.bvs").existsAsFile());

    // Closing the editor saves its size into the moved file too.
    editor->setSize (1050, 810);
    closeEditor();

    const auto next = nextStart();
    // The next start finds the moved folder and reads the presets path, the option and the size
    // from the file there.
    EXPECT_EQ (next.settingsPath, moved.getFullPathName() + "/");
    EXPECT_EQ (next.presetsPath, presets);
    EXPECT_TRUE (next.guiSizeSaved);
    EXPECT_EQ (next.savedWidth, 1050);
    EXPECT_EQ (next.savedHeight, 810);
    // openEditor gives the fixture an editor again after the close above.
    openEditor();
}

TEST_F (SettingsWindowTest, AFailedSaveSaysSoAndChangesNothing)
{
    const auto fileBefore = settingsFile().loadFileAsString();
    // A copy of the whole record, compared field by field below.
    const auto recordBefore = settings();
    const auto gone = data / "gone";
    gone.createDirectory();

    chooseFolder (SettingsGUI::settingsRow, gone);
    gui().newsfeedToggle.setToggleState (true, juce::dontSendNotification);
    // The folder is deleted after it was chosen, so the write to it fails.
    gone.deleteRecursively();

    // Made visible so the check below can show that a failed save keeps the window open.
    settingsWindow().getDocumentWindow().setVisible (true);
    gui().saveSettings();

    EXPECT_EQ (dialogs.asked[dialogs.asked.size() - 1],
               "message: Vessmor | The settings could not be saved to\n" + gone.getFullPathName() + "/Vessmor.bvs");
    EXPECT_TRUE (settingsWindow().isShowing());
    // A count of 0 means no field of the live record took the unsaved values.
    EXPECT_EQ (settings().fieldsDifferingFrom (recordBefore), 0u);
    EXPECT_EQ (settingsFile().loadFileAsString(), fileBefore);
    // The row still shows the failed choice after the failed save.
    EXPECT_EQ (gui().rows[SettingsGUI::settingsRow].path, gone.getFullPathName() + "/");
    EXPECT_FALSE (nextStart().newsfeedDisabled);
}

// The host closed the editor while the folder chooser was up: its answer has no row to fill.
TEST_F (SettingsWindowTest, AFolderChosenAfterTheEditorClosedChangesNothing)
{
    const auto fileBefore = settingsFile().loadFileAsString();
    // Held answers let the editor close between the question and its answer.
    dialogs.holdAnswers = true;
    dialogs.folderAnswers.push_back (data.root);
    gui().rows[SettingsGUI::presetsRow].browseButton.triggerClick();
    ASSERT_TRUE (vessmor::test::dispatchUntil ([&] { return dialogs.asked.size() == 1; }));

    closeEditor();
    // The held answer runs after the row that asked for it has been destroyed.
    dialogs.answerHeld();

    EXPECT_EQ (settingsFile().loadFileAsString(), fileBefore);
    openEditor();
    // The new editor's presets row does not carry the late answer.
    EXPECT_NE (gui().rows[SettingsGUI::presetsRow].path, data.root.getFullPathName() + "/");
}

TEST_F (SettingsWindowTest, CancelChangesNothingButKeepsTheUnsavedChoices)
{
    const auto fileBefore = settingsFile().loadFileAsString();
    gui().legacyToggle.setToggleState (true, juce::dontSendNotification);

    // Visible as far as the component goes; headless, it never joins the desktop.
    settingsWindow().getDocumentWindow().setVisible (true);
    gui().cancelButton.triggerClick();
    // Cancel hides the window through the message loop.
    ASSERT_TRUE (vessmor::test::dispatchUntil ([&] { return ! settingsWindow().isShowing(); }));

    EXPECT_FALSE (settings().usingLegacyParameters);
    EXPECT_EQ (settingsFile().loadFileAsString(), fileBefore);
    EXPECT_TRUE (dialogs.asked.isEmpty());
    // Cancel leaves the window's toggle as it was set and changes only nothing in the record.
    EXPECT_TRUE (gui().legacyToggle.getToggleState());
}

TEST_F (SettingsWindowTest, ANewEditorStartsAgainFromTheRecord)
{
    gui().legacyToggle.setToggleState (true, juce::dontSendNotification);
    closeEditor();
    openEditor();
    // A new editor's window reads its toggles from the record, so the unsaved choice is gone.
    EXPECT_FALSE (gui().legacyToggle.getToggleState());
}
} // namespace
