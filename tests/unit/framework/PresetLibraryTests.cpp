/*
 * Unit tests for BV_PresetLibrary, run through a fixture that owns a fake preset target, settings
 * that point at a temporary presets folder, scripted dialogs and the library under test. Each test
 * writes .bvp files with addPreset and opens the editor side with openEditor or openEditorAt. It
 * then calls library methods and checks the shown text, the current index, the target's depth,
 * name, file, listIndex and modified flag, and the transcript in dialogs.asked. Dialogs answer
 * from the queued okAnswers and fileAnswers. With holdAnswers set, they wait until answerHeld, so
 * tests can answer late or after the library is gone.
 */
#include "FakePresetTarget.h"
#include "PresetLibraryFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

using brevane::BV_PresetLibrary;
using brevane::BV_PresetMenuEntry;
using vessmor::test::writeText;

namespace
{

class PresetLibrary : public vessmor::test::PresetLibraryFixture<vessmor::test::FakePresetTarget>
{
protected:
    // Depth is the one sound value the fake target carries: it changes only when a preset is
    // loaded, so it tells a load apart from a mere change of selection or text.
    float depth() const { return target.depth; }
    void setDepth (float value) { target.depth = value; }
};

//==============================================================================
TEST_F (PresetLibrary, ScanNumbersPresetsDepthFirstInNaturalOrder)
{
    // A slash in the name makes a sub-folder, and the second argument is the Depth written into
    // the file, which lets a later load be recognised by its value.
    addPreset ("10 Pad", 0.1f);
    addPreset ("2 Lead", 0.2f);
    addPreset ("Bass/a", 0.3f);

    // rescan fills the flat name and path lists, and scanForPopup builds the nested menu entries
    // from the same walk.
    library.rescan (settings.presetsPath);
    const auto entries = library.scanForPopup();

    ASSERT_EQ (entries.size(), 3u);
    EXPECT_TRUE (entries[0].isFolder);
    EXPECT_EQ (entries[0].text, "Bass");
    ASSERT_EQ (entries[0].subMenu.size(), 1u);
    EXPECT_EQ (entries[0].subMenu[0].text, "a");
    // Item IDs count from 1 in menu order, entering sub-menus, so the nested "a" takes 1 and the
    // top-level presets follow as 2 and 3; an ID minus one is an index into the flat lists.
    EXPECT_EQ (entries[0].subMenu[0].itemId, 1);
    EXPECT_EQ (entries[1].text, "2 Lead");
    EXPECT_EQ (entries[1].itemId, 2);
    EXPECT_EQ (entries[2].text, "10 Pad");
    EXPECT_EQ (entries[2].itemId, 3);

    // The flat list follows menu order and keeps only file names without folder or extension: "a"
    // from Bass comes first, and "2 Lead" precedes "10 Pad" because digits compare as numbers.
    EXPECT_EQ (library.getPresetNames(), (juce::StringArray { "a", "2 Lead", "10 Pad" }));
    // Paths, unlike names, are full paths with the .bvp extension, which is what tells namesakes
    // apart.
    EXPECT_EQ (library.getPresetPaths()[2], presets.getChildFile ("10 Pad.bvp").getFullPathName());
}

TEST_F (PresetLibrary, ScanIgnoresCaseAndKeepsFoldersAmongFiles)
{
    addPreset ("b", 0.1f);
    addPreset ("C", 0.1f);
    addPreset ("A", 0.1f);
    addPreset ("Bz/x", 0.1f);
    addPreset ("Track 10", 0.1f);
    addPreset ("Track 9", 0.1f);

    library.rescan (settings.presetsPath);
    // Case is ignored ("A", "b", "C"), the folder Bz sorts by its own name between b and C and
    // contributes "x" there, and "Track 9" precedes "Track 10".
    EXPECT_EQ (library.getPresetNames(), (juce::StringArray { "A", "b", "x", "C", "Track 9", "Track 10" }));
}

TEST_F (PresetLibrary, OtherFilesAreSkippedAndFoldersWithoutPresetsAreDisabled)
{
    addPreset ("Lead", 0.1f);
    writeText (presets.getChildFile ("notes.txt"), "not a preset");
    // Only names ending in .bvp count, so a backup with a further suffix is skipped like any text
    // file.
    writeText (presets.getChildFile ("Lead.bvp.bak"), "not a preset");
    presets.getChildFile ("Empty").createDirectory();
    // Folders are still listed when they hold no preset, but disabled; Outer is disabled because
    // its only child, Inner, is empty, and Inner shows disabled too.
    presets.getChildFile ("Outer/Inner").createDirectory();

    library.rescan (settings.presetsPath);
    const auto entries = library.scanForPopup();

    EXPECT_EQ (library.getPresetNames(), (juce::StringArray { "Lead" }));
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].text, "Empty");
    EXPECT_FALSE (entries[0].enabled);
    EXPECT_EQ (entries[1].text, "Lead");
    EXPECT_EQ (entries[2].text, "Outer");
    EXPECT_FALSE (entries[2].enabled);
    ASSERT_EQ (entries[2].subMenu.size(), 1u);
    EXPECT_FALSE (entries[2].subMenu[0].enabled);
}

