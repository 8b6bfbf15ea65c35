#include "BV_Plugin_Settings.h"
#include "BV_FrameworkFiles.h"

#include <cmath>
#include <limits>

namespace brevane
{

namespace
{
    int readInt (const juce::XmlElement& element, const char* name, int fallback)
    {
        return element.hasAttribute (name) ? readLeadingInt (element.getStringAttribute (name)) : fallback;
    }

    // Nothing uses the custom values, but they are written back: a "nan" must not become UB.
    double readCustomValue (const juce::String& text)
    {
        const auto value = text.getDoubleValue();
        return std::isfinite (value) ? value : 0.0;
    }

    juce::String productFolder (const juce::String& sharedRoot, const char* kind)
    {
        return sharedRoot + "/" + BV_Plugin_Settings::makerFolderName + kind + BV_Plugin_Settings::productName + "/";
    }
}

BV_Plugin_Settings::BV_Plugin_Settings (const juce::File& sharedRootOverride)
    : settingsFileName (juce::String (productName) + settingsExtension),
      rootOverride (sharedRootOverride)
{
}

//==============================================================================
juce::String BV_Plugin_Settings::getDefaultSettingsFolder() const { return sharedRoot + "/" + makerFolderName + "/Settings/"; }
juce::String BV_Plugin_Settings::getDefaultPresetsFolder() const  { return productFolder (sharedRoot, "/Presets/"); }
juce::String BV_Plugin_Settings::getDefaultSamplesFolder() const  { return productFolder (sharedRoot, "/Samples/"); }
juce::String BV_Plugin_Settings::getDefaultIRFolder() const       { return productFolder (sharedRoot, "/IRs/"); }
juce::String BV_Plugin_Settings::getDefaultMidiMapsFolder() const { return productFolder (sharedRoot, "/MIDI/"); }

juce::File BV_Plugin_Settings::getSettingsFileToRead() const  { return fileFromPath (getDefaultSettingsFolder() + settingsFileName); }
juce::File BV_Plugin_Settings::getSettingsFileToWrite() const { return fileFromPath (settingsPath + settingsFileName); }

void BV_Plugin_Settings::computeFolders()
{
    const auto root = rootOverride != juce::File() ? rootOverride : getSharedDocumentsRoot();
    sharedRoot = root.getFullPathName();

    settingsPath = getDefaultSettingsFolder();
    presetsPath = getDefaultPresetsFolder();
    samplesPath = getDefaultSamplesFolder();
    irFilesPath = getDefaultIRFolder();
    midiMapsPath = getDefaultMidiMapsFolder();

    fileSettingsVersion = currentSettingsVersion;
}

//==============================================================================
void BV_Plugin_Settings::initialise()
{
    // A deleted obsolete file makes one more pass, which then finds no file and writes one.
    for (bool again = true; again;)
    {
        again = false;
        computeFolders();

        fileFromPath (getDefaultSettingsFolder()).createDirectory();
        fileFromPath (getDefaultMidiMapsFolder()).createDirectory();

        const auto file = getSettingsFileToRead();

        if (settingsPath.isEmpty() || ! file.existsAsFile())
        {
            save();
        }
        else
        {
            const auto result = readFile (file);
            again = result == ReadResult::obsoleteDeleted;

            if (! again && fileSettingsVersion < currentSettingsVersion)
                save();
        }
    }

    const auto userFolder = fileFromPath (presetsPath + "User/");
    presetSaveFolder = userFolder.isDirectory() ? userFolder.getFullPathName()
                                                : fileFromPath (presetsPath).getFullPathName();
}

BV_Plugin_Settings::ReadResult BV_Plugin_Settings::readFile (const juce::File& file)
{
    // A file that is not well-formed XML is somebody else's: keep the defaults, leave it alone.
    const auto root = readXmlFile (file);
    if (root == nullptr)
        return ReadResult::ignored;

    if (root->hasTagName (rootTag))
    {
        if (root->getStringAttribute ("pluginName") != productName)
            return ReadResult::ignored;

        readSettingsElement (*root);
        return ReadResult::applied;
    }

    if (root->hasTagName (obsoleteRootTag))
        return file.deleteFile() ? ReadResult::obsoleteDeleted : ReadResult::obsoleteKept;

    return ReadResult::ignored;
}

void BV_Plugin_Settings::readSettingsElement (const juce::XmlElement& root)
{
    fileSettingsVersion = readInt (root, "settingsVersion", 0);

    presetsPath = root.getStringAttribute ("presetsPath", getDefaultPresetsFolder());
    samplesPath = root.getStringAttribute ("samplesPath", getDefaultSamplesFolder());
    settingsPath = root.getStringAttribute ("settingsPath", getDefaultSettingsFolder());
    irFilesPath = root.getStringAttribute ("irFilesPath", getDefaultIRFolder());
    midiMapsPath = root.getStringAttribute ("midiMapsPath", getDefaultMidiMapsFolder());

    newsfeedDisabled = root.getBoolAttribute ("newsfeedDisabled", false);
    usingLegacyParameters = root.getBoolAttribute ("usingLegacyParameters", false);
    guiSizeSaved = root.getBoolAttribute ("guiSizeSaved", false);

    savedWidth = readInt (root, "savedWidth", 960);
    savedHeight = readInt (root, "savedHeight", 540);

    newsfeedBaseUrl = root.getStringAttribute ("newsfeedBaseUrl");
    newsfeedPath = root.getStringAttribute ("newsfeedPath");
    newsfeedCredential = root.getStringAttribute ("newsfeedCredential");

    if (auto* custom = root.getChildByName (customSettingsTag))
    {
        customSettings.clear();
        for (int i = 0; i < custom->getNumAttributes(); ++i)
            customSettings.push_back ({ custom->getAttributeName (i), readCustomValue (custom->getAttributeValue (i)), i });
    }
}

//==============================================================================
bool BV_Plugin_Settings::save() const
{
    juce::XmlElement root (rootTag);
    root.setAttribute ("pluginName", productName);
    root.setAttribute ("settingsVersion", currentSettingsVersion);
    root.setAttribute ("presetsPath", presetsPath);
    root.setAttribute ("samplesPath", samplesPath);
    root.setAttribute ("settingsPath", settingsPath);
    root.setAttribute ("irFilesPath", irFilesPath);
    root.setAttribute ("midiMapsPath", midiMapsPath);
    root.setAttribute ("newsfeedDisabled", newsfeedDisabled ? "1" : "0");
    root.setAttribute ("usingLegacyParameters", usingLegacyParameters ? "1" : "0");
    root.setAttribute ("guiSizeSaved", guiSizeSaved ? "1" : "0");
    root.setAttribute ("savedWidth", savedWidth);
    root.setAttribute ("savedHeight", savedHeight);
    root.setAttribute ("newsfeedBaseUrl", newsfeedBaseUrl);
    root.setAttribute ("newsfeedPath", newsfeedPath);
    root.setAttribute ("newsfeedCredential", newsfeedCredential);

    if (! customSettings.empty())
    {
        auto* custom = root.createNewChildElement (customSettingsTag);
        for (const auto& setting : customSettings)
            custom->setAttribute (setting.name, setting.value);
    }

    // The credential must never be readable by others.
    return writeXmlFile (root, getSettingsFileToWrite(),
                         newsfeedCredential.isNotEmpty() ? FileAccess::ownerOnly : FileAccess::usual);
}

//==============================================================================
juce::File BV_Plugin_Settings::findInitPreset() const
{
    const auto folder = fileFromPath (presetsPath);
    if (! folder.isDirectory())
        return {};

    // Only the sub-folders are searched, in the order the file system lists them.
    for (const auto& subFolder : folder.findChildFiles (juce::File::findDirectories, false, "*"))
        for (const auto& preset : subFolder.findChildFiles (juce::File::findFiles, false, "*.bvp"))
            if (preset.getFileNameWithoutExtension() == initPresetName)
                return preset;

    return {};
}

} // namespace brevane
