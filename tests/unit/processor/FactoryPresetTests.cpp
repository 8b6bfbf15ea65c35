/*
 * Checks the committed factory presets against the preset tool and the processor, then exercises
 * the preset install shell script. PresetFactory locates the source tree and its
 * resources/presets/Factory folder. Its tests require the committed files to equal what
 * renderPreset writes for each bank entry, with nothing extra. Each file must also parse, survive
 * a load and save unchanged, and hold distinct, in-range values. PresetInstallScript builds on
 * that setup: it copies the committed folder into a temporary "shipped" folder and runs the script
 * on it, checking what gets installed, updated or kept, and where. The parameterised suite feeds
 * settings files whose presetsPath uses XML escapes.
 */
#include "../framework/FrameworkTestSupport.h"
#include "framework/BV_FrameworkFiles.h"
#include "framework/BV_Plugin_Settings.h"
#include "../../../tools/presets/FactoryPresetBank.h"

#include <gtest/gtest.h>

#include <set>

using vessmor::test::TemporaryFolder;

namespace
{

// Attribute names in the exact order a preset file must list them; the round-trip test compares
// the whole list, so reordering attributes in the writer fails it.
const juce::StringArray presetAttributes { "presetName", "majorVersion", "minorVersion", "revisionVersion",
                                           "HQ", "Power", "Rate", "Depth", "Sync", "Spread", "Blend",
                                           "MaxRate", "MaxDepth", "InputGain", "OutputGain", "Mix" };

class PresetFactory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source = vessmor::test::findSourceTree();
        // A failed ASSERT here only ends SetUp, which is why the derived fixture checks
        // HasFatalFailure before using these fields.
        ASSERT_NE (source, juce::File()) << "source tree not found from the test binary";
        factory = source.getChildFile ("resources/presets/Factory");
    }

    juce::Array<juce::File> committedFiles() const
    {
        // Not recursive, and "*" matches every file, so a stray file in the folder shows up in the
        // name comparison.
        auto files = factory.findChildFiles (juce::File::findFiles, false, "*");
        // Sorted so the list can be compared with a sorted expected list, since StringArray
        // equality depends on order.
        files.sort();
        return files;
    }

    juce::File source, factory;
};

// Each bank entry must have a file whose text equals the rendered text, and the folder must hold
// no other files.
TEST_F (PresetFactory, CommittedFilesAreExactlyWhatTheToolWrites)
{
    VessmorAudioProcessor processor;
    juce::StringArray expectedNames;

    for (const auto& preset : vessmor::factory::bank)
    {
        const auto file = factory.getChildFile (vessmor::factory::fileNameFor (preset));
        expectedNames.add (file.getFileName());
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        // One processor renders every preset in turn, so the rendered text must not depend on what
        // the previous preset left behind.
        EXPECT_EQ (file.loadFileAsString(), vessmor::factory::renderPreset (processor, preset)) << preset.name;
    }

    juce::StringArray committedNames;
    for (const auto& file : committedFiles())
        committedNames.add (file.getFileName());
    // Sorted case-sensitively, so it can be compared with the sorted committed list.
    expectedNames.sort (false);
    EXPECT_EQ (committedNames, expectedNames);
}