TEST_F (PresetLibrary, MissingFolderGivesEmptyLists)
{
    // A folder that does not exist yields empty lists rather than an error.
    library.rescan (settings.presetsPath + "nowhere/");
    EXPECT_TRUE (library.scanForPopup().empty());
    EXPECT_TRUE (library.getPresetNames().isEmpty());
}

TEST_F (PresetLibrary, ScanTicksTheCurrentPreset)
{
    addPreset ("a", 0.1f);
    addPreset ("b", 0.2f);
    openEditorAt (1);

    const auto entries = library.scanForPopup();
    // With index 1 selected, only the entry for "b" carries the tick.
    EXPECT_FALSE (entries[0].ticked);
    EXPECT_TRUE (entries[1].ticked);
}

TEST_F (PresetLibrary, LinkBackToAnOuterFolderDoesNotRecurseForever)
{
    addPreset ("Bass/a", 0.1f);
    // The link Bass/loop points back to the presets folder itself, so following it would walk the
    // same tree again; "a" must still appear exactly once.
    ASSERT_EQ (symlink (presets.getFullPathName().toRawUTF8(),
                        presets.getChildFile ("Bass/loop").getFullPathName().toRawUTF8()), 0);

    library.rescan (settings.presetsPath);
    EXPECT_EQ (library.getPresetNames(), (juce::StringArray { "a" }));
}

TEST_F (PresetLibrary, PopupScanDropsPresetsDeletedSinceTheLastScan)
{
    addPreset ("a", 0.1f);
    addPreset ("b", 0.2f);
    const auto c = addPreset ("c", 0.3f);
    openEditorAt (1);

    // The selected "b" stays, but "c" vanishes after selection; scanForPopup re-reads the folder,
    // so the path list shrinks to two.
    c.deleteFile();
    library.scanForPopup();
    EXPECT_EQ (library.getPresetPaths().size(), 2);

    // Next from the last remaining preset wraps instead of stepping onto the vanished one.
    library.selectNext();
    // "b" is now the last of two at index 1, so next wraps to 0.
    EXPECT_EQ (library.getCurrentIndex(), 0);
    EXPECT_EQ (library.getShownText(), "a");
}

//==============================================================================
struct StepCase
{
    // List size, starting index, and the indices previous and next are expected to return.
    int count, index, previous, next;
};

class PresetStepping : public ::testing::TestWithParam<StepCase> {};

TEST_P (PresetStepping, WrapsAtBothEnds)
{
    const auto& c = GetParam();
    EXPECT_EQ (BV_PresetLibrary::previousIndex (c.count, c.index), c.previous);
    EXPECT_EQ (BV_PresetLibrary::nextIndex (c.count, c.index), c.next);
}

