/*
 * Exercises BV_Plugin_Settings against real files in a temporary folder. The tests cover first-run
 * defaults and folder creation, reading current files without rewriting them, rewriting older
 * ones, ignoring foreign files and setting damaged ones aside. They also cover number and flag
 * parsing, merging field-masked saves with other records and hand edits, waiting on another
 * process's lock, a moved settings folder with its copy in the default folder, and failed writes
 * that must keep the old file. The SettingsStore fixture writes files by hand, reads them back
 * with parseXML and simulates a later start with a fresh record on the same root.
 */
#include "FrameworkTestSupport.h"
#include "framework/BV_FrameworkFiles.h"
#include "framework/BV_Plugin_Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using brevane::BV_Plugin_Settings;
using vessmor::test::TemporaryFolder;
using vessmor::test::writeText;

namespace
{

// The attributes of a written file, in the order the writer emits them. StringArray equality
// compares element by element, so checks against this list test order as well as the set.
const juce::StringArray fileAttributes { "pluginName", "settingsVersion", "presetsPath", "samplesPath",
                                         "settingsPath", "irFilesPath", "midiMapsPath", "newsfeedDisabled",
                                         "usingLegacyParameters", "guiSizeSaved", "savedWidth", "savedHeight",
                                         "newsfeedBaseUrl", "newsfeedPath", "newsfeedCredential" };

// Lists attribute names in document order, so a reordered file fails its comparison with
// fileAttributes.
juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

class SettingsStore : public ::testing::Test
{
protected:
    juce::File settingsFile() const { return folder / "Brevane/Settings/Vessmor.bvs"; }

    // A settings file of this product with the given extra attribute text.
    juce::File writeSettings (const juce::String& attributes, const juce::String& children = {}) const
    {
        // Writes an explicit closing tag so that children can sit inside. With no children the
        // element still parses.
        return writeText (settingsFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                          "<BVPLG_1473829056_Plugin_Settings " + attributes + ">"
                                              + children + "</BVPLG_1473829056_Plugin_Settings>\r\n");
    }

    // Returns null when the file does not parse, which is why callers assert against null before
    // reading attributes.
    std::unique_ptr<juce::XmlElement> readBack() const { return juce::parseXML (settingsFile()); }

    // A hand edit: one attribute of a settings file changed in a text editor.
    static void editByHand (const juce::File& file, const juce::String& attribute, const juce::String& value)
    {
        auto xml = juce::parseXML (file);
        // An ASSERT in a void helper only returns from the helper, so the calling test carries on
        // after a failure here.
        ASSERT_NE (xml, nullptr);
        xml->setAttribute (attribute, value);
        ASSERT_TRUE (brevane::writeXmlFile (*xml, file));
    }

    // Simulates the host's next start: a new record on the same root, initialised, so it sees only
    // what is on disk.
    BV_Plugin_Settings nextStart() const
    {
        BV_Plugin_Settings next { folder.root };
        next.initialise();
        return next;
    }