TEST_F (PresetFactory, EveryFileIsAPresetDocumentThatRoundTrips)
{
    for (const auto& file : committedFiles())
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto text = file.loadFileAsString();
        // The header must be exact: XML declaration, CRLF, a blank CRLF line, then the document
        // tag.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Vessmor_Preset "));
        EXPECT_TRUE (text.endsWith ("/>\r\n"));
        // Once every CRLF pair is removed, no CR or LF may remain, so every line break is CRLF.
        EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n"));

        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName (brevane::state::documentTag));
        juce::StringArray names;
        for (int i = 0; i < xml->getNumAttributes(); ++i)
            names.add (xml->getAttributeName (i));
        EXPECT_EQ (names, presetAttributes);
        // For example, "00 - INIT.bvp" must carry presetName "00 - INIT".
        EXPECT_EQ (xml->getStringAttribute ("presetName"), file.getFileNameWithoutExtension());
        EXPECT_EQ (xml->getStringAttribute ("HQ"), "0.000000000000000e+00");

        // Loaded by the product and saved again, the file comes out byte for byte the same.
        VessmorAudioProcessor processor;
        // Every parameter starts at 0.123 so that one the loader fails to set keeps a value that
        // changes the rewritten text.
        for (auto* parameter : processor.parameters)
            parameter->setValueNotifyingHost (0.123f);
        // HQ goes back to 0, the value each file was just required to hold.
        processor.parameters[brevane::kHQ]->setValueNotifyingHost (0.0f);
        processor.loadPresetFile (file.getFullPathName());

        juce::XmlElement again (brevane::state::documentTag);
        processor.writeStateDocument (again, VessmorAudioProcessor::DocumentForm::presetFile);
        // Passes only when the saved text equals the loaded text byte for byte.
        EXPECT_EQ (brevane::state::toPresetFileText (again), text);
    }
}

TEST_F (PresetFactory, InitHoldsTheDefaultsAndTheOthersAreDistinct)
{
    VessmorAudioProcessor processor;
    // Starting at 0.9 rather than at the defaults means a parameter INIT fails to set shows up as
    // a mismatch.
    for (auto* parameter : processor.parameters)
        parameter->setValueNotifyingHost (0.9f);
    processor.parameters[brevane::kHQ]->setValueNotifyingHost (0.0f);

    processor.loadPresetFile (factory.getChildFile ("00 - INIT.bvp").getFullPathName());
    for (auto* parameter : processor.parameters)
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (20);

    std::set<std::vector<float>> seen;
    for (const auto& preset : vessmor::factory::bank)
        EXPECT_TRUE (seen.emplace (preset.values.begin(), preset.values.end()).second) << preset.name;

    // Every value lies inside its parameter's range, so nothing is clamped on load.
    for (const auto& preset : vessmor::factory::bank)
        for (size_t i = 0; i < preset.values.size(); ++i)
        {
            // Uses index i into parameterTable, which assumes each preset's values follow the
            // table's order.
            const auto& entry = brevane::parameterTable[i];
            EXPECT_GE (preset.values[i], entry.rangeStart) << preset.name << " " << entry.name;
            EXPECT_LE (preset.values[i], entry.rangeEnd) << preset.name << " " << entry.name;
        }
}

//==============================================================================
// scripts/install-presets.sh, run against temporary folders.
class PresetInstallScript : public PresetFactory
{
protected:
    void SetUp() override
    {
        PresetFactory::SetUp();
        if (HasFatalFailure())
            return;

        // The tests alter the shipped copy, never the source tree.
        factory.copyDirectoryTo (shippedFolder());
    }

    juce::File shippedFolder() const { return folder / "shipped"; }
    juce::File installed() const { return folder / "installed/Factory"; }

    // With a data folder, the script picks its own destination the way it does for a user.
    juce::String install (const juce::String& dataHome = {})
    {
        // Going through env lets XDG_DATA_HOME be set for the child process alone.
        juce::StringArray command { "/usr/bin/env" };
        if (dataHome.isNotEmpty())
            command.add ("XDG_DATA_HOME=" + dataHome);
        command.addArray ({ "bash", source.getChildFile ("scripts/install-presets.sh").getFullPathName(),
                            "--source", shippedFolder().getFullPathName() });
        // Without a data folder, the destination is given explicitly, so the script never falls
        // back to the real user's folders.
        if (dataHome.isEmpty())
            command.addArray ({ "--dest", installed().getFullPathName() });

        juce::ChildProcess process;
        EXPECT_TRUE (process.start (command));
        const auto output = process.readAllProcessOutput();
        // A nonzero exit code fails the test, and the script's output is printed with it.
        EXPECT_EQ (process.getExitCode(), 0u) << output;
        return output;
    }