// In range, stepping wraps: from 0 previous is 2, from 2 next is 0. With one preset both give 0,
// and with none both give -1 whatever the index.
INSTANTIATE_TEST_SUITE_P (Preset, PresetStepping,
                          ::testing::Values (StepCase { 3, 0, 2, 1 },
                                             StepCase { 3, 1, 0, 2 },
                                             StepCase { 3, 2, 1, 0 },
                                             StepCase { 3, 5, 0, 0 },  // stale index past the end
                                             StepCase { 3, -1, 2, 0 }, // nothing from the list selected
                                             StepCase { 3, -4, 2, 2 },
                                             StepCase { 1, 0, 0, 0 },
                                             StepCase { 0, 0, -1, -1 },
                                             StepCase { 0, 1, -1, -1 }));

TEST_F (PresetLibrary, StepsLoadTheirPresets)
{
    addPreset ("a", 0.1f);
    addPreset ("b", 0.2f);
    addPreset ("c", 0.3f);
    openEditor();

    // From the freshly opened editor, previous lands on the last preset "c" and loads it; the
    // target's listIndex follows the selection.
    library.selectPrevious();
    EXPECT_EQ (library.getShownText(), "c");
    EXPECT_FLOAT_EQ (depth(), 0.3f);
    EXPECT_EQ (target.listIndex, 2);

    // Next from the last preset wraps to "a" and loads 0.1.
    library.selectNext();
    EXPECT_EQ (library.getShownText(), "a");
    EXPECT_FLOAT_EQ (depth(), 0.1f);
    EXPECT_EQ (target.listIndex, 0);
}

TEST_F (PresetLibrary, StepsDoNothingWithAnEmptyList)
{
    openEditor();
    setDepth (0.9f);

    // With no presets, both steps leave the text empty and the hand-set depth of 0.9 untouched.
    library.selectNext();
    library.selectPrevious();

    EXPECT_EQ (library.getShownText(), "");
    EXPECT_FLOAT_EQ (depth(), 0.9f);
}

TEST_F (PresetLibrary, ChoosingTheSelectedPresetAgainLoadsNothing)
{
    addPreset ("a", 0.1f);
    addPreset ("b", 0.2f);
    openEditor();

    // ID 2 is "b", so the first choice loads 0.2.
    library.handlePopupResult (2);
    EXPECT_FLOAT_EQ (depth(), 0.2f);

    setDepth (0.7f);
    // The same ID again while "b" is current loads nothing, which is why the hand-set 0.7
    // survives.
    library.handlePopupResult (2);
    EXPECT_FLOAT_EQ (depth(), 0.7f);
}

TEST_F (PresetLibrary, StepsBetweenNamesakesLoadEachOfThem)
{
    addPreset ("Factory/Lead", 0.1f);
    addPreset ("User/Lead", 0.2f);
    openEditorAt (0);
    EXPECT_FLOAT_EQ (depth(), 0.1f);

    // The shown text stays "Lead", yet the other file is a different preset.
    library.selectNext();
    // A change of depth to 0.2 proves the second file was loaded, although its name equals the
    // first.
    EXPECT_FLOAT_EQ (depth(), 0.2f);
    EXPECT_EQ (target.listIndex, 1);
}

TEST_F (PresetLibrary, PopupOpenFolderRevealsTheScannedFolder)
{
    openEditor();
    // The open-folder ID asks the dialogs to reveal the presets folder, and result 0, a dismissed
    // menu, adds nothing more to the transcript.
    library.handlePopupResult (BV_PresetLibrary::openFolderItemId);
    library.handlePopupResult (0);
    EXPECT_EQ (dialogs.asked, (juce::StringArray { "reveal: " + presets.getFullPathName() }));
}

//==============================================================================
TEST_F (PresetLibrary, ModifiedMarkFollowsGesturesSelectionAndSave)
{
    addPreset ("User/a", 0.1f);
    addPreset ("User/b", 0.2f);
    openEditorAt (0);

    // markModified sets the target's flag and appends "*" to the shown text.
    library.markModified();
    EXPECT_TRUE (target.modified);
    EXPECT_EQ (library.getShownText(), "a*");

    // Another preset loaded is not modified, also for an editor opened later.
    library.selectNext();
    EXPECT_EQ (library.getShownText(), "b");
    EXPECT_FALSE (target.modified);
    // A second library built on the same target and settings takes its text from the target, so
    // the cleared mark holds for an editor opened later.
    BV_PresetLibrary reopened { target, settings };
    reopened.initialiseForEditor();
    EXPECT_EQ (reopened.getShownText(), "b");

    library.selectPrevious();
    EXPECT_EQ (library.getShownText(), "a");
    EXPECT_FALSE (target.modified);

    library.markModified();
    // Saving over b's own file clears the mark and moves the selection to "b".
    dialogs.fileAnswers.push_back (presets.getChildFile ("User/b.bvp"));
    library.savePreset();
    EXPECT_FALSE (target.modified);
    EXPECT_EQ (library.getShownText(), "b");
}