    TemporaryFolder folder;
    // Not initialised here. Each test calls initialise itself after preparing the files it needs.
    BV_Plugin_Settings settings { folder.root };
};

//==============================================================================
TEST_F (SettingsStore, FirstRunCreatesSettingsAndMidiFoldersAndWritesDefaults)
{
    settings.initialise();

    const auto root = folder.root.getFullPathName();
    EXPECT_EQ (settings.sharedRoot, root);
    EXPECT_EQ (settings.settingsPath, root + "/Brevane/Settings/");
    EXPECT_EQ (settings.presetsPath, root + "/Brevane/Presets/Vessmor/");
    EXPECT_EQ (settings.samplesPath, root + "/Brevane/Samples/Vessmor/");
    EXPECT_EQ (settings.irFilesPath, root + "/Brevane/IRs/Vessmor/");
    EXPECT_EQ (settings.midiMapsPath, root + "/Brevane/MIDI/Vessmor/");

    // Only the settings and MIDI folders are created at first run. The presets, samples and IR
    // folders are not.
    EXPECT_TRUE ((folder / "Brevane/Settings").isDirectory());
    EXPECT_TRUE ((folder / "Brevane/MIDI/Vessmor").isDirectory());
    EXPECT_FALSE ((folder / "Brevane/Presets").exists());
    EXPECT_FALSE ((folder / "Brevane/Samples").exists());
    EXPECT_FALSE ((folder / "Brevane/IRs").exists());

    const auto text = settingsFile().loadFileAsString();
    // Format rules: the declaration and a blank line end in CRLF, no bare LF appears anywhere
    // (once every CRLF is removed no LF remains), and the element is empty and closed with />.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BVPLG_1473829056_Plugin_Settings"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_TRUE (text.endsWith ("/>\r\n"));

    const auto xml = readBack();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (attributeNames (*xml), fileAttributes);
    EXPECT_EQ (xml->getNumChildElements(), 0);

    // Follows the order of fileAttributes: three flags off, a 960 by 540 size, and the three
    // newsfeed attributes written empty.
    const juce::StringArray expected { "Vessmor", "3", settings.presetsPath, settings.samplesPath, settings.settingsPath,
                                       settings.irFilesPath, settings.midiMapsPath, "0", "0", "0", "960", "540", "", "", "" };
    for (int i = 0; i < fileAttributes.size(); ++i)
        EXPECT_EQ (xml->getStringAttribute (fileAttributes[i]), expected[i]) << fileAttributes[i];

    // No "User/" folder yet: the save dialog starts in the presets folder itself.
    EXPECT_EQ (settings.presetSaveFolder, root + "/Brevane/Presets/Vessmor");
}

TEST_F (SettingsStore, SaveDialogStartsInUserFolderWhenItExists)
{
    (folder / "Brevane/Presets/Vessmor/User").createDirectory();
    // The User subfolder is chosen because it exists before initialise runs.
    settings.initialise();
    EXPECT_EQ (settings.presetSaveFolder, (folder / "Brevane/Presets/Vessmor/User").getFullPathName());
}

TEST_F (SettingsStore, ReadsEveryValueOfACurrentFileWithoutRewritingIt)
{
    const auto file = writeSettings ("pluginName=\"Vessmor\" settingsVersion=\"3\" presetsPath=\"/p/\" samplesPath=\"/s/\" "
                                     "settingsPath=\"/x/\" irFilesPath=\"/i/\" midiMapsPath=\"/m/\" newsfeedDisabled=\"1\" "
                                     "usingLegacyParameters=\"1\" guiSizeSaved=\"1\" savedWidth=\"1234\" savedHeight=\"777\"");
    // Taken before initialise: a version 3 file must come back byte for byte, even though it lacks
    // the newsfeed attributes a fresh file has.
    const auto before = file.loadFileAsString();

    settings.initialise();

    EXPECT_EQ (settings.presetsPath, "/p/");
    EXPECT_EQ (settings.samplesPath, "/s/");
    EXPECT_EQ (settings.settingsPath, "/x/");
    EXPECT_EQ (settings.irFilesPath, "/i/");
    EXPECT_EQ (settings.midiMapsPath, "/m/");
    EXPECT_TRUE (settings.newsfeedDisabled);
    EXPECT_TRUE (settings.usingLegacyParameters);
    EXPECT_TRUE (settings.guiSizeSaved);
    EXPECT_EQ (settings.savedWidth, 1234);
    EXPECT_EQ (settings.savedHeight, 777);
    EXPECT_EQ (settings.fileSettingsVersion, 3);
    EXPECT_EQ (file.loadFileAsString(), before);
}

//==============================================================================
struct VersionCase
{
    const char* versionAttribute;
    bool rewritten;
};

class SettingsVersion : public SettingsStore, public ::testing::WithParamInterface<VersionCase> {};

// A missing version and a non-numeric one both count as older and are rewritten, while 3 and
// anything newer, such as 7, is left as written. The values are read either way.
TEST_P (SettingsVersion, OlderFilesAreRewrittenAtOnceWithTheirValues)
{
    // The flag rule reads "yes" as true, and the rewrite writes it back as "1".
    const auto file = writeSettings (juce::String ("pluginName=\"Vessmor\" ") + GetParam().versionAttribute
                                     + " savedWidth=\"1000\" guiSizeSaved=\"yes\"");
    const auto before = file.loadFileAsString();

    settings.initialise();

    EXPECT_EQ (settings.savedWidth, 1000);
    EXPECT_TRUE (settings.guiSizeSaved);

    if (! GetParam().rewritten)
    {
        EXPECT_EQ (file.loadFileAsString(), before);
        return;
    }

    const auto xml = readBack();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (attributeNames (*xml), fileAttributes);
    EXPECT_EQ (xml->getStringAttribute ("settingsVersion"), "3");
    EXPECT_EQ (xml->getStringAttribute ("savedWidth"), "1000");
    // Attributes absent from the old file are filled with defaults: height 540 and the default
    // presets folder.
    EXPECT_EQ (xml->getStringAttribute ("savedHeight"), "540");
    EXPECT_EQ (xml->getStringAttribute ("guiSizeSaved"), "1");
    EXPECT_EQ (xml->getStringAttribute ("presetsPath"), settings.getDefaultPresetsFolder());
}

INSTANTIATE_TEST_SUITE_P (Settings, SettingsVersion,
                          ::testing::Values (VersionCase { "settingsVersion=\"2\"", true },
                                             VersionCase { "", true },
                                             VersionCase { "settingsVersion=\"abc\"", true },
                                             VersionCase { "settingsVersion=\"3\"", false },
                                             VersionCase { "settingsVersion=\"7\"", false }));

//==============================================================================
struct ForeignCase
{
    const char* label;
    const char* text;
};

class SettingsForeignFile : public SettingsStore, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P (SettingsForeignFile, IsIgnoredAndLeftUntouched)
{
    // Each text belongs to another product, has another root tag, or is not XML. The record keeps
    // every default, and the file is neither touched nor put aside.
    const auto file = writeText (settingsFile(), GetParam().text);
    const auto before = file.loadFileAsString();

