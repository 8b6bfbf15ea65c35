// The processor as the preset library's target: what a save writes, what randomising moves,
// which files a load takes and the preset a new processor starts with.

#include "../framework/PresetLibraryFixture.h"
#include "processor/StateDocument.h"
#include "processor/VessmorAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>

using brevane::BV_PresetLibrary;
using vessmor::test::TemporaryFolder;
using vessmor::test::writeText;

namespace
{

// Uses the processor as the target of the shared preset-library fixture. library, presets,
// dialogs, settings, folder, addPreset and the openEditor helpers are not declared here, so they
// come from that base.
class ProcessorPresetLibrary : public vessmor::test::PresetLibraryFixture<VessmorAudioProcessor>
{
protected:
    // Reads and writes Depth through processor.parameters at brevane::kDepth. The setter uses
    // setValueNotifyingHost, the same route a host or the editor takes.
    float depth() const { return processor.parameters[brevane::kDepth]->getValue(); }
    void setDepth (float value) { processor.parameters[brevane::kDepth]->setValueNotifyingHost (value); }

    // Binds a reference to the base's target. The base is constructed before this member, so
    // target already exists when it is bound.
    VessmorAudioProcessor& processor = target;
};

// With a and c already listed, saving b must put it between them: the names are sorted without
// their User/ folder, so b sits at index 1.
TEST_F (ProcessorPresetLibrary, SaveWritesThePresetFormAndSelectsIt)
{
    addPreset ("User/a", 0.1f);
    addPreset ("User/c", 0.3f);
    openEditor();
    setDepth (0.65f);
    // The save must clear this mark, as checked below.
    library.markModified();

    const auto saved = presets.getChildFile ("User/b.bvp");
    // Queues the answer for the next file question, so savePreset writes to User/b.bvp without a
    // real dialog.
    dialogs.fileAnswers.push_back (saved);
    library.savePreset();

    // The recorded question holds its kind, title, start folder and file pattern. The save dialog
    // starts at the presets folder root, not in User.
    EXPECT_EQ (dialogs.asked[0], "save: Save Preset | " + presets.getFullPathName() + " | *.bvp");
    ASSERT_TRUE (saved.existsAsFile());

    const auto text = saved.loadFileAsString();
    // The form starts with the XML declaration, a blank CRLF line and a Vessmor_Preset root whose
    // first attribute is presetName, taken from the file name.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Vessmor_Preset presetName=\"b\""));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // Exactly 16 attributes are written, and isHQ is never among them, so the preset form leaves
    // HQ out.
    EXPECT_EQ (xml->getNumAttributes(), 16);
    EXPECT_FALSE (xml->hasAttribute ("isHQ"));
    EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("Depth"), 0.65f);

    EXPECT_EQ (processor.getCurrentPresetName(), "b");
    // presetSaveFolder holds the full path of the saved file itself.
    EXPECT_EQ (settings.presetSaveFolder, saved.getFullPathName());
    EXPECT_EQ (library.getPresetNames(), (juce::StringArray { "a", "b", "c" }));
    EXPECT_EQ (library.getCurrentIndex(), 1);
    EXPECT_EQ (library.getShownText(), "b");
    EXPECT_FALSE (processor.isPresetModified());
    EXPECT_FLOAT_EQ (depth(), 0.65f);
}

//==============================================================================
TEST_F (ProcessorPresetLibrary, RandomiseSkipsLockedAndFixedParametersAndMarksModified)
{
    // Rate is locked after the preset is opened, so randomise must leave it where it is.
    addPreset ("a", 0.1f);
    openEditorAt (0);
    processor.parameters[brevane::kRate]->locked = true;

    std::array<float, brevane::kNumParameters> before {};
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = processor.parameters[i]->getValue();

    // Both generators start from seed 1234. The replay below draws one float for every parameter,
    // skipped ones included, so randomise must consume a draw per parameter in table order. If
    // parameter 3 is skipped, parameter 4 still gets the fifth draw.
    juce::Random random (1234);
    library.randomise (random);

    juce::Random draws (1234);
    for (size_t i = 0; i < before.size(); ++i)
    {
        const auto draw = draws.nextFloat();
        const auto* parameter = processor.parameters[i];
        // A parameter moves only when the table marks it randomisable and it is not the locked
        // Rate; every other parameter must keep its snapshot value.
        const bool moves = brevane::parameterTable[i].randomisable && i != brevane::kRate;
        EXPECT_FLOAT_EQ (parameter->getValue(), moves ? draw : before[i]) << parameter->getName (20);
    }

    EXPECT_TRUE (processor.isPresetModified());
    // The shown name gains a trailing "*" once the preset is modified.
    EXPECT_EQ (library.getShownText(), "a*");
}

