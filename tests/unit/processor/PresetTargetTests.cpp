// The processor as the preset library's target: what a save writes, what randomising moves,
// which files a load takes and the preset a new processor starts with.

#include "../framework/FrameworkTestSupport.h"
#include "framework/BV_PresetLibrary.h"
#include "processor/VessmorAudioProcessor.h"

#include <gtest/gtest.h>

using brevane::BV_PresetLibrary;
using vessmor::test::ScriptedDialogs;
using vessmor::test::TemporaryFolder;
using vessmor::test::writeText;

namespace
{

class ProcessorPresetLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.initialise();
        presets = juce::File (settings.presetsPath);
        presets.createDirectory();
    }

    // A preset told apart by its DEPTH; every other parameter loads at its default.
    juce::File addPreset (const juce::String& relativeName, float depth)
    {
        const auto name = relativeName.fromLastOccurrenceOf ("/", false, false);
        return writeText (presets.getChildFile (relativeName + ".bvp"),
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Vessmor_Preset presetName=\"" + name
                              + "\" Depth=\"" + juce::String (depth) + "\"/>\r\n");
    }

    float depth() const { return processor.parameters[brevane::kDepth]->getValue(); }
    void setDepth (float value) { processor.parameters[brevane::kDepth]->setValueNotifyingHost (value); }

    // The editor's start: first scan, then the processor's preset selected.
    void openEditor() { library.initialiseForEditor(); }

    // The editor's start, then the user chooses a preset.
    void openEditorAt (int index)
    {
        openEditor();
        library.selectIndex (index);
    }

    TemporaryFolder folder;
    brevane::BV_Plugin_Settings settings { folder.root };
    VessmorAudioProcessor processor;
    ScriptedDialogs dialogs;
    BV_PresetLibrary library { processor, settings };
    juce::File presets;
};

TEST_F (ProcessorPresetLibrary, SaveWritesThePresetFormAndSelectsIt)
{
    addPreset ("User/a", 0.1f);
    addPreset ("User/c", 0.3f);
    openEditor();
    setDepth (0.65f);
    library.markModified();

    const auto target = presets.getChildFile ("User/b.bvp");
    dialogs.fileAnswers.push_back (target);
    library.savePreset();

    EXPECT_EQ (dialogs.asked[0], "save: Save Preset | " + presets.getFullPathName() + " | *.bvp");
    ASSERT_TRUE (target.existsAsFile());

    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Vessmor_Preset presetName=\"b\""));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 16);
    EXPECT_FALSE (xml->hasAttribute ("isHQ"));
    EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("Depth"), 0.65f);

    EXPECT_EQ (processor.getCurrentPresetName(), "b");
    EXPECT_EQ (settings.presetSaveFolder, target.getFullPathName());
    EXPECT_EQ (library.getPresetNames(), (juce::StringArray { "a", "b", "c" }));
    EXPECT_EQ (library.getCurrentIndex(), 1);
    EXPECT_EQ (library.getShownText(), "b");
    EXPECT_FALSE (processor.isPresetModified());
    EXPECT_FLOAT_EQ (depth(), 0.65f);
}

//==============================================================================
TEST_F (ProcessorPresetLibrary, RandomiseSkipsLockedAndFixedParametersAndMarksModified)
{
    addPreset ("a", 0.1f);
    openEditorAt (0);
    processor.parameters[brevane::kRate]->locked = true;

    std::array<float, brevane::kNumParameters> before {};
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = processor.parameters[i]->getValue();

    juce::Random random (1234);
    library.randomise (random);

    juce::Random draws (1234);
    for (size_t i = 0; i < before.size(); ++i)
    {
        const auto draw = draws.nextFloat();
        const auto* parameter = processor.parameters[i];
        const bool moves = brevane::parameterTable[i].randomisable && i != brevane::kRate;
        EXPECT_FLOAT_EQ (parameter->getValue(), moves ? draw : before[i]) << parameter->getName (20);
    }

    EXPECT_TRUE (processor.isPresetModified());
    EXPECT_EQ (library.getShownText(), "a*");
}

//==============================================================================
struct BadFileCase
{
    const char* label;
    const char* text;
};

class PresetBadFile : public ProcessorPresetLibrary, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P (PresetBadFile, IsListedButLoadsNothing)
{
    addPreset ("a", 0.1f);
    writeText (presets.getChildFile ("b.bvp"), GetParam().text);
    openEditorAt (0);
    setDepth (0.9f);

    library.selectNext();

    EXPECT_EQ (library.getShownText(), "b");
    EXPECT_FLOAT_EQ (depth(), 0.9f);
}

INSTANTIATE_TEST_SUITE_P (Preset, PresetBadFile,
                          ::testing::Values (BadFileCase { "NotXml", "Depth=0.2" },
                                             BadFileCase { "Truncated", "<Vessmor_Preset Depth=\"0.2\"" },
                                             BadFileCase { "OtherProduct", "<Other_Preset Depth=\"0.2\"/>" },
                                             BadFileCase { "Empty", "" }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

//==============================================================================
// A new processor loads the first "00 - INIT" it finds one folder below the presets folder.
class PresetInitial : public ::testing::Test
{
protected:
    juce::File presetsFolder() const { return folder / "Brevane/Presets/Vessmor"; }

    juce::File addPreset (const juce::String& relativeName, float depth)
    {
        return writeText (presetsFolder().getChildFile (relativeName + ".bvp"),
                          "<Vessmor_Preset presetName=\"" + relativeName.fromLastOccurrenceOf ("/", false, false)
                              + "\" Depth=\"" + juce::String (depth) + "\"/>");
    }

    TemporaryFolder folder;
    vessmor::test::ScopedEnvironment dataHome { "XDG_DATA_HOME", folder.root.getFullPathName() };
};

TEST_F (PresetInitial, InitPresetInASubFolderIsLoaded)
{
    const auto init = addPreset ("Factory/00 - INIT", 0.8f);
    addPreset ("Factory/01 - Other", 0.2f);

    VessmorAudioProcessor processor;

    EXPECT_FLOAT_EQ (processor.parameters[brevane::kDepth]->getValue(), 0.8f);
    EXPECT_EQ (processor.settings->initPresetPath, init.getFullPathName());
    EXPECT_EQ (processor.getCurrentPresetName(), "00 - INIT");
    EXPECT_EQ (processor.currentPresetIndex.load(), 0.0f);
}

TEST_F (PresetInitial, WithoutAnInitPresetTheDefaultsStay)
{
    addPreset ("00 - INIT", 0.8f); // directly in the presets folder: not searched
    addPreset ("Factory/01 - Other", 0.2f);

    VessmorAudioProcessor processor;

    EXPECT_FLOAT_EQ (processor.parameters[brevane::kDepth]->getValue(), 0.5f);
    EXPECT_TRUE (processor.settings->initPresetPath.isEmpty());
    EXPECT_TRUE (processor.getCurrentPresetName().isEmpty());
    EXPECT_EQ (processor.currentPresetIndex.load(), 0.0f);
    EXPECT_TRUE ((folder / "Brevane/Settings/Vessmor.bvs").existsAsFile());
}

} // namespace