    settings.initialise();

    EXPECT_EQ (settings.savedWidth, 960);
    EXPECT_EQ (settings.savedHeight, 540);
    EXPECT_FALSE (settings.guiSizeSaved);
    EXPECT_EQ (settings.presetsPath, settings.getDefaultPresetsFolder());
    EXPECT_EQ (file.loadFileAsString(), before);
}

// The two cut-off texts fail to parse just like the damaged cases below. Their root tag is not
// exactly ours, though, so they are treated as foreign and left alone.
INSTANTIATE_TEST_SUITE_P (
    Settings, SettingsForeignFile,
    ::testing::Values (
        ForeignCase { "OtherProduct", "<BVPLG_1473829056_Plugin_Settings pluginName=\"Other\" settingsVersion=\"1\" savedWidth=\"5\" presetsPath=\"/q/\"/>" },
        ForeignCase { "NoPluginName", "<BVPLG_1473829056_Plugin_Settings settingsVersion=\"1\" savedWidth=\"5\"/>" },
        ForeignCase { "OtherRootTag", "<SOMETHING pluginName=\"Vessmor\" savedWidth=\"5\"/>" },
        ForeignCase { "OtherRootCutOff", "<SOMETHING pluginName=\"Vessmor\" savedWidth=\"5\"" },
        ForeignCase { "LongerRootTag", "<BVPLG_1473829056_Plugin_Settings_X pluginName=\"Vessmor\"" },
        ForeignCase { "NotXml", "savedWidth=5" }),
    [] (const auto& testCase) { return std::string (testCase.param.label); });

//==============================================================================
// What a crash while writing leaves: our file cut off or garbled, or nothing at all.
struct DamagedCase
{
    const char* label;
    std::string bytes;
};

class SettingsDamagedFile : public SettingsStore, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P (SettingsDamagedFile, IsPutAsideAndAFreshFileWritten)
{
    const auto& bytes = GetParam().bytes;
    // create and append, as replaceWithData would delete the file for no bytes
    ASSERT_TRUE (settingsFile().create());
    ASSERT_TRUE (settingsFile().appendData (bytes.data(), bytes.size()));

    settings.initialise();

    EXPECT_EQ (settings.savedWidth, 960);
    EXPECT_EQ (settings.presetsPath, settings.getDefaultPresetsFolder());

