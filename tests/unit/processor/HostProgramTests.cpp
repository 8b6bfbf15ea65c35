// The program a host shows is the sound last applied, by whatever route: a factory program
// gives its index, anything else leaves none current, so that choosing any program applies it.

#include "../framework/FrameworkTestSupport.h"
#include "MessageLoop.h"
#include "framework/BV_PresetLibrary.h"
#include "processor/StateDocument.h"
#include "processor/VessmorAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>

using brevane::BV_PresetLibrary;
using vessmor::test::ScriptedDialogs;
using vessmor::test::TemporaryFolder;
using vessmor::test::writeText;

namespace
{

// The program expected after any sound that is not an unedited factory program: a user's edit, the
// user's own preset, random values or a loaded file.
constexpr int none = VessmorAudioProcessor::noProgram;

// Keeps what the product logs while it exists.
struct RecordingLogger final : juce::Logger
{
    // Installs itself as JUCE's current logger on construction and removes itself on destruction,
    // so only messages logged while it exists are kept; a test makes one per restore to count that
    // restore's lines alone.
    RecordingLogger() { juce::Logger::setCurrentLogger (this); }
    ~RecordingLogger() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};

// Members are constructed in declaration order, which this fixture needs: settings takes the
// folder's root, and the library takes both the processor and the settings, so each must exist
// before the next.
class HostProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Initialised before presetsPath is read to place the copied factory folder and the user
        // files.
        settings.initialise();
        const auto presets = juce::File (settings.presetsPath);
        const auto shipped = vessmor::test::findSourceTree().getChildFile ("resources/presets/Factory");
        ASSERT_TRUE (shipped.isDirectory());
        shipped.copyDirectoryTo (presets.getChildFile ("Factory"));

        // A user's copy of a factory preset, saved under its name with another DEPTH, and a
        // preset of the user's own.
        auto edited = shipped.getChildFile ("05 - True Vibrato.bvp").loadFileAsString();
        // The replace targets the exact text the shipped file uses for DEPTH, and the assertion
        // after it stops the setup if nothing was replaced, so the user's copy really differs from
        // the factory preset while keeping its name.
        edited = edited.replace ("Depth=\"0.4000000059604645\"", "Depth=\"0.9000000000000000\"");
        ASSERT_TRUE (edited.contains ("0.9000000000000000"));
        writeText (presets.getChildFile ("User/05 - True Vibrato.bvp"), edited);
        writeText (presets.getChildFile ("User/Mine.bvp"), "<Vessmor_Preset presetName=\"Mine\" Depth=\"0.1\"/>");

        // Initialised only after every file is written, so its preset paths list the factory
        // copies and both user files that chooseInWindow looks up.
        library.initialiseForEditor();
    }

    // What the window's preset menu does when the user picks this file.
    void chooseInWindow (const juce::String& relativePath)
    {
        // Built the way the library lists its paths, so indexOf finds it; a path not listed gives
        // -1 and the assertion ends the helper before selectIndex.
        const auto path = juce::File (settings.presetsPath).getChildFile (relativePath + ".bvp").getFullPathName();
        const auto index = library.getPresetPaths().indexOf (path);
        ASSERT_GE (index, 0) << relativePath;
        library.selectIndex (index);
    }

    // What JUCE's VST3 wrapper does when the user picks a program in the host, and the open
    // window on its next refresh.
    void chooseInHost (int program)
    {
        // A program equal to the one the host already shows is ignored here, as in the wrapper, so
        // a reselection only reaches the processor if it reports another program, such as none,
        // after a different sound was applied.
        if (program != processor.getCurrentProgram())
        {
            processor.setCurrentProgram (program);
            // The library is told of the processor's new program afterwards, as the window's
            // refresh would be.
            library.syncWithProcessor();
        }
    }

    void restoreHostState (const juce::XmlElement& document)
    {
        juce::MemoryBlock state;
        // Wraps the XML in the binary form getStateInformation writes, so setStateInformation
        // reads it like a host's saved project.
        juce::AudioProcessor::copyXmlToBinary (document, state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    // A host state as this product wrote it before it stored the program.
    std::unique_ptr<juce::XmlElement> stateWithoutProgram()
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        auto document = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        // With the attribute gone, a restore can only work out the program from the parameter
        // values themselves.
        document->removeAttribute ("program");
        return document;
    }

    float depth() const { return processor.parameters[brevane::kDepth]->getValue(); }

    TemporaryFolder folder;
    brevane::BV_Plugin_Settings settings { folder.root };
    VessmorAudioProcessor processor;
    ScriptedDialogs dialogs;
    BV_PresetLibrary library { processor, settings };
};