TEST_F (PresetLibrary, ReopenedEditorShowsTheProcessorsPresetWithItsMark)
{
    addPreset ("a", 0.1f);
    addPreset ("b", 0.2f);
    openEditorAt (1);
    library.markModified();
    setDepth (0.6f);

    BV_PresetLibrary reopened { target, settings };
    // The reopened library reads index 1 and the mark from the target without reloading, so the
    // hand-set 0.6 stays.
    reopened.initialiseForEditor();

    EXPECT_EQ (reopened.getCurrentIndex(), 1);
    EXPECT_EQ (reopened.getShownText(), "b*");
    EXPECT_FLOAT_EQ (depth(), 0.6f);
}

//==============================================================================
TEST_F (PresetLibrary, SyncSelectsInitForAFreshProcessor)
{
    addPreset ("Factory/00 - INIT", 0.5f);
    addPreset ("Factory/01 - Lead", 0.2f);
    setDepth (0.8f);

    // The target has no name yet, and the library picks "00 - INIT" and returns it; depth stays
    // 0.8, so it is selected without being loaded.
    EXPECT_EQ (library.initialiseForEditor(), "00 - INIT");
    EXPECT_EQ (library.getCurrentIndex(), 0);
    EXPECT_EQ (library.getShownText(), "00 - INIT");
    EXPECT_FLOAT_EQ (depth(), 0.8f);
}

TEST_F (PresetLibrary, SyncFindsARestoredPresetNameWithoutLoadingIt)
{
    addPreset ("a", 0.1f);
    addPreset ("b", 0.2f);
    target.name = "b";
    setDepth (0.8f);

    // A name restored on the target is looked up in the list, index 1 is written back to
    // target.listIndex, and nothing is loaded.
    EXPECT_EQ (library.initialiseForEditor(), "b");
    EXPECT_EQ (library.getCurrentIndex(), 1);
    EXPECT_EQ (target.listIndex, 1);
    EXPECT_EQ (library.getShownText(), "b");
    EXPECT_FLOAT_EQ (depth(), 0.8f);
}

TEST_F (PresetLibrary, SyncShowsANameThatIsNotListedAndLoadsNothing)
{
    addPreset ("a", 0.1f);
    addPreset ("b", 0.2f);
    target.name = "From The Host";
    setDepth (0.8f);

    library.initialiseForEditor();

    EXPECT_EQ (library.getShownText(), "From The Host");
    // A name missing from the list is shown as it stands, and the index becomes notInList.
    EXPECT_EQ (library.getCurrentIndex(), BV_PresetLibrary::notInList);
    EXPECT_FLOAT_EQ (depth(), 0.8f);

    // Stepping from there enters the list at either end.
    library.selectNext();
    // Next from notInList enters at index 0 and loads "a".
    EXPECT_EQ (library.getShownText(), "a");
    EXPECT_FLOAT_EQ (depth(), 0.1f);
}