    juce::MemoryBlock kept;
    // The put-aside copy must hold exactly the bytes that were found, including the empty and
    // all-NUL cases.
    ASSERT_TRUE (settingsFile().getSiblingFile ("Vessmor.bvs.damaged").loadFileAsData (kept));
    // As strings: JUCE compares two empty MemoryBlocks with memcmp on null pointers.
    EXPECT_EQ (std::string (static_cast<const char*> (kept.getData()), kept.getSize()), std::string (bytes.begin(), bytes.end()));

    // A fresh, complete file replaces the damaged one during initialise, not at the next save.
    const auto xml = readBack();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (attributeNames (*xml), fileAttributes);

    // From then on the settings stick again.
    settings.savedWidth = 1234;
    // A field save after recovery must land in the new file and be read by the next start.
    ASSERT_TRUE (settings.save (BV_Plugin_Settings::savedWidthField));
    EXPECT_EQ (nextStart().savedWidth, 1234);
}

// Covers a tag cut off mid-attribute, a declaration followed by a bare tag name, an unclosed
// child, an undefined entity, and files that are empty, blank or all NUL. None of these may be
// treated as foreign.
INSTANTIATE_TEST_SUITE_P (
    Settings, SettingsDamagedFile,
    ::testing::Values (
        DamagedCase { "CutOffInsideTheTag", "<BVPLG_1473829056_Plugin_Settings pluginName=\"Vessmor\" savedWidth=\"5\"" },
        DamagedCase { "CutOffAfterTheDeclaration", "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BVPLG_1473829056_Plugin_Settings" },
        DamagedCase { "UnclosedChild", "<BVPLG_1473829056_Plugin_Settings pluginName=\"Vessmor\" savedWidth=\"5\"><CUSTOM_SETTINGS a=\"1\"/>" },
        DamagedCase { "UnknownEntity", "<BVPLG_1473829056_Plugin_Settings pluginName=\"Vessmor\" presetsPath=\"&nope;\" savedWidth=\"5\"/>" },
        DamagedCase { "Empty", "" },
        DamagedCase { "Blank", "\r\n  \r\n" },
        DamagedCase { "ZeroBytes", std::string (300, '\0') }),
    [] (const auto& testCase) { return std::string (testCase.param.label); });

TEST_F (SettingsStore, ObsoleteFileIsDeletedAndReplacedByDefaults)
{
    // A root tag without the prefix counts as obsolete. The file is replaced with defaults rather
    // than read, so its width of 5 is lost and 960 is written.
    writeText (settingsFile(), "<1473829056_Plugin_Settings pluginName=\"Vessmor\" savedWidth=\"5\"/>");

    settings.initialise();

    EXPECT_EQ (settings.savedWidth, 960);
    const auto xml = readBack();
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("BVPLG_1473829056_Plugin_Settings"));
    EXPECT_EQ (attributeNames (*xml), fileAttributes);
    EXPECT_EQ (xml->getStringAttribute ("savedWidth"), "960");
}

//==============================================================================
struct NumberCase
{
    const char* attributes;
    int width;
};

class SettingsSize : public SettingsStore, public ::testing::WithParamInterface<NumberCase> {};

TEST_P (SettingsSize, WidthFollowsTheLeadingDigitsRule)
{
    writeSettings (juce::String ("pluginName=\"Vessmor\" settingsVersion=\"3\" ") + GetParam().attributes);
    settings.initialise();
    EXPECT_EQ (settings.savedWidth, GetParam().width);
}

// An attribute that is present but empty gives 0, while a missing one keeps the default 960.
// Leading digits are read and the rest dropped (812px gives 812), and a leading space is skipped.
// Text with no digits gives 0, and 99999999999 is clamped to the int maximum 2147483647.
INSTANTIATE_TEST_SUITE_P (Settings, SettingsSize,
                          ::testing::Values (NumberCase { "savedWidth=\"\"", 0 },
                                             NumberCase { "", 960 },
                                             NumberCase { "savedWidth=\"812px\"", 812 },
                                             NumberCase { "savedWidth=\"wide\"", 0 },
                                             NumberCase { "savedWidth=\" 640\"", 640 },
                                             NumberCase { "savedWidth=\"99999999999\"", 2147483647 }));

struct FlagCase
{
    const char* value;
    bool expected;
};

