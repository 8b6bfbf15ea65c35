#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace brevane
{

// A product-defined numeric setting, kept so that it survives every rewrite of the file.
struct BV_CustomSetting
{
    juce::String name;
    double value = 0.0;
    int index = 0; // position of its attribute when it was read
};

// The per-user settings record: the maker's folders for this product, the editor size and the
// options, mirrored in one XML file that every instance on the machine shares. Message thread
// (and the constructing thread) only; no locks.
class BV_Plugin_Settings
{
public:
    static constexpr const char* productName = "Vessmor";
    static constexpr const char* makerFolderName = "Brevane";
    static constexpr const char* settingsExtension = ".bvs";
    static constexpr const char* rootTag = "BVPLG_1473829056_Plugin_Settings";
    static constexpr const char* obsoleteRootTag = "1473829056_Plugin_Settings";
    static constexpr const char* customSettingsTag = "CUSTOM_SETTINGS";
    static constexpr const char* initPresetName = "00 - INIT";

    // An empty root means the platform's shared documents folder; tests pass their own.
    explicit BV_Plugin_Settings (const juce::File& sharedRootOverride = {});

    // Computes the folders, creates the settings and MIDI folders, then reads the settings file,
    // or writes a first one when there is none or it is older than this version.
    void initialise();

    // Writes the file to settingsPath + settingsFileName; false when it could not be written,
    // in which case the file that was there is left as it was.
    bool save() const;

    // The first "00 - INIT" preset one folder below presetsPath, or File() when there is none.
    juce::File findInitPreset() const;

    juce::String getDefaultSettingsFolder() const;
    juce::String getDefaultPresetsFolder() const;
    juce::String getDefaultSamplesFolder() const;
    juce::String getDefaultIRFolder() const;
    juce::String getDefaultMidiMapsFolder() const;

    // Where initialise reads the file from (the default settings folder, whatever
    // settingsPath says) and where save writes it to.
    juce::File getSettingsFileToRead() const;
    juce::File getSettingsFileToWrite() const;

    //==============================================================================
    juce::String sharedRoot;
    juce::String settingsPath, presetsPath, samplesPath, irFilesPath, midiMapsPath;

    int currentSettingsVersion = 3;
    int fileSettingsVersion = 0;
    int savedWidth = 960;
    int savedHeight = 540;
    juce::String settingsFileName;

    // Run time only, never written to the file.
    juce::String presetSaveFolder;
    juce::String initPresetPath;
    bool presetModified = false;

    bool newsfeedDisabled = false;
    bool guiSizeSaved = false;
    bool usingLegacyParameters = false;

    // Where the news feed is fetched from. Kept in the file rather than in the binary; with no
    // base URL nothing is fetched. The credential is the "user:password" text of the Basic
    // header: it never leaves this record except into the request and this (owner-only) file.
    juce::String newsfeedBaseUrl, newsfeedPath, newsfeedCredential;

    std::vector<BV_CustomSetting> customSettings;

private:
    enum class ReadResult { applied, ignored, obsoleteDeleted, obsoleteKept };

    void computeFolders();
    ReadResult readFile (const juce::File& file);
    void readSettingsElement (const juce::XmlElement& root);

    const juce::File rootOverride;

    JUCE_LEAK_DETECTOR (BV_Plugin_Settings)
};

} // namespace brevane
