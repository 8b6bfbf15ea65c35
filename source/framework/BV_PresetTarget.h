#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace brevane
{

// What the preset library drives: the current sound and the record of where it came from.
// The processor implements it; whatever applies a preset also brings the record in line (its
// name, its file, whether it is modified), so the library never sets one part without the rest.
// Message thread.
class BV_PresetTarget
{
public:
    virtual ~BV_PresetTarget() = default;

    // The preset the sound came from, by name, and its file: empty when none is known (after a
    // host state, which names its preset but not the file, or a factory program).
    virtual juce::String getCurrentPresetName() const = 0;
    virtual juce::String getCurrentPresetFile() const = 0;

    // Whether the user has changed the sound since its preset was applied or saved.
    virtual bool isPresetModified() const = 0;

    // Applies a preset file: every parameter that is not locked takes the file's value, and the
    // sound is then that file's, unmodified. A file that holds no preset changes nothing.
    virtual void loadPresetFile (const juce::String& path) = 0;

    // Random values for the parameters that are neither locked nor fixed; the sound is then
    // modified.
    virtual void randomise (juce::Random& random) = 0;

    // The user changed the sound by hand.
    virtual void markPresetModified() = 0;

    // The current sound as a preset file's document under the given name; changes nothing.
    virtual std::unique_ptr<juce::XmlElement> createPresetDocument (const juce::String& presetName) const = 0;

    // The sound was saved to this file: it is that file's preset now, unmodified.
    virtual void presetSaved (const juce::String& path) = 0;

    // The file that the preset named by a host state is taken for.
    virtual void identifyPresetFile (const juce::String& path) = 0;

    // Where the library listed the sound's preset when it last chose or found it, kept with
    // the sound so that a reopened editor selects it again.
    virtual int getPresetListIndex() const = 0;
    virtual void setPresetListIndex (int index) = 0;
};

} // namespace brevane