class SettingsFlag : public SettingsStore, public ::testing::WithParamInterface<FlagCase> {};

TEST_P (SettingsFlag, TrueOnlyWhenTheFirstNonBlankCharacterSaysSo)
{
    writeSettings (juce::String ("pluginName=\"Vessmor\" settingsVersion=\"3\" newsfeedDisabled=\"") + GetParam().value + "\"");
    settings.initialise();
    EXPECT_EQ (settings.newsfeedDisabled, GetParam().expected) << GetParam().value;
}

// True when the first non-blank character is 1, t, T, y or Y, as these cases show. An empty value
// or any other first character gives false.
INSTANTIATE_TEST_SUITE_P (Settings, SettingsFlag,
                          ::testing::Values (FlagCase { "1", true }, FlagCase { "true", true }, FlagCase { "T", true },
                                             FlagCase { "yes", true }, FlagCase { "  Y", true }, FlagCase { "0", false },
                                             FlagCase { "no", false }, FlagCase { "", false }, FlagCase { "false", false }));

//==============================================================================
TEST_F (SettingsStore, CustomSettingsSurviveARewriteInOrder)
{
    // Version 2 forces a rewrite, which is what lets this test check that the unknown OTHER child
    // is dropped while CUSTOM_SETTINGS is kept.
    writeSettings ("pluginName=\"Vessmor\" settingsVersion=\"2\"", "<OTHER z=\"1\"/><CUSTOM_SETTINGS a=\"1.5\" b=\"x\" c=\"4\" d=\"nan\"/>");

    settings.initialise();

    ASSERT_EQ (settings.customSettings.size(), 4u);
    // Values are parsed as numbers: the non-numeric x and the text nan both give 0.0. Each index
    // follows the attribute order.
    const std::vector<std::pair<const char*, double>> expected { { "a", 1.5 }, { "b", 0.0 }, { "c", 4.0 }, { "d", 0.0 } };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (settings.customSettings[i].name, expected[i].first);
        EXPECT_EQ (settings.customSettings[i].value, expected[i].second);
        EXPECT_EQ (settings.customSettings[i].index, (int) i);
    }

    // Rewritten because of the old version: the custom list is the only child, in order.
    const auto xml = readBack();
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* custom = xml->getChildByName ("CUSTOM_SETTINGS");
    ASSERT_NE (custom, nullptr);
    EXPECT_EQ (attributeNames (*custom), (juce::StringArray { "a", "b", "c", "d" }));
    // Values are written back with at least one decimal place, so 4 becomes 4.0 and the zeroed
    // values become 0.0.
    EXPECT_EQ (custom->getStringAttribute ("a"), "1.5");
    EXPECT_EQ (custom->getStringAttribute ("b"), "0.0");
    EXPECT_EQ (custom->getStringAttribute ("c"), "4.0");
    EXPECT_EQ (custom->getStringAttribute ("d"), "0.0");
}

TEST_F (SettingsStore, SavesKeepWhatOtherInstancesAndHandEditsChanged)
{
    settings.initialise();
    BV_Plugin_Settings other { folder.root };
    other.initialise();

    settings.savedWidth = 1200;
    settings.savedHeight = 900;
    // A save writes only the masked fields over what is already on disk, so each step below keeps
    // the changes made before it.
    ASSERT_TRUE (settings.save (BV_Plugin_Settings::savedWidthField | BV_Plugin_Settings::savedHeightField));

    editByHand (settingsFile(), "newsfeedBaseUrl", "http://127.0.0.1:9/");

    other.newsfeedDisabled = true;
    // other still holds width 960 in memory. Saving only newsfeedDisabled must leave the 1200 by
    // 900 size and the hand-edited URL in place.
    ASSERT_TRUE (other.save (BV_Plugin_Settings::newsfeedDisabledField));

    settings.guiSizeSaved = true;
    ASSERT_TRUE (settings.save (BV_Plugin_Settings::guiSizeSavedField));

    const auto next = nextStart();
    EXPECT_EQ (next.savedWidth, 1200);
    EXPECT_EQ (next.savedHeight, 900);
    EXPECT_EQ (next.newsfeedBaseUrl, "http://127.0.0.1:9/");
    EXPECT_TRUE (next.newsfeedDisabled);
    EXPECT_TRUE (next.guiSizeSaved);
    // Merged saves still write the full attribute list in its usual order.
    EXPECT_EQ (attributeNames (*readBack()), fileAttributes);

    // Neither record took the other's values: they run with what they read at their start.
    EXPECT_EQ (other.savedWidth, 960);
    EXPECT_FALSE (settings.newsfeedDisabled);
}

