#include "BV_Plugin_Settings.h"
#include "BV_FileLock.h"
#include "BV_FrameworkFiles.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>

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

    // Whether a file that does not parse is a damaged one of ours rather than somebody else's:
    // blank (a write that never reached the disk) or opening with our root tag (one cut off or
    // garbled). Only the first bytes are looked at.
    bool isDamagedSettingsFile (const juce::File& file)
    {
        std::error_code error;
        if (! std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error))
            return false;

        juce::FileInputStream in (file);
        if (! in.openedOk())
            return false;

        juce::MemoryBlock head;
        in.readIntoMemoryBlock (head, 4096);
        std::string_view text (static_cast<const char*> (head.getData()), head.getSize());

        const auto skip = [&text] (std::string_view prefix)
        {
            const bool found = text.substr (0, prefix.size()) == prefix;
            if (found)
                text.remove_prefix (prefix.size());
            return found;
        };
        const auto skipBlanks = [&text]
        {
            while (! text.empty() && (text[0] == '\0' || juce::CharacterFunctions::isWhitespace (text[0])))
                text.remove_prefix (1);
        };

        skip ("\xef\xbb\xbf");
        skipBlanks();
        if (text.empty())
            return true;

        if (skip ("<?xml"))
        {
            const auto end = text.find ("?>");
            if (end == std::string_view::npos)
                return false;
            text.remove_prefix (end + 2);
            skipBlanks();
        }

        if (! skip ("<") || ! skip (BV_Plugin_Settings::rootTag))
            return false;

        return text.empty() || text[0] == '>' || text[0] == '/' || juce::CharacterFunctions::isWhitespace (text[0]);
    }

    // Kept beside the file for whoever wants to look; a later damaged file replaces it. What is
    // left of a settings file may still hold the credential.
    void putAside (const juce::File& damaged)
    {
        const auto kept = damaged.getSiblingFile (damaged.getFileName() + ".damaged");
        if (damaged.replaceFileIn (kept))
            makeOwnerOnly (kept);
    }

    // Files written before settings files were owner-only, or made by hand as the README
    // describes, may show the credential to every local user.
    void keepCredentialPrivate (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        switch (makeOwnerOnly (file))
        {
            case OwnerOnlyResult::tightened:
                juce::Logger::writeToLog ("Settings: " + path + " holds the news credential and was open to other users; "
                                          "it is now readable by its owner only");
                break;
            case OwnerOnlyResult::failed:
                juce::Logger::writeToLog ("Settings: " + path + " holds the news credential and may be open to other users; "
                                          "its permissions could not be changed");
                break;
            case OwnerOnlyResult::wasOwnerOnly:
                break;
        }
    }

    enum class FileKind { missing, ours, foreign, obsolete, damaged };

    struct InspectedFile
    {
        FileKind kind = FileKind::missing;
        std::unique_ptr<juce::XmlElement> root; // set for our own files
    };

    InspectedFile inspect (const juce::File& file)
    {
        if (! file.existsAsFile())
            return {};

        auto root = readXmlFile (file);
        if (root == nullptr)
            return { isDamagedSettingsFile (file) ? FileKind::damaged : FileKind::foreign, nullptr };

        if (root->hasTagName (BV_Plugin_Settings::rootTag))
        {
            if (root->getStringAttribute ("pluginName") != BV_Plugin_Settings::productName)
                return { FileKind::foreign, nullptr };
            if (root->getStringAttribute ("newsfeedCredential").isNotEmpty())
                keepCredentialPrivate (file);
            return { FileKind::ours, std::move (root) };
        }

        return { root->hasTagName (BV_Plugin_Settings::obsoleteRootTag) ? FileKind::obsolete : FileKind::foreign, nullptr };
    }

    // Serialises reading and rewriting the file between instances, in this process and others
    // (a host may load the VST3 and the LV2, each with its own copy of this code).
    class SettingsFileLock
    {
    public:
        explicit SettingsFileLock (const juce::File& settingsFile)
            : lockFile (settingsFile.getSiblingFile ("." + settingsFile.getFileName() + ".lock")),
              // Held this long, the lock belongs to a stuck process, not to a save: going on
              // risks no more than saves always did before there was a lock.
              lock (lockFile, 3000)
        {
            if (lock.getState() == BV_FileLock::State::timedOut)
                juce::Logger::writeToLog ("Settings: " + lockFile.getFullPathName() + " stayed locked for 3 s; going on without it");
            else if (lock.getState() == BV_FileLock::State::unusable)
                juce::Logger::writeToLog ("Settings: " + lockFile.getFullPathName()
                                          + " is not a plain file that can be locked (a link?); going on without the lock");
        }

    private:
        const juce::File lockFile;
        const BV_FileLock lock;

        JUCE_DECLARE_NON_COPYABLE (SettingsFileLock)
    };
}

struct BV_Plugin_Settings::FileOnDisk
{
    FileKind kind = FileKind::missing;        // of the file in the default settings folder
    std::unique_ptr<juce::XmlElement> values; // what a start reads now; set when kind is ours
    bool movedFileWasDamaged = false;         // the file in another settings folder was put aside
};