    TemporaryFolder folder;
};

TEST_F (PresetInstallScript, InstallsEveryPresetOnce)
{
    install();
    for (const auto& preset : vessmor::factory::bank)
    {
        const auto name = vessmor::factory::fileNameFor (preset);
        EXPECT_EQ (installed().getChildFile (name).loadFileAsString(), shippedFolder().getChildFile (name).loadFileAsString());
    }

    // A second run over an unchanged install must leave everything as it is and report zero in
    // each count.
    EXPECT_TRUE (install().contains ("0 installed, 0 updated, 0 kept"));
}

TEST_F (PresetInstallScript, KeepsWhatTheUserChangedAddedOrDeleted)
{
    install();
    const auto changed = installed().getChildFile ("02 - Classic Stereo Chorus.bvp");
    const auto added = installed().getChildFile ("My Own.bvp");
    const auto deleted = installed().getChildFile ("03 - Slow Lush.bvp");
    changed.replaceWithText ("mine");
    added.replaceWithText ("mine too");
    deleted.deleteFile();

    // A newer factory version of each of them, and of one the user left alone.
    for (const auto* name : { "02 - Classic Stereo Chorus.bvp", "03 - Slow Lush.bvp", "04 - Fast Warble.bvp" })
        shippedFolder().getChildFile (name).replaceWithText ("newer");

    const auto output = install();

    EXPECT_EQ (changed.loadFileAsString(), "mine");
    EXPECT_EQ (added.loadFileAsString(), "mine too");
    EXPECT_FALSE (deleted.exists());
    EXPECT_EQ (installed().getChildFile ("04 - Fast Warble.bvp").loadFileAsString(), "newer");
    // The untouched file is updated; the edited file and the deleted file are both counted as
    // kept.
    EXPECT_TRUE (output.contains ("0 installed, 1 updated, 2 kept")) << output;

    // Still the user's on the next run.
    install();
    // The user's edit must survive again when the script runs once more.
    EXPECT_EQ (changed.loadFileAsString(), "mine");
}

TEST_F (PresetInstallScript, DefaultsToThePresetsFolderInTheSettingsFile)
{
    const auto data = folder / "data";
    const auto custom = folder / "My Presets";
    // A settings file under the data folder whose presetsPath points elsewhere must redirect the
    // install to that path's Factory subfolder.
    vessmor::test::writeText (data.getChildFile ("Brevane/Settings/Vessmor.bvs"),
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BVPLG_1473829056_Plugin_Settings pluginName=\"Vessmor\"\r\n"
                              "    settingsVersion=\"3\" presetsPath=\"" + custom.getFullPathName() + "/\"/>\r\n");

    install (data.getFullPathName());
    EXPECT_TRUE (custom.getChildFile ("Factory/00 - INIT.bvp").existsAsFile());

    data.getChildFile ("Brevane/Settings/Vessmor.bvs").deleteFile();
    install (data.getFullPathName());
    // With no settings file, the script installs under Brevane/Presets/Vessmor in the data folder.
    EXPECT_TRUE (data.getChildFile ("Brevane/Presets/Vessmor/Factory/00 - INIT.bvp").existsAsFile());
}

// presetsPath as a hand edit may spell it ("@" stands for the temporary folder); a value the
// plug-in's parser would reject leaves the standard folder.
struct ConfiguredFolderCase
{
    const char* label;
    const char* attribute;
    const char* folder; // nullptr: the standard presets folder
};

// Inherits the install fixture; each case supplies a presetsPath attribute and the folder expected
// on disk.
class PresetInstallConfigured : public PresetInstallScript, public ::testing::WithParamInterface<ConfiguredFolderCase> {};

