#include "FrameworkTestSupport.h"
#include "framework/BV_FrameworkFiles.h"
#include "framework/BV_Plugin_Settings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using brevane::BV_Plugin_Settings;
using vessmor::test::TemporaryFolder;
using vessmor::test::writeText;

namespace
{

const juce::StringArray fileAttributes { "pluginName", "settingsVersion", "presetsPath", "samplesPath",
                                         "settingsPath", "irFilesPath", "midiMapsPath", "newsfeedDisabled",
                                         "usingLegacyParameters", "guiSizeSaved", "savedWidth", "savedHeight",
                                         "newsfeedBaseUrl", "newsfeedPath", "newsfeedCredential" };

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
        return writeText (settingsFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                          "<BVPLG_1473829056_Plugin_Settings " + attributes + ">"
                                              + children + "</BVPLG_1473829056_Plugin_Settings>\r\n");
    }

    std::unique_ptr<juce::XmlElement> readBack() const { return juce::parseXML (settingsFile()); }

    TemporaryFolder folder;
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

    EXPECT_TRUE ((folder / "Brevane/Settings").isDirectory());
    EXPECT_TRUE ((folder / "Brevane/MIDI/Vessmor").isDirectory());
    EXPECT_FALSE ((folder / "Brevane/Presets").exists());
    EXPECT_FALSE ((folder / "Brevane/Samples").exists());
    EXPECT_FALSE ((folder / "Brevane/IRs").exists());

    const auto text = settingsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BVPLG_1473829056_Plugin_Settings"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_TRUE (text.endsWith ("/>\r\n"));

    const auto xml = readBack();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (attributeNames (*xml), fileAttributes);
    EXPECT_EQ (xml->getNumChildElements(), 0);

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
    settings.initialise();
    EXPECT_EQ (settings.presetSaveFolder, (folder / "Brevane/Presets/Vessmor/User").getFullPathName());
}

