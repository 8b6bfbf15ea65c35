#pragma once

#include "framework/BV_PresetTarget.h"

#include <juce_core/juce_core.h>

namespace vessmor::test
{

// A preset target as small as the preset library needs: the sound is one value, DEPTH (the
// presets these tests write differ by it), and the record a target keeps of where the sound
// came from. Preset files are read as the product writes them: a "Vessmor_Preset" element whose
// "presetName" names it; a file without one applies nothing.
class FakePresetTarget final : public brevane::BV_PresetTarget
{
public:
    juce::String getCurrentPresetName() const override { return name; }
    juce::String getCurrentPresetFile() const override { return file; }
    bool isPresetModified() const override { return modified; }

    void loadPresetFile (const juce::String& path) override
    {
        const auto document = juce::parseXML (juce::File (path));
        if (document == nullptr || ! document->hasTagName ("Vessmor_Preset"))
            return;

        apply (*document);
        file = path;
        ++loads;
    }

    // What a host state does: the sound and the name it carries, and no file.
    void restoreHostState (const juce::String& presetName, float depthValue)
    {
        juce::XmlElement document ("Vessmor_Preset");
        document.setAttribute ("presetName", presetName);
        document.setAttribute ("Depth", depthValue);
        apply (document);
        file = {};
    }

    void randomise (juce::Random& random) override
    {
        depth = random.nextFloat();
        modified = true;
    }

    void markPresetModified() override { modified = true; }

    std::unique_ptr<juce::XmlElement> createPresetDocument (const juce::String& presetName) const override
    {
        auto document = std::make_unique<juce::XmlElement> ("Vessmor_Preset");
        document->setAttribute ("presetName", presetName);
        document->setAttribute ("Depth", depth);
        return document;
    }

    void presetSaved (const juce::String& path) override
    {
        name = juce::File (path).getFileNameWithoutExtension();
        file = path;
        modified = false;
    }

    void identifyPresetFile (const juce::String& path) override { file = path; }

    int getPresetListIndex() const override { return listIndex; }
    void setPresetListIndex (int index) override { listIndex = index; }

    juce::String name, file;
    bool modified = false;
    float depth = 0.5f;
    int listIndex = 0;
    int loads = 0;

private:
    void apply (const juce::XmlElement& document)
    {
        depth = (float) document.getDoubleAttribute ("Depth", 0.5);
        name = document.getStringAttribute ("presetName");
        modified = false;
    }
};

} // namespace vessmor::test