TEST_F (SettingsStore, FieldsDifferingAreTheOnesTakenOver)
{
    settings.initialise();
    // The record copies by value, so changing the copy leaves settings as it was.
    auto changed = settings;
    changed.presetsPath = "/elsewhere/";
    changed.savedHeight = 1;
    changed.customSettings.push_back ({ "a", 1.0, 0 });

    const auto fields = changed.fieldsDifferingFrom (settings);
    // customSettings counts as a single field, however many of its entries changed.
    EXPECT_EQ (fields, BV_Plugin_Settings::presetsPathField | BV_Plugin_Settings::savedHeightField
                           | BV_Plugin_Settings::customSettingsField);

    // takeFields copies only the masked fields. presetsPath keeps its default, so the records
    // still differ in that field and in the custom list.
    settings.takeFields (changed, BV_Plugin_Settings::savedHeightField);
    EXPECT_EQ (settings.savedHeight, 1);
    EXPECT_EQ (settings.presetsPath, settings.getDefaultPresetsFolder());
    EXPECT_EQ (changed.fieldsDifferingFrom (settings), BV_Plugin_Settings::presetsPathField | BV_Plugin_Settings::customSettingsField);
}

// Holds the settings lock from another process, the way a second host would while it saves.
TEST_F (SettingsStore, SaveWaitsForAnotherProcessHoldingTheLock)
{
    settings.initialise();
    // initialise leaves the lock file beside the settings file. The helper opens it with r+, which
    // fails if the file is missing.
    const auto lockFile = settingsFile().getSiblingFile (".Vessmor.bvs.lock");
    ASSERT_TRUE (lockFile.existsAsFile());
    const auto release = folder / "release";

    juce::ChildProcess holder;
    // lockf takes a POSIX record lock owned by the process, so a thread of this test could not act
    // as a second holder. python3 must be on the path. The helper waits up to 3000 times 10 ms,
    // about 30 seconds, for the release file; exiting frees the lock.
    ASSERT_TRUE (holder.start (juce::StringArray { "python3", "-c",
        "import fcntl, os, sys, time\n"
        "f = open(sys.argv[1], 'r+')\n"
        "fcntl.lockf(f, fcntl.LOCK_EX)\n"
        "print('locked', flush=True)\n"
        "for _ in range(3000):\n"
        "    if os.path.exists(sys.argv[2]): break\n"
        "    time.sleep(0.01)\n",
        lockFile.getFullPathName(), release.getFullPathName() }));

    char buffer[16] {};
    // Waiting for the word locked ensures the lock is held before the save starts. Otherwise the
    // save could finish first and the check below would prove nothing.
    ASSERT_GT (holder.readProcessOutput (buffer, 6), 0);
    ASSERT_EQ (juce::String (buffer, 6), "locked");

    const auto before = settingsFile().loadFileAsString();
    settings.savedWidth = 1500;
    std::thread saver ([this] { settings.save (BV_Plugin_Settings::savedWidthField); });

    // 200 ms is long enough for an unblocked save to write, so an unchanged file shows the save is
    // waiting.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    EXPECT_EQ (settingsFile().loadFileAsString(), before);

    // Creating the release file ends the helper, which frees the lock, so the blocked save can
    // finish before join returns.
    release.create();
    saver.join();
    holder.waitForProcessToFinish (5000);
    EXPECT_EQ (nextStart().savedWidth, 1500);
}