TEST_F (SettingsStore, ReadsEveryValueOfACurrentFileWithoutRewritingIt)
{
    const auto file = writeSettings ("pluginName=\"Vessmor\" settingsVersion=\"3\" presetsPath=\"/p/\" samplesPath=\"/s/\" "
                                     "settingsPath=\"/x/\" irFilesPath=\"/i/\" midiMapsPath=\"/m/\" newsfeedDisabled=\"1\" "
                                     "usingLegacyParameters=\"1\" guiSizeSaved=\"1\" savedWidth=\"1234\" savedHeight=\"777\"");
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

TEST_P (SettingsVersion, OlderFilesAreRewrittenAtOnceWithTheirValues)
{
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
    const auto file = writeText (settingsFile(), GetParam().text);
    const auto before = file.loadFileAsString();

    settings.initialise();

    EXPECT_EQ (settings.savedWidth, 960);
    EXPECT_EQ (settings.savedHeight, 540);
    EXPECT_FALSE (settings.guiSizeSaved);
    EXPECT_EQ (settings.presetsPath, settings.getDefaultPresetsFolder());
    EXPECT_EQ (file.loadFileAsString(), before);
}

INSTANTIATE_TEST_SUITE_P (
    Settings, SettingsForeignFile,
    ::testing::Values (
        ForeignCase { "OtherProduct", "<BVPLG_1473829056_Plugin_Settings pluginName=\"Other\" settingsVersion=\"1\" savedWidth=\"5\" presetsPath=\"/q/\"/>" },
        ForeignCase { "NoPluginName", "<BVPLG_1473829056_Plugin_Settings settingsVersion=\"1\" savedWidth=\"5\"/>" },
        ForeignCase { "OtherRootTag", "<SOMETHING pluginName=\"Vessmor\" savedWidth=\"5\"/>" },
        ForeignCase { "CutOffInsideTheTag", "<BVPLG_1473829056_Plugin_Settings pluginName=\"Vessmor\" savedWidth=\"5\"" },
        ForeignCase { "UnclosedChild", "<BVPLG_1473829056_Plugin_Settings pluginName=\"Vessmor\" savedWidth=\"5\"><CUSTOM_SETTINGS a=\"1\"/>" },
        ForeignCase { "UnknownEntity", "<BVPLG_1473829056_Plugin_Settings pluginName=\"Vessmor\" presetsPath=\"&nope;\" savedWidth=\"5\"/>" },
        ForeignCase { "NotXml", "savedWidth=5" },
        ForeignCase { "Empty", "" }),
    [] (const auto& testCase) { return std::string (testCase.param.label); });

TEST_F (SettingsStore, ObsoleteFileIsDeletedAndReplacedByDefaults)
{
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

INSTANTIATE_TEST_SUITE_P (Settings, SettingsFlag,
                          ::testing::Values (FlagCase { "1", true }, FlagCase { "true", true }, FlagCase { "T", true },
                                             FlagCase { "yes", true }, FlagCase { "  Y", true }, FlagCase { "0", false },
                                             FlagCase { "no", false }, FlagCase { "", false }, FlagCase { "false", false }));

//==============================================================================
TEST_F (SettingsStore, CustomSettingsSurviveARewriteInOrder)
{
    writeSettings ("pluginName=\"Vessmor\" settingsVersion=\"2\"", "<OTHER z=\"1\"/><CUSTOM_SETTINGS a=\"1.5\" b=\"x\" c=\"4\" d=\"nan\"/>");

    settings.initialise();

    ASSERT_EQ (settings.customSettings.size(), 4u);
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
    EXPECT_EQ (custom->getStringAttribute ("a"), "1.5");
    EXPECT_EQ (custom->getStringAttribute ("b"), "0.0");
    EXPECT_EQ (custom->getStringAttribute ("c"), "4.0");
    EXPECT_EQ (custom->getStringAttribute ("d"), "0.0");
}

TEST_F (SettingsStore, MovedSettingsFolderTakesWritesButNotTheNextRead)
{
    settings.initialise();
    const auto elsewhere = folder / "elsewhere";
    elsewhere.createDirectory();

    settings.settingsPath = elsewhere.getFullPathName() + "/";
    settings.savedWidth = 1111;
    EXPECT_TRUE (settings.save());
    EXPECT_TRUE (elsewhere.getChildFile ("Vessmor.bvs").existsAsFile());

    BV_Plugin_Settings next { folder.root };
    next.initialise();
    EXPECT_EQ (next.savedWidth, 960);
}

TEST_F (SettingsStore, SaveIntoMissingFolderFailsWithoutCreatingIt)
{
    settings.initialise();
    settings.settingsPath = (folder / "missing").getFullPathName() + "/";
    EXPECT_FALSE (settings.save());
    EXPECT_FALSE ((folder / "missing").exists());
}

//==============================================================================
TEST_F (SettingsStore, InitPresetIsFoundOnlyOneFolderDown)
{
    settings.initialise();
    const auto presets = juce::File (settings.presetsPath);

    writeText (presets.getChildFile ("00 - INIT.bvp"), "<Vessmor_Preset/>");
    EXPECT_EQ (settings.findInitPreset(), juce::File());

    writeText (presets.getChildFile ("Factory/Deeper/00 - INIT.bvp"), "<Vessmor_Preset/>");
    writeText (presets.getChildFile ("Factory/00 - INIT.txt"), "<Vessmor_Preset/>");
    EXPECT_EQ (settings.findInitPreset(), juce::File());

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
    vessmor::test::ScopedEnvironment home ("HOME", folder.root.getFullPathName());
    const auto dataHome = GetParam().dataHome.has_value()
                              ? std::optional<juce::String> (juce::String (*GetParam().dataHome).replace ("@", folder.root.getFullPathName()))
                              : std::nullopt;
    vessmor::test::ScopedEnvironment data ("XDG_DATA_HOME", dataHome);

    const auto expected = GetParam().usesDataHome ? juce::File (*dataHome) : folder / ".local/share";
    EXPECT_EQ (brevane::getSharedDocumentsRoot(), expected);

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
// Limits the size of files this process may write, as a full disk or a quota would.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;
};

TEST_F (SettingsStore, ShortWriteKeepsTheExistingFile)
{
    settings.initialise();
    const auto before = settingsFile().loadFileAsString();
    ASSERT_GT (before.length(), 200);

    settings.savedWidth = 1500;
    bool saved = true;
    {
        ScopedFileSizeLimit limit (100);
        saved = settings.save();
    }

    EXPECT_FALSE (saved);
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
    EXPECT_EQ (settingsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (SettingsStore, WriteOverAFolderOfTheSameNameFailsAndKeepsIt)
{
    const auto target = folder / "Vessmor.bvs";
    target.getChildFile ("inside").create();

    EXPECT_FALSE (brevane::replaceFileWithText (target, "text"));
    EXPECT_TRUE (target.getChildFile ("inside").existsAsFile());
    EXPECT_EQ (folder.root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

} // namespace
