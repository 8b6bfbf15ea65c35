#pragma once

#include "FrameworkTestSupport.h"
#include "framework/BV_PresetLibrary.h"

#include <gtest/gtest.h>

namespace vessmor::test
{

// A preset library driving a target of the given type, with settings folders of its own and
// an empty presets folder, and the user's answers to its dialogs scripted.
template <typename Target>
class PresetLibraryFixture : public ::testing::Test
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

    // The editor's start: first scan, then the target's preset selected.
    void openEditor() { library.initialiseForEditor(); }

    // The editor's start, then the user chooses a preset.
    void openEditorAt (int index)
    {
        openEditor();
        library.selectIndex (index);
    }

    TemporaryFolder folder;
    brevane::BV_Plugin_Settings settings { folder.root };
    Target target;
    ScriptedDialogs dialogs;
    brevane::BV_PresetLibrary library { target, settings };
    juce::File presets;
};

} // namespace vessmor::test
