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

    // Where it was read from does not make it another setting.
    bool operator== (const BV_CustomSetting& other) const { return name == other.name && value == other.value; }
};

// The per-user settings record: the maker's folders for this product, the editor size and the
// options, mirrored in one XML file that every instance on the machine shares. Message thread
// (and the constructing thread) only.
//
// The file lives in the settings folder. The one in the default settings folder is where every
// start begins: when its "settingsPath" names another folder that holds a settings file, that
// file is the one read. Each save writes the file in the settings folder and a full copy in the
// default one, so whatever reads only the default file still finds every current value.
//
// Instances share the file: a save re-reads it under a lock shared by all processes and
// replaces only the fields its action changed, so it never reverts another instance's change
// or a hand edit.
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

    // The values of the file, one bit each, so that a save writes only what its action changed.
    enum Field : juce::uint32
    {
        presetsPathField           = 1u << 0,
        samplesPathField           = 1u << 1,
        settingsPathField          = 1u << 2,
        irFilesPathField           = 1u << 3,
        midiMapsPathField          = 1u << 4,
        newsfeedDisabledField      = 1u << 5,
        usingLegacyParametersField = 1u << 6,
        guiSizeSavedField          = 1u << 7,
        savedWidthField            = 1u << 8,
        savedHeightField           = 1u << 9,
        newsfeedBaseUrlField       = 1u << 10,
        newsfeedPathField          = 1u << 11,
        newsfeedCredentialField    = 1u << 12,
        customSettingsField        = 1u << 13,
        allFields                  = (1u << 14) - 1
    };
    using Fields = juce::uint32;

    // Computes the folders, creates the settings and MIDI folders, then reads the settings file,
    // or writes a first one when there is none, it is older than this version, or it was
    // damaged (then kept beside it as "Vessmor.bvs.damaged").
    void initialise();

    // Re-reads the file the next start would read, replaces the given fields with this
    // record's values and writes it to the settings folder (and the copy in the default one).
    // False when it could not be written, in which case the next start reads what it read
    // before. A missing, foreign or damaged file is replaced by the whole record. Callers pass
    // the fields their action changed.
    bool save (Fields fieldsToWrite = allFields) const;

    // The fields whose values differ between the two records, and copying them over.
    Fields fieldsDifferingFrom (const BV_Plugin_Settings& other) const;
    void takeFields (const BV_Plugin_Settings& source, Fields fields);

    // The first "00 - INIT" preset one folder below presetsPath, or File() when there is none.
    juce::File findInitPreset() const;

    juce::String getDefaultSettingsFolder() const;
    juce::String getDefaultPresetsFolder() const;
    juce::String getDefaultSamplesFolder() const;
    juce::String getDefaultIRFolder() const;
    juce::String getDefaultMidiMapsFolder() const;

    // The file every start begins with, in the default settings folder, and the file in the
    // settings folder (the same one unless settingsPath names another absolute folder).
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

    bool newsfeedDisabled = false;
    bool guiSizeSaved = false;
    bool usingLegacyParameters = false;

    // Where the news feed is fetched from. Kept in the file rather than in the binary; with no
    // base URL nothing is fetched. The credential is the "user:password" text of the Basic
    // header: it never leaves this record except into the request and this (owner-only) file.
    juce::String newsfeedBaseUrl, newsfeedPath, newsfeedCredential;

    std::vector<BV_CustomSetting> customSettings;

private:
    struct FileOnDisk;

    template <typename Visitor>
    static void forEachField (Visitor&& visit);

    void setDefaultFolders();
    FileOnDisk readFileOnDisk() const;
    bool saveLocked (Fields fieldsToWrite) const;
    bool writeFiles() const;
    juce::File settingsFileIn (const juce::String& folder) const;
    void readSettingsElement (const juce::XmlElement& root);

    const juce::File rootOverride;

    JUCE_LEAK_DETECTOR (BV_Plugin_Settings)
};

} // namespace brevane