//==============================================================================
// Whatever replaces the sound replaces the whole record of where it came from: nothing of the
// sound before it (its file, its program, its mark) stays behind to disagree with it.
TEST_F (ProcessorPresetLibrary, EveryRouteReplacesTheWholeRecordOfTheSound)
{
    // The routes run in order on one processor, so each row's expectations include what the rows
    // before it left behind.
    const auto a = addPreset ("a", 0.1f);
    const auto none = VessmorAudioProcessor::noProgram;

    // A host document that carries both a name and program 4. Applying it adopts both and clears
    // the file.
    juce::XmlElement hostState (brevane::state::documentTag);
    hostState.setAttribute ("presetName", "From The Host");
    hostState.setAttribute ("program", 4);

    // Each row is the name, file, program and modified flag expected right after apply runs.
    struct Route
    {
        const char* what;
        std::function<void()> apply;
        juce::String name, file;
        int program;
        bool modified;
    };

    // After random values the program becomes none but the program 2 name stays. none.bvp is never
    // written, so loading it leaves everything as the row before left it. Saving to User/Kept.bvp
    // names the sound "Kept" after its file.
    const Route routes[] = {
        { "a preset file", [&] { processor.loadPresetFile (a.getFullPathName()); }, "a", a.getFullPathName(), none, false },
        { "a knob turned", [&] { processor.markPresetModified(); }, "a", a.getFullPathName(), none, true },
        { "a host state", [&] { processor.applyStateDocument (hostState, VessmorAudioProcessor::DocumentForm::hostState); },
          "From The Host", {}, 4, false },
        { "a factory program after a knob turned", [&] { processor.markPresetModified(); processor.setCurrentProgram (2); },
          processor.getProgramName (2), {}, 2, false },
        { "random values", [&] { juce::Random random (9); processor.randomise (random); }, processor.getProgramName (2), {}, none, true },
        { "a file that holds no preset", [&] { processor.loadPresetFile ((folder / "none.bvp").getFullPathName()); },
          processor.getProgramName (2), {}, none, true },
        { "a save", [&] { processor.presetSaved (presets.getChildFile ("User/Kept.bvp").getFullPathName()); },
          "Kept", presets.getChildFile ("User/Kept.bvp").getFullPathName(), none, false },
        { "a reset to the file", [&] { processor.markPresetModified(); processor.loadPresetFile (a.getFullPathName()); },
          "a", a.getFullPathName(), none, false },
    };

    for (const auto& route : routes)
    {
        // Labels any failure with the route that caused it.
        SCOPED_TRACE (route.what);
        route.apply();
        EXPECT_EQ (processor.getCurrentPresetName(), route.name);
        EXPECT_EQ (processor.getCurrentPresetFile(), route.file);
        EXPECT_EQ (processor.getCurrentProgram(), route.program);
        EXPECT_EQ (processor.isPresetModified(), route.modified);
    }
}

//==============================================================================
struct BadFileCase
{
    const char* label;
    const char* text;
};

// Runs the same test once for each bad file body listed below.
class PresetBadFile : public ProcessorPresetLibrary, public ::testing::WithParamInterface<BadFileCase> {};

// A broken file still appears in the list and can be selected, but selecting it changes no
// parameter: Depth keeps the 0.9 set by hand.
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

// Covers text that is not XML, XML cut off mid-tag, a well-formed file with another product's root
// tag, and an empty file. The label names each case.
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

    // Writes a minimal preset holding only a name and a Depth. The name is the last path segment:
    // "Factory/00 - INIT" is written as presetName "00 - INIT".
    juce::File addPreset (const juce::String& relativeName, float depth)
    {
        return writeText (presetsFolder().getChildFile (relativeName + ".bvp"),
                          "<Vessmor_Preset presetName=\"" + relativeName.fromLastOccurrenceOf ("/", false, false)
                              + "\" Depth=\"" + juce::String (depth) + "\"/>");
    }

    // Declared before dataHome, so the folder's root path exists when the environment variable is
    // built from it.
    TemporaryFolder folder;
    vessmor::test::ScopedEnvironment dataHome { "XDG_DATA_HOME", folder.root.getFullPathName() };
};

TEST_F (PresetInitial, InitPresetInASubFolderIsLoaded)
{
    // A second preset in the same subfolder must not be taken; only the "00 - INIT" one is loaded.
    const auto init = addPreset ("Factory/00 - INIT", 0.8f);
    addPreset ("Factory/01 - Other", 0.2f);

    VessmorAudioProcessor processor;

    EXPECT_FLOAT_EQ (processor.parameters[brevane::kDepth]->getValue(), 0.8f);
    EXPECT_EQ (processor.settings->initPresetPath, init.getFullPathName());
    EXPECT_EQ (processor.getCurrentPresetName(), "00 - INIT");
    // The index is stored as a float in an atomic and stays 0 whether or not an init preset was
    // found.
    EXPECT_EQ (processor.currentPresetIndex.load(), 0.0f);
}

TEST_F (PresetInitial, WithoutAnInitPresetTheDefaultsStay)
{
    addPreset ("00 - INIT", 0.8f); // directly in the presets folder: not searched
    addPreset ("Factory/01 - Other", 0.2f);

    VessmorAudioProcessor processor;

    // 0.5 is the Depth a new processor starts with when no init preset is taken, not the 0.8 of
    // the unsearched file.
    EXPECT_FLOAT_EQ (processor.parameters[brevane::kDepth]->getValue(), 0.5f);
    EXPECT_TRUE (processor.settings->initPresetPath.isEmpty());
    EXPECT_TRUE (processor.getCurrentPresetName().isEmpty());
    EXPECT_EQ (processor.currentPresetIndex.load(), 0.0f);
    // The settings file is written under the same data folder even when no init preset was found.
    EXPECT_TRUE ((folder / "Brevane/Settings/Vessmor.bvs").existsAsFile());
}

} // namespace