template <typename Visitor>
void BV_Plugin_Settings::forEachField (Visitor&& visit)
{
    visit (presetsPathField, &BV_Plugin_Settings::presetsPath);
    visit (samplesPathField, &BV_Plugin_Settings::samplesPath);
    visit (settingsPathField, &BV_Plugin_Settings::settingsPath);
    visit (irFilesPathField, &BV_Plugin_Settings::irFilesPath);
    visit (midiMapsPathField, &BV_Plugin_Settings::midiMapsPath);
    visit (newsfeedDisabledField, &BV_Plugin_Settings::newsfeedDisabled);
    visit (usingLegacyParametersField, &BV_Plugin_Settings::usingLegacyParameters);
    visit (guiSizeSavedField, &BV_Plugin_Settings::guiSizeSaved);
    visit (savedWidthField, &BV_Plugin_Settings::savedWidth);
    visit (savedHeightField, &BV_Plugin_Settings::savedHeight);
    visit (newsfeedBaseUrlField, &BV_Plugin_Settings::newsfeedBaseUrl);
    visit (newsfeedPathField, &BV_Plugin_Settings::newsfeedPath);
    visit (newsfeedCredentialField, &BV_Plugin_Settings::newsfeedCredential);
    visit (customSettingsField, &BV_Plugin_Settings::customSettings);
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
juce::File BV_Plugin_Settings::getSettingsFileToWrite() const { return settingsFileIn (settingsPath); }

juce::File BV_Plugin_Settings::settingsFileIn (const juce::String& folder) const
{
    // A relative folder would depend on the host's working folder: the default one is used.
    return juce::File::isAbsolutePath (folder) ? fileFromPath (folder + settingsFileName) : getSettingsFileToRead();
}

BV_Plugin_Settings::Fields BV_Plugin_Settings::fieldsDifferingFrom (const BV_Plugin_Settings& other) const
{
    Fields fields = 0;
    forEachField ([&] (Field field, auto member)
    {
        if (! (this->*member == other.*member))
            fields |= field;
    });
    return fields;
}

void BV_Plugin_Settings::takeFields (const BV_Plugin_Settings& source, Fields fields)
{
    forEachField ([&] (Field field, auto member)
    {
        if ((fields & field) != 0)
            this->*member = source.*member;
    });
}

void BV_Plugin_Settings::setDefaultFolders()
{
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
    const auto root = rootOverride != juce::File() ? rootOverride : getSharedDocumentsRoot();
    sharedRoot = root.getFullPathName();

    // A deleted obsolete file makes one more pass, which then finds no file and writes one.
    for (bool again = true; again;)
    {
        again = false;
        setDefaultFolders();

        fileFromPath (getDefaultSettingsFolder()).createDirectory();
        fileFromPath (getDefaultMidiMapsFolder()).createDirectory();

        const SettingsFileLock lock (getSettingsFileToRead());
        const auto onDisk = readFileOnDisk();

        switch (onDisk.kind)
        {
            case FileKind::missing:
            case FileKind::damaged:
                saveLocked (allFields);
                break;

            case FileKind::obsolete:
                again = getSettingsFileToRead().deleteFile();
                break;

            case FileKind::foreign:
                break;

            case FileKind::ours:
                readSettingsElement (*onDisk.values);
                if (onDisk.movedFileWasDamaged || fileSettingsVersion < currentSettingsVersion)
                    saveLocked (allFields);
                break;
        }
    }

    const auto userFolder = fileFromPath (presetsPath + "User/");
    presetSaveFolder = userFolder.isDirectory() ? userFolder.getFullPathName()
                                                : fileFromPath (presetsPath).getFullPathName();
}

BV_Plugin_Settings::FileOnDisk BV_Plugin_Settings::readFileOnDisk() const
{
    const auto startFile = getSettingsFileToRead();
    auto start = inspect (startFile);

    FileOnDisk onDisk;
    onDisk.kind = start.kind;

    if (start.kind == FileKind::damaged)
        putAside (startFile);

    if (start.kind != FileKind::ours)
        return onDisk;

    // The default file says where the settings folder is; the file there holds the values.
    // When it is missing or not ours, the copy in the default file stands in for it.
    const auto folder = start.root->getStringAttribute ("settingsPath", getDefaultSettingsFolder());
    const auto movedFile = settingsFileIn (folder);

    if (movedFile != startFile)
    {
        auto moved = inspect (movedFile);

        if (moved.kind == FileKind::ours)
        {
            moved.root->setAttribute ("settingsPath", folder);
            start.root = std::move (moved.root);
        }
        else if (moved.kind == FileKind::damaged)
        {
            putAside (movedFile);
            onDisk.movedFileWasDamaged = true;
        }
    }

    onDisk.values = std::move (start.root);
    return onDisk;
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
bool BV_Plugin_Settings::save (Fields fieldsToWrite) const
{
    const SettingsFileLock lock (getSettingsFileToRead());
    return saveLocked (fieldsToWrite);
}

bool BV_Plugin_Settings::saveLocked (Fields fieldsToWrite) const
{
    // The file as it is now, with only this action's fields on top.
    BV_Plugin_Settings merged (rootOverride);
    merged.sharedRoot = sharedRoot;
    merged.setDefaultFolders();

    if (const auto onDisk = readFileOnDisk(); onDisk.values != nullptr)
        merged.readSettingsElement (*onDisk.values);
    else
        fieldsToWrite = allFields;

    merged.takeFields (*this, fieldsToWrite);
    return merged.writeFiles();
}

bool BV_Plugin_Settings::writeFiles() const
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

    // The settings folder's file first: the default file names that folder only once its
    // file is there. Owner-only whatever they hold now: a credential may be added by hand.
    const auto file = getSettingsFileToWrite();
    const auto startFile = getSettingsFileToRead();
    return writeXmlFile (root, file, FileAccess::ownerOnly)
           && (file == startFile || writeXmlFile (root, startFile, FileAccess::ownerOnly));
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