// The steps run in order on one processor, so each expectation depends on what the earlier steps
// left; the reset, for example, expects 7, the factory preset last selected in the window before
// randomising.
TEST_F (HostProgram, FollowsWhateverWasLastApplied)
{
    struct Step
    {
        const char* what;
        std::function<void()> apply;
        int program;
    };

    // In the last two steps the state is saved without a program, the host moves to 2, then the
    // state is restored: program 9's values bring back 9, the user preset's values bring back
    // none.
    const Step steps[] = {
        { "the host chooses a program", [&] { chooseInHost (3); }, 3 },
        { "the window loads a factory preset", [&] { chooseInWindow ("Factory/05 - True Vibrato"); }, 5 },
        { "the window loads a user's edit saved under the same name", [&] { chooseInWindow ("User/05 - True Vibrato"); }, none },
        { "the window loads another factory preset", [&] { chooseInWindow ("Factory/00 - INIT"); }, 0 },
        { "the window loads the user's own preset", [&] { chooseInWindow ("User/Mine"); }, none },
        { "the host chooses a program", [&] { chooseInHost (12); }, 12 },
        { "the window randomises", [&] { juce::Random random (7); library.randomise (random); }, none },
        { "the window selects a factory preset again", [&] { chooseInWindow ("Factory/07 - Synced Eighth Shimmer"); }, 7 },
        { "the window randomises", [&] { juce::Random random (8); library.randomise (random); }, none },
        { "the window resets the preset", [&] { dialogs.okAnswers.push_back (true); library.resetPreset(); }, 7 },
        { "a preset file is loaded", [&] { processor.loadPresetFile (settings.presetsPath + "User/Mine.bvp"); }, none },
        { "an older host state of a program's sound", [&] { chooseInHost (9); auto s = stateWithoutProgram(); chooseInHost (2); restoreHostState (*s); }, 9 },
        { "an older host state of another sound", [&] { chooseInWindow ("User/Mine"); auto s = stateWithoutProgram(); chooseInHost (2); restoreHostState (*s); }, none },
    };

    for (const auto& step : steps)
    {
        step.apply();
        EXPECT_EQ (processor.getCurrentProgram(), step.program) << step.what;
    }
}

// The report: after the window loaded one sound, choosing a program in the host did nothing
// when it happened to be the one the host showed.
TEST_F (HostProgram, ChoosingAnyProgramAfterAnotherSoundAppliesIt)
{
    // DEPTH's default, which choosing program 0 (INIT) should restore.
    const auto initDepth = processor.parameters[brevane::kDepth]->getDefaultValue();

    chooseInWindow ("Factory/05 - True Vibrato");
    chooseInHost (0);
    EXPECT_FLOAT_EQ (depth(), initDepth);
    EXPECT_EQ (processor.getCurrentPresetName(), "00 - INIT");

    // Randomising leaves no program current, so choosing 5 again passes the check in chooseInHost
    // and reapplies the program's DEPTH of 0.4, the value the setup's replace string shows.
    chooseInHost (5);
    juce::Random random (3);
    library.randomise (random);
    chooseInHost (5);
    EXPECT_FLOAT_EQ (depth(), 0.4f) << "the program chosen again after randomising";

    // After a user preset the processor also reports no program, so choosing 5 again is applied
    // once more.
    chooseInWindow ("User/Mine");
    chooseInHost (5);
    EXPECT_FLOAT_EQ (depth(), 0.4f) << "the program chosen again after a user's preset";
}