//==============================================================================
TEST_F (PresetLibrary, CancelledSaveChangesNothing)
{
    addPreset ("a", 0.1f);
    openEditorAt (0);
    library.markModified();

    // No file answer is queued, which stands for a cancelled chooser: nothing is written, and the
    // mark and text stay.
    library.savePreset();

    EXPECT_EQ (presets.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_TRUE (target.modified);
    EXPECT_EQ (library.getShownText(), "a*");
}

TEST_F (PresetLibrary, SaveAddsTheExtensionTheChooserLeftOff)
{
    openEditor();
    setDepth (0.65f);

    // "v1.2" ends in a dot and digits that could pass for an extension, yet the library still
    // appends .bvp.
    dialogs.fileAnswers.push_back (presets.getChildFile ("Warm v1.2"));
    library.savePreset();

    EXPECT_FALSE (presets.getChildFile ("Warm v1.2").exists());
    EXPECT_TRUE (presets.getChildFile ("Warm v1.2.bvp").existsAsFile());
    EXPECT_EQ (library.getPresetNames(), (juce::StringArray { "Warm v1.2" }));
    EXPECT_EQ (library.getShownText(), "Warm v1.2");
    EXPECT_EQ (target.name, "Warm v1.2");
}

// A name as long as the file system takes (255 bytes with the extension), typed with or
// without the extension, saves like any other, and nothing but the preset is left beside it.
TEST_F (PresetLibrary, SaveTakesANameAsLongAsTheFileSystemAllows)
{
    openEditor();
    setDepth (0.65f);
    // 251 characters plus ".bvp" make 255 bytes, since the name is plain ASCII.
    const auto name = juce::String::repeatedString ("Long Pad ", 28).substring (0, 251);

    // With the extension typed first, then without it; the second round finds the file from the
    // first and is allowed to replace it.
    for (const auto& typed : { name + ".bvp", name })
    {
        dialogs.fileAnswers.push_back (presets.getChildFile (typed));
        dialogs.okAnswers.push_back (true); // the second time: replace the first
        library.savePreset();

        const auto saved = presets.getChildFile (name + ".bvp");
        ASSERT_EQ (saved.getFileName().getNumBytesAsUTF8(), 255u);
        const auto xml = juce::parseXML (saved);
        ASSERT_NE (xml, nullptr) << typed;
        EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("Depth"), 0.65f);
        EXPECT_EQ (library.getShownText(), name);
        // Exactly one entry in the folder, so no temporary or duplicate file is left beside the
        // preset.
        EXPECT_EQ (presets.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
    }

    // No "message:" entry means no error was shown for either save.
    for (const auto& asked : dialogs.asked)
        EXPECT_FALSE (asked.startsWith ("message:")) << asked;
}

TEST_F (PresetLibrary, SaveAsksBeforeReplacingTheFileTheChooserDidNotWarnAbout)
{
    const auto existing = addPreset ("Warm", 0.1f);
    const auto before = existing.loadFileAsString();
    openEditor();
    setDepth (0.65f);

    // Typed without the extension, the chooser could not warn about Warm.bvp, so the library asks
    // itself; a false answer leaves the file byte for byte as before.
    dialogs.fileAnswers.push_back (presets.getChildFile ("Warm"));
    dialogs.okAnswers.push_back (false);
    library.savePreset();

    // The first entry is the chooser itself, and the second is the replace question.
    ASSERT_EQ (dialogs.asked.size(), 2);
    EXPECT_TRUE (dialogs.asked[1].startsWith ("ask: Save Preset | A preset named \"Warm\" already exists."));
    EXPECT_EQ (existing.loadFileAsString(), before);

    dialogs.fileAnswers.push_back (presets.getChildFile ("Warm"));
    dialogs.okAnswers.push_back (true);
    // A true answer this time overwrites Warm.bvp with the current depth of 0.65.
    library.savePreset();
    EXPECT_FLOAT_EQ ((float) juce::parseXML (existing)->getDoubleAttribute ("Depth"), 0.65f);
}

TEST_F (PresetLibrary, FailedSaveKeepsTheSoundItsNameAndItsMark)
{
    addPreset ("a", 0.1f);
    addPreset ("b", 0.2f);
    openEditorAt (0);
    setDepth (0.65f);
    library.markModified();

    // The folder "gone" does not exist, and the failed save creates no folder, shows a message,
    // and keeps the sound, the name and the mark.
    dialogs.fileAnswers.push_back (presets.getChildFile ("gone/New.bvp"));
    library.savePreset();

    EXPECT_FALSE (presets.getChildFile ("gone").exists());
    EXPECT_TRUE (dialogs.asked[1].startsWith ("message: Save Preset | The preset could not be saved"));
    EXPECT_FLOAT_EQ (depth(), 0.65f);
    EXPECT_TRUE (target.modified);
    EXPECT_EQ (library.getShownText(), "a*");
    EXPECT_EQ (target.name, "a");
}

TEST_F (PresetLibrary, SaveSelectsTheSavedFileNotANamesakeElsewhere)
{
    addPreset ("Factory/Lead", 0.1f);
    addPreset ("Factory/Pad", 0.2f);
    openEditorAt (0);
    setDepth (0.65f);

    // User/Lead.bvp shares its name with Factory/Lead, and the selection and target.file must
    // point at the saved path, not the first namesake.
    const auto saved = presets.getChildFile ("User/Lead.bvp");
    saved.getParentDirectory().createDirectory();
    dialogs.fileAnswers.push_back (saved);
    library.savePreset();

    EXPECT_EQ (library.getPresetPaths()[library.getCurrentIndex()], saved.getFullPathName());
    EXPECT_EQ (target.file, saved.getFullPathName());
    EXPECT_FLOAT_EQ (depth(), 0.65f);
}

TEST_F (PresetLibrary, SaveOutsideTheTreeShowsItsNameAndLoadsNothing)
{
    addPreset ("a", 0.1f);
    addPreset ("b", 0.2f);
    openEditor();
    setDepth (0.65f);

    // A file outside the presets tree is written and its name is shown, but it has no index, and
    // nothing is loaded.
    dialogs.fileAnswers.push_back (folder / "Desktop.bvp");
    library.savePreset();

    EXPECT_TRUE ((folder / "Desktop.bvp").existsAsFile());
    EXPECT_EQ (library.getShownText(), "Desktop");
    EXPECT_EQ (library.getCurrentIndex(), BV_PresetLibrary::notInList);
    EXPECT_FLOAT_EQ (depth(), 0.65f);
}

//==============================================================================
struct DeleteCase
{
    // The number of presets, the index to delete, and the name and depth expected afterwards.
    int count, selected;
    const char* expectedName;
    float expectedDepth;
};

class PresetDelete : public PresetLibrary, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P (PresetDelete, ConfirmedDeleteSelectsAndLoadsThePreviousPreset)
{
    const auto& c = GetParam();
    for (int i = 0; i < c.count; ++i)
        addPreset ("User/" + juce::String::charToString ((juce::juce_wchar) ('a' + i)), 0.1f * (float) (i + 1));
    openEditorAt (c.selected);
    const auto doomed = juce::File (library.getPresetPaths()[c.selected]);

    dialogs.okAnswers.push_back (true);
    library.deletePreset();

    // The question names the path under the presets folder without the extension.
    EXPECT_EQ (dialogs.asked[0], "ask: Delete preset | Do you want to permanently delete User/"
                                     + doomed.getFileNameWithoutExtension() + "?");
    EXPECT_FALSE (doomed.exists());
    EXPECT_EQ (library.getPresetNames().size(), c.count - 1);

    // Selector, name and sound agree, even where the new index equals the deleted one.
    EXPECT_EQ (library.getShownText(), c.expectedName);
    EXPECT_EQ (target.name, c.expectedName);
    EXPECT_FLOAT_EQ (depth(), c.expectedDepth);
}

// Deletion moves to the previous preset, wrapping: deleting index 0 of three loads "c". When the
// only preset is deleted, its name and depth stay.
INSTANTIATE_TEST_SUITE_P (Preset, PresetDelete,
                          ::testing::Values (DeleteCase { 3, 0, "c", 0.3f },
                                             DeleteCase { 3, 1, "a", 0.1f },
                                             DeleteCase { 3, 2, "b", 0.2f },
                                             DeleteCase { 2, 0, "b", 0.2f },
                                             DeleteCase { 1, 0, "a", 0.1f })); // the last one: its sound stays

//==============================================================================
// Namesakes in two folders; the reopened editor must select, and Delete must name, the file
// the sound came from. A host state names no file: the first namesake stands in for it.
struct NamesakeCase
{
    // The label names the test instance; expectedFile is relative to the presets folder.
    const char* label;
    bool restoredByTheHost;
    const char* expectedFile;
};

class PresetNamesake : public PresetLibrary, public ::testing::WithParamInterface<NamesakeCase> {};

TEST_P (PresetNamesake, ReopenedEditorSelectsAndDeletesTheLoadedFile)
{
    addPreset ("Factory/Lead", 0.1f);
    addPreset ("User/Lead", 0.2f);
    openEditorAt (1);

    // The host state carries the name "Lead" and depth 0.2 but no file, so the first namesake in
    // list order, Factory/Lead, is taken as its file.
    if (GetParam().restoredByTheHost)
        target.restoreHostState ("Lead", 0.2f);

    BV_PresetLibrary reopened { target, settings };
    reopened.initialiseForEditor();
    EXPECT_EQ (reopened.getPresetPaths()[reopened.getCurrentIndex()], presets.getChildFile (GetParam().expectedFile).getFullPathName());
    EXPECT_FLOAT_EQ (depth(), 0.2f);

    dialogs.okAnswers.push_back (true);
    reopened.deletePreset();

    EXPECT_EQ (dialogs.asked[0], "ask: Delete preset | Do you want to permanently delete "
                                     + juce::String (GetParam().expectedFile).upToLastOccurrenceOf (".", false, false) + "?");
    EXPECT_FALSE (presets.getChildFile (GetParam().expectedFile).exists());
    // Exactly one .bvp is left, so the delete removed only the expected namesake.
    EXPECT_EQ (presets.findChildFiles (juce::File::findFiles, true, "*.bvp").size(), 1);
}

// The lambda names each instance after its label.
INSTANTIATE_TEST_SUITE_P (Preset, PresetNamesake,
                          ::testing::Values (NamesakeCase { "LoadedFromItsFile", false, "User/Lead.bvp" },
                                             NamesakeCase { "RestoredByTheHost", true, "Factory/Lead.bvp" }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

TEST_F (PresetLibrary, SelectionFollowsItsFileWhenOtherFilesComeAndGo)
{
    const auto a = addPreset ("a", 0.1f);
    addPreset ("b", 0.2f);
    addPreset ("c", 0.3f);
    openEditorAt (1);

    a.deleteFile();
    addPreset ("d", 0.4f);
    // "a" is gone and "d" added, so "b" moves to index 0; the selection follows the file, and the
    // tick shows there.
    const auto entries = library.scanForPopup();

    EXPECT_TRUE (entries[0].ticked);
    EXPECT_FALSE (entries[1].ticked);
    EXPECT_EQ (library.getCurrentIndex(), 0);

    // "c" now holds the index "b" had: choosing it still loads it.
    library.handlePopupResult (2);
    EXPECT_EQ (library.getShownText(), "c");
    EXPECT_EQ (target.name, "c");
    EXPECT_FLOAT_EQ (depth(), 0.3f);

    // Previous from "c" at index 1 reaches "b" at index 0.
    library.selectPrevious();
    EXPECT_EQ (library.getShownText(), "b");
    EXPECT_FLOAT_EQ (depth(), 0.2f);
}

TEST_F (PresetLibrary, ASelectedFileDeletedOutsideKeepsItsNameAndSound)
{
    addPreset ("a", 0.1f);
    const auto b = addPreset ("b", 0.2f);
    openEditorAt (1);

    b.deleteFile();
    // The selected file vanished, so no entry is ticked and the index becomes notInList, while the
    // name and sound stay.
    const auto entries = library.scanForPopup();

    EXPECT_FALSE (entries[0].ticked);
    EXPECT_EQ (library.getCurrentIndex(), BV_PresetLibrary::notInList);
    EXPECT_EQ (library.getShownText(), "b");
    EXPECT_FLOAT_EQ (depth(), 0.2f);

    // Nothing in the list is selected, so there is nothing to delete or reset.
    dialogs.okAnswers.push_back (true);
    library.deletePreset();
    library.resetPreset();
    EXPECT_TRUE (dialogs.asked.isEmpty());
}

TEST_F (PresetLibrary, CancelledDeleteKeepsTheFile)
{
    const auto a = addPreset ("a", 0.1f);
    openEditorAt (0);

    // A false answer keeps the file and the selection.
    dialogs.okAnswers.push_back (false);
    library.deletePreset();

    EXPECT_TRUE (a.existsAsFile());
    EXPECT_EQ (library.getShownText(), "a");
}

TEST_F (PresetLibrary, DeleteWithNothingSelectedAsksNothing)
{
    // An editor over an empty folder has nothing selected, so delete asks no question.
    openEditor();
    dialogs.okAnswers.push_back (true);
    library.deletePreset();
    EXPECT_TRUE (dialogs.asked.isEmpty());
}

// The questions wait for the user while the host goes on: the answer deletes the file it named,
// whatever was chosen meanwhile.
TEST_F (PresetLibrary, ALateDeleteAnswerDeletesTheFileItNamed)
{
    const auto a = addPreset ("a", 0.1f);
    const auto b = addPreset ("b", 0.2f);
    openEditorAt (0);

    // holdAnswers queues the question, and selectIndex(1) loads "b" while it waits. The later
    // answer deletes "a", the file the question named, and leaves "b" selected and sounding.
    dialogs.holdAnswers = true;
    dialogs.okAnswers.push_back (true);
    library.deletePreset();
    library.selectIndex (1);
    dialogs.answerHeld();

    EXPECT_FALSE (a.exists());
    EXPECT_TRUE (b.existsAsFile());
    EXPECT_EQ (library.getShownText(), "b");
    EXPECT_FLOAT_EQ (depth(), 0.2f);
}

// The editor that asked (and its library) closed before the answer: the answer does nothing.
TEST_F (PresetLibrary, AnswersAfterTheLibraryIsGoneChangeNothing)
{
    const auto a = addPreset ("a", 0.1f);
    addPreset ("b", 0.2f);
    const auto newFile = presets.getChildFile ("new.bvp");

    // Three questions are queued: the delete confirmation, the reset confirmation and the save
    // chooser.
    dialogs.holdAnswers = true;
    dialogs.okAnswers = { true, true };
    dialogs.fileAnswers.push_back (newFile);
    {
        BV_PresetLibrary closing { target, settings };
        closing.initialiseForEditor();
        closing.selectIndex (0);
        setDepth (0.7f);

        closing.deletePreset();
        closing.resetPreset();
        closing.savePreset();
        EXPECT_EQ (dialogs.asked.size(), 3);
    }
    // The library was destroyed with its scope, so the answers delete nothing, write no file and
    // reset no depth.
    dialogs.answerHeld();

    EXPECT_TRUE (a.existsAsFile());
    EXPECT_FALSE (newFile.exists());
    EXPECT_FLOAT_EQ (depth(), 0.7f);
}

//==============================================================================
TEST_F (PresetLibrary, ConfirmedResetReloadsThePresetAndClearsTheMark)
{
    addPreset ("a", 0.1f);
    addPreset ("b", 0.2f);
    openEditorAt (1);
    setDepth (0.9f);
    library.markModified();

    // A declined reset keeps both the edited depth and the mark.
    dialogs.okAnswers.push_back (false);
    library.resetPreset();
    EXPECT_FLOAT_EQ (depth(), 0.9f);
    EXPECT_EQ (library.getShownText(), "b*");

    // A confirmed reset reloads "b" from its file, so depth returns to 0.2 and the mark clears.
    dialogs.okAnswers.push_back (true);
    library.resetPreset();
    EXPECT_FLOAT_EQ (depth(), 0.2f);
    EXPECT_FALSE (target.modified);
    EXPECT_EQ (library.getShownText(), "b");
    EXPECT_EQ (dialogs.asked[0], "ask: Reset Preset | Do you want to discard your changes and reload \"b\"?");
}

TEST_F (PresetLibrary, ResetWithAnEmptyListDoesNothing)
{
    openEditor();
    // The flag is set directly, yet with no preset listed, reset asks nothing and leaves it set.
    target.modified = true;
    dialogs.okAnswers.push_back (true);

    library.resetPreset();

    EXPECT_TRUE (dialogs.asked.isEmpty());
    EXPECT_TRUE (target.modified);
}

} // namespace