//==============================================================================
TEST_F (SettingsStore, MovedSettingsFolderHoldsTheFileTheNextStartReads)
{
    settings.initialise();
    const auto elsewhere = folder / "elsewhere";
    elsewhere.createDirectory();
    const auto moved = elsewhere.getChildFile ("Vessmor.bvs");

    settings.settingsPath = elsewhere.getFullPathName() + "/";
    settings.savedWidth = 1111;
    // Both fields go in one save, and the target folder already exists. The missing-folder test
    // below shows that the save fails otherwise.
    ASSERT_TRUE (settings.save (BV_Plugin_Settings::settingsPathField | BV_Plugin_Settings::savedWidthField));
    ASSERT_TRUE (moved.existsAsFile());

    // The default file keeps a full copy that points to the new folder.
    const auto copy = readBack();
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (attributeNames (*copy), fileAttributes);
    EXPECT_EQ (copy->getStringAttribute ("settingsPath"), settings.settingsPath);
    EXPECT_EQ (copy->getStringAttribute ("savedWidth"), "1111");

    EXPECT_EQ (nextStart().settingsPath, settings.settingsPath);
    EXPECT_EQ (nextStart().savedWidth, 1111);

    // The file in the settings folder is the one that counts: a hand edit there is read...
    editByHand (moved, "savedHeight", "700");
    EXPECT_EQ (nextStart().savedHeight, 700);

    // ...and while it is missing, the copy stands in until the next save writes it again.
    moved.deleteFile();
    auto next = nextStart();
    EXPECT_EQ (next.settingsPath, settings.settingsPath);
    EXPECT_EQ (next.savedWidth, 1111);

    next.guiSizeSaved = true;
    ASSERT_TRUE (next.save (BV_Plugin_Settings::guiSizeSavedField));
    ASSERT_TRUE (moved.existsAsFile());
    EXPECT_TRUE (nextStart().guiSizeSaved);
    EXPECT_EQ (nextStart().savedWidth, 1111);
}

TEST_F (SettingsStore, DamagedFileInTheMovedFolderIsRebuiltFromTheCopy)
{
    settings.initialise();
    const auto elsewhere = folder / "elsewhere";
    elsewhere.createDirectory();
    settings.settingsPath = elsewhere.getFullPathName() + "/";
    settings.savedWidth = 1111;
    ASSERT_TRUE (settings.save (BV_Plugin_Settings::settingsPathField | BV_Plugin_Settings::savedWidthField));

    const auto moved = elsewhere.getChildFile ("Vessmor.bvs");
    // Cuts the moved file off mid-tag. The next start puts it aside in the moved folder and
    // rebuilds it from the copy in the default file, keeping width 1111.
    writeText (moved, "<BVPLG_1473829056_Plugin_Settings pluginName=\"Vess");

    EXPECT_EQ (nextStart().savedWidth, 1111);
    EXPECT_TRUE (elsewhere.getChildFile ("Vessmor.bvs.damaged").existsAsFile());
    const auto rebuilt = juce::parseXML (moved);
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_EQ (rebuilt->getStringAttribute ("savedWidth"), "1111");
}

TEST_F (SettingsStore, SaveIntoMissingFolderFailsAndTheNextStartReadsWhatItDidBefore)
{
    settings.initialise();
    const auto before = settingsFile().loadFileAsString();

    settings.settingsPath = (folder / "missing").getFullPathName() + "/";
    settings.savedWidth = 1111;
    // The missing folder is not created, and the failed save writes nothing, not even the default
    // copy.
    EXPECT_FALSE (settings.save (BV_Plugin_Settings::settingsPathField | BV_Plugin_Settings::savedWidthField));

    EXPECT_FALSE ((folder / "missing").exists());
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
    // The default file still points at the default settings folder, so the next start stays there.
    EXPECT_EQ (nextStart().settingsPath, settings.getDefaultSettingsFolder());
}

//==============================================================================
TEST_F (SettingsStore, InitPresetIsFoundOnlyOneFolderDown)
{
    settings.initialise();
    const auto presets = juce::File (settings.presetsPath);

    // A file directly in the presets folder is not searched.
    writeText (presets.getChildFile ("00 - INIT.bvp"), "<Vessmor_Preset/>");
    EXPECT_EQ (settings.findInitPreset(), juce::File());

    // A file two levels down, or one with another extension, is not found either. An empty File
    // means no init preset.
    writeText (presets.getChildFile ("Factory/Deeper/00 - INIT.bvp"), "<Vessmor_Preset/>");
    writeText (presets.getChildFile ("Factory/00 - INIT.txt"), "<Vessmor_Preset/>");
    EXPECT_EQ (settings.findInitPreset(), juce::File());

    // Only a file named 00 - INIT.bvp in a folder exactly one level below the presets folder is
    // found.
    const auto init = writeText (presets.getChildFile ("Factory/00 - INIT.bvp"), "<Vessmor_Preset/>");
    EXPECT_EQ (settings.findInitPreset(), init);
}