// The current program is part of the host's project; preset files stay as they were.
TEST_F (HostProgram, SurvivesSaveAndRestore)
{
    // Each sound is saved and restored into a fresh processor, which must come back with the same
    // program.
    const std::pair<const char*, std::function<void()>> sounds[] = {
        { "program 0", [&] { chooseInHost (4); chooseInHost (0); } },
        { "program 5", [&] { chooseInHost (5); } },
        { "program 12", [&] { chooseInHost (12); } },
        { "a user's preset", [&] { chooseInWindow ("User/Mine"); } },
        { "random values", [&] { juce::Random random (5); library.randomise (random); } },
    };

    for (const auto& [what, apply] : sounds)
    {
        SCOPED_TRACE (what);
        apply();
        const auto program = processor.getCurrentProgram();
        juce::MemoryBlock state;
        processor.getStateInformation (state);

        VessmorAudioProcessor restored;
        // The fresh processor first shows a program other than the one expected (3, or 4 when 3 is
        // expected), so a restore that ignored the stored program could not pass by chance.
        restored.setCurrentProgram (program == 3 ? 4 : 3);
        restored.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (restored.getCurrentProgram(), program);

        // Saving the restored processor again must give identical bytes, so the restore keeps all
        // that was saved.
        juce::MemoryBlock again;
        restored.getStateInformation (again);
        EXPECT_EQ (again, state);
    }

    juce::XmlElement preset (brevane::state::documentTag);
    processor.writeStateDocument (preset, VessmorAudioProcessor::DocumentForm::presetFile);
    // Only the host's state carries the program; a preset file written in presetFile form has no
    // such attribute.
    EXPECT_FALSE (preset.hasAttribute ("program"));
}

TEST_F (HostProgram, AStoredProgramThatIsNoneOfTheBankIsLoggedAndTakenFromTheValues)
{
    chooseInHost (6);
    // Program 6's values, saved with no program attribute.
    const auto saved = stateWithoutProgram();

    // Each text is either outside the bank, negative, not a number, a number with trailing letters
    // or empty; each must be logged once and ignored, so the program comes from the values.
    for (const auto* text : { "13", "-2", "banana", "6abc", "" })
    {
        SCOPED_TRACE (text);
        // Moving to program 1 first means a result of 6 can only come from the restored values.
        chooseInHost (1);
        auto document = std::make_unique<juce::XmlElement> (*saved);
        document->setAttribute ("program", text);

        RecordingLogger log;
        restoreHostState (*document);
        EXPECT_EQ (processor.getCurrentProgram(), 6);
        ASSERT_EQ (log.lines.size(), 1);
        EXPECT_TRUE (log.lines[0].contains ("program")) << log.lines[0];
    }
}

// A program the window applies shows in the host's program selector.
TEST_F (HostProgram, TheHostHearsOfAProgramTheWindowApplied)
{
    // Records the processor's current program each time a change notice says the program changed.
    struct Recorder : juce::AudioProcessorListener
    {
        std::vector<int> programs;
        VessmorAudioProcessor* processor = nullptr;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.programChanged)
                programs.push_back (processor->getCurrentProgram());
        }
    } recorder;
    recorder.processor = &processor;

    // Runs the loop before the listener is added, so anything it delivers then is not recorded.
    vessmor::test::runMessageLoop (100);
    processor.addListener (&recorder);
    chooseInWindow ("Factory/05 - True Vibrato");
    // The notice may arrive through the message loop, so it runs after the choice; exactly one
    // entry of 5 means one notice with the program already set.
    vessmor::test::runMessageLoop (200);
    processor.removeListener (&recorder);

    EXPECT_EQ (recorder.programs, std::vector<int> { 5 });
}

} // namespace