TEST_P (PresetInstallConfigured, InstallsWhereThePlugInLooks)
{
    const auto data = folder / "data";
    vessmor::test::writeText (data.getChildFile ("Brevane/Settings/Vessmor.bvs"),
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BVPLG_1473829056_Plugin_Settings pluginName=\"Vessmor\"\r\n"
                              "    settingsVersion=\"3\" presetsPath=\""
                                  + juce::String (GetParam().attribute).replace ("@", folder.root.getFullPathName()) + "\"/>\r\n");

    install (data.getFullPathName());

    // A null folder means the script must use the standard folder under the data directory.
    const auto expected = GetParam().folder != nullptr ? folder / juce::String::fromUTF8 (GetParam().folder)
                                                       : data.getChildFile ("Brevane/Presets/Vessmor");
    EXPECT_TRUE (expected.getChildFile ("Factory/00 - INIT.bvp").existsAsFile()) << expected.getFullPathName();
}

INSTANTIATE_TEST_SUITE_P (
    Preset, PresetInstallConfigured,
    ::testing::Values (
        ConfiguredFolderCase { "NamedEntities", "@/Rock &amp; Roll &apos;n&apos; &quot;Bar&quot; &lt;1&gt;/", "Rock & Roll 'n' \"Bar\" <1>" },
        ConfiguredFolderCase { "DecimalReferences", "@/Pr&#233;sets &#128512;/", "Présets 😀" },
        ConfiguredFolderCase { "HexReferences", "@/Caf&#xe9; &#x263A;/", "Café ☺" },
        ConfiguredFolderCase { "UnknownEntity", "@/x&nope;/", nullptr },
        ConfiguredFolderCase { "NulReference", "@/x&#0;/", nullptr },
        ConfiguredFolderCase { "Relative", "relative/", nullptr }),
    [] (const auto& testCase) { return std::string (testCase.param.label); });

// Writes the settings with BV_Plugin_Settings itself, with the settings file moved to another
// folder, so the script must follow the same redirection the plug-in follows.
TEST_F (PresetInstallScript, FollowsTheSettingsFileThePlugInReads)
{
    using brevane::BV_Plugin_Settings;
    const auto data = folder / "data";
    const auto moved = folder / juce::String::fromUTF8 ("Réglages ☺");
    const auto presets = folder / juce::String::fromUTF8 ("Présets & Co");
    moved.createDirectory();

    BV_Plugin_Settings settings { data };
    settings.initialise();
    settings.settingsPath = moved.getFullPathName() + "/";
    settings.presetsPath = presets.getFullPathName() + "/";
    ASSERT_TRUE (settings.save (BV_Plugin_Settings::settingsPathField | BV_Plugin_Settings::presetsPathField));
    // Confirms the saved file escapes "é" as a decimal reference and "&" as an entity, which gives
    // the script escapes to decode.
    ASSERT_TRUE (settings.getSettingsFileToRead().loadFileAsString().contains ("Pr&#233;sets &amp; Co/"));

    install (data.getFullPathName());
    EXPECT_TRUE (presets.getChildFile ("Factory/00 - INIT.bvp").existsAsFile());

    // A hand edit of the file in the moved settings folder counts, for the plug-in and here.
    const auto other = folder / juce::String::fromUTF8 ("Über");
    auto xml = juce::parseXML (moved.getChildFile ("Vessmor.bvs"));
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("presetsPath", other.getFullPathName() + "/");
    // The edit goes to the settings file in the moved folder, the one the plug-in reads.
    ASSERT_TRUE (brevane::writeXmlFile (*xml, moved.getChildFile ("Vessmor.bvs")));

    BV_Plugin_Settings next { data };
    next.initialise();
    // The plug-in's own reader sees the edited presetsPath, so the script must follow it as well.
    EXPECT_EQ (next.presetsPath, other.getFullPathName() + "/");

    install (data.getFullPathName());
    EXPECT_TRUE (other.getChildFile ("Factory/00 - INIT.bvp").existsAsFile());
}

} // namespace