//==============================================================================
// The platform root on Linux: $XDG_DATA_HOME when it is absolute, else ~/.local/share.
struct RootCase
{
    const char* label;
    std::optional<const char*> dataHome;
    bool usesDataHome;
};

class SettingsSharedRoot : public ::testing::TestWithParam<RootCase> {};

TEST_P (SettingsSharedRoot, FollowsTheDataHomeConvention)
{
    TemporaryFolder folder;
    // HOME points into the temporary folder, so the ~/.local/share fallback is created there
    // rather than in the real home.
    vessmor::test::ScopedEnvironment home ("HOME", folder.root.getFullPathName());
    // An @ in a case is replaced with the temporary root, and nullopt is passed on for the unset
    // case.
    const auto dataHome = GetParam().dataHome.has_value()
                              ? std::optional<juce::String> (juce::String (*GetParam().dataHome).replace ("@", folder.root.getFullPathName()))
                              : std::nullopt;
    vessmor::test::ScopedEnvironment data ("XDG_DATA_HOME", dataHome);

    // The expectation is a juce::File, so the trailing-slash case is compared as a file rather
    // than as text. Empty and relative values fall back to HOME.
    const auto expected = GetParam().usesDataHome ? juce::File (*dataHome) : folder / ".local/share";
    EXPECT_EQ (brevane::getSharedDocumentsRoot(), expected);

    // Default-constructed, so the record finds its root on its own, and initialise must write the
    // settings file under the same root getSharedDocumentsRoot returned.
    BV_Plugin_Settings settings;
    settings.initialise();
    EXPECT_EQ (settings.sharedRoot, expected.getFullPathName());
    EXPECT_TRUE (expected.getChildFile ("Brevane/Settings/Vessmor.bvs").existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (Settings, SettingsSharedRoot,
                          ::testing::Values (RootCase { "Absolute", "@/data", true },
                                             RootCase { "TrailingSlash", "@/data/", true },
                                             RootCase { "Unset", std::nullopt, false },
                                             RootCase { "Empty", "", false },
                                             RootCase { "Relative", "relative/data", false }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

//==============================================================================
TEST_F (SettingsStore, ShortWriteKeepsTheExistingFile)
{
    settings.initialise();
    const auto before = settingsFile().loadFileAsString();
    // The current file is over 200 characters, so a limit of 100 cannot hold a complete rewrite.
    ASSERT_GT (before.length(), 200);

    settings.savedWidth = 1500;
    bool saved = true;
    {
        vessmor::test::ScopedFileSizeLimit limit (100);
        saved = settings.save();
    }

    EXPECT_FALSE (saved);
    // The failed write must leave the old file whole.
    EXPECT_EQ (settingsFile().loadFileAsString(), before);

    // No temporary left behind; the lock file stays, as lock files must.
    juce::StringArray names;
    for (const auto& child : settingsFile().getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (child.getFileName());
    // A case-sensitive sort puts the dot-named lock file first. Any temporary left by the failed
    // write would show up as a third name.
    names.sort (false);
    EXPECT_EQ (names, (juce::StringArray { ".Vessmor.bvs.lock", "Vessmor.bvs" }));
}

TEST_F (SettingsStore, WriteOverAFolderOfTheSameNameFailsAndKeepsIt)
{
    const auto target = folder / "Vessmor.bvs";
    target.getChildFile ("inside").create();

    // A directory at the target path makes the write fail. Its contents stay, and no temporary
    // file is left beside it, so the root still holds just that directory.
    EXPECT_FALSE (brevane::replaceFileWithText (target, "text"));
    EXPECT_TRUE (target.getChildFile ("inside").existsAsFile());
    EXPECT_EQ (folder.root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

} // namespace
