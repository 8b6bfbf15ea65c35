#include "BV_PresetLibrary.h"
#include "BV_DialogService.h"
#include "BV_FrameworkFiles.h"

namespace brevane
{

namespace
{
    void tickItem (std::vector<BV_PresetMenuEntry>& lines, int itemId)
    {
        for (auto& line : lines)
        {
            line.ticked = ! line.isFolder && line.itemId == itemId;
            tickItem (line.subMenu, itemId);
        }
    }
}

BV_PresetLibrary::BV_PresetLibrary (BV_PresetTarget& targetToUse, BV_Plugin_Settings& settingsToUse)
    : target (targetToUse), settings (settingsToUse)
{
}

//==============================================================================
void BV_PresetLibrary::rescan (const juce::String& folderToScan)
{
    folder = folderToScan;
    scanForPopup();
}

std::vector<BV_PresetMenuEntry> BV_PresetLibrary::scanForPopup()
{
    auto scan = scanPresetTree (fileFromPath (folder));
    auto entries = std::move (scan.entries);

    if (firstScanPending)
    {
        takeFirstScan (std::move (scan));
    }
    else
    {
        const auto selectedPath = presetPaths[currentIndex];
        const auto selectedName = presetNames[currentIndex];
        takeLists (std::move (scan));

        if (selectedPath.isNotEmpty())
            followSelectedFile (selectedPath, selectedName);
    }

    tickItem (entries, currentIndex + 1);
    return entries;
}

void BV_PresetLibrary::takeLists (BV_PresetScan&& scan)
{
    // Said once, not at every popup.
    if (scan.notes != loggedScanNotes)
        for (const auto& note : scan.notes)
            juce::Logger::writeToLog ("Presets: " + note);
    loggedScanNotes = scan.notes;

    // Built afresh: entries left over from a longer earlier scan would name files that are
    // gone, and stepping onto one would show a preset that was never loaded.
    presetNames = std::move (scan.names);
    presetPaths = std::move (scan.paths);
}

void BV_PresetLibrary::followSelectedFile (const juce::String& path, const juce::String& name)
{
    // Files added or removed since the last scan move the selected preset to another index;
    // the selection stays with its file, so ticks, steps and Delete act on the preset shown.
    // A file that is gone leaves its name shown, with nothing in the list selected.
    const auto index = presetPaths.indexOf (path);
    if (index == currentIndex)
        return;

    if (index >= 0)
    {
        currentIndex = index;
    }
    else
    {
        nameNotInList = name;
        currentIndex = notInList;
    }

    if (path == target.getCurrentPresetFile())
        target.setPresetListIndex (currentIndex);
}

//==============================================================================
juce::String BV_PresetLibrary::initialiseForEditor()
{
    beginFirstScan();
    return takeFirstScan (scanPresetTree (fileFromPath (folder)));
}

void BV_PresetLibrary::startFirstScan()
{
    beginFirstScan();

    // However long the scan takes (links, huge or slow folders), the window is up meanwhile.
    backgroundScan = std::make_unique<BV_BackgroundPresetScan> (fileFromPath (folder), [this] (BV_PresetScan&& scan)
    {
        if (firstScanPending)
            takeFirstScan (std::move (scan));
    });
}

void BV_PresetLibrary::beginFirstScan()
{
    folder = settings.presetsPath;
    firstScanPending = true;

    // Until there is a list, the target's preset shows by name, with nothing selected. Set
    // without a notification: the selector shows it itself.
    nameNotInList = target.getCurrentPresetName();
    currentIndex = notInList;
    modified = target.isPresetModified();
    shownText = modified ? nameNotInList + "*" : nameNotInList;
}

juce::String BV_PresetLibrary::takeFirstScan (BV_PresetScan&& scan)
{
    firstScanPending = false;
    takeLists (std::move (scan));
    const auto name = syncWithProcessor();

    // Last: this may run inside the scan's own callback, which stays alive until it returns.
    backgroundScan.reset();
    return name;
}

juce::String BV_PresetLibrary::syncWithProcessor()
{
    const auto presetName = target.getCurrentPresetName();
    const auto presetFile = target.getCurrentPresetFile();
    const auto name = target.getPresetListIndex() == 0 && presetName.isEmpty()
                          ? juce::String (BV_Plugin_Settings::initPresetName)
                          : presetName;

    if (firstScanPending)
    {
        // No list yet: the name shows, and the list selects its file when it comes.
        nameNotInList = presetName;
        currentIndex = notInList;
        showText (presetName, target.isPresetModified());
        return name;
    }

    // The loaded file when it is known. A host state names only its preset: the first preset
    // of that name is taken for it, and Delete's question shows which file that is.
    const auto index = presetFile.isNotEmpty() ? presetPaths.indexOf (presetFile) : presetNames.indexOf (name);

    if (index >= 0)
    {
        target.identifyPresetFile (presetPaths[index]);
        target.setPresetListIndex (index);
        selectIndex (index);
    }
    else
    {
        // Not one of the listed files (a host state, or a preset saved elsewhere): show its own
        // name and select nothing, so nothing is loaded over the current sound.
        target.setPresetListIndex (notInList);
        showNameNotInList (presetName);
    }

    showTargetsMark();
    return name;
}

void BV_PresetLibrary::selectIndex (int index)
{
    currentIndex = index;

    // Presets in different folders may share a name: when the text stays the same no change
    // is notified, but the other file still has to be loaded.
    if (! showText (plainNameAtCurrentIndex(), false))
        handleSelectionChange();
}

void BV_PresetLibrary::showNameNotInList (const juce::String& name)
{
    nameNotInList = name;
    selectIndex (notInList);
}

juce::String BV_PresetLibrary::plainNameAtCurrentIndex() const
{
    return currentIndex == notInList ? nameNotInList : presetNames[currentIndex];
}

bool BV_PresetLibrary::showText (const juce::String& plainName, bool withMark)
{
    modified = withMark;
    const auto text = withMark ? plainName + "*" : plainName;

    // Like a combo box, only a change of the text notifies.
    if (text == shownText)
        return false;

    shownText = text;

    if (onShownTextChanged != nullptr)
        onShownTextChanged (text);
    else
        handleSelectionChange();

    return true;
}

void BV_PresetLibrary::setModifiedMark (bool shouldShowMark)
{
    showText (plainNameAtCurrentIndex(), shouldShowMark);
}

void BV_PresetLibrary::showTargetsMark()
{
    setModifiedMark (target.isPresetModified());
}

void BV_PresetLibrary::markModified()
{
    target.markPresetModified();
    showTargetsMark();
}

void BV_PresetLibrary::handlePopupResult (int itemId)
{
    if (itemId > 0)
        selectIndex (itemId - 1);
    else if (itemId == openFolderItemId)
        BV_DialogService::get().revealFolder (fileFromPath (folder));
}

void BV_PresetLibrary::handleSelectionChange()
{
    const auto path = presetPaths[currentIndex];
    if (path.isEmpty())
        return;

    // Compared by file, not by index: after a delete or a rescan the same index may name
    // another file, which must be loaded, while the "*" updates of the loaded one must not.
    if (path != target.getCurrentPresetFile())
    {
        target.loadPresetFile (path);

        if (onPresetLoaded != nullptr)
            onPresetLoaded();
    }

    target.setPresetListIndex (currentIndex);
}

//==============================================================================
int BV_PresetLibrary::previousIndex (int count, int index) noexcept
{
    if (count <= 0)
        return -1;
    if (count < index)
        return 0;
    if (index <= 0)
        return count - 1;
    return index - 1;
}

int BV_PresetLibrary::nextIndex (int count, int index) noexcept
{
    if (count <= 0)
        return -1;

    const auto next = index < -1 ? count - 1 : index + 1;
    return next < count ? next : 0;
}

void BV_PresetLibrary::selectPrevious()
{
    if (const auto index = previousIndex (presetPaths.size(), currentIndex); index >= 0)
        selectIndex (index);
}

void BV_PresetLibrary::selectNext()
{
    if (const auto index = nextIndex (presetPaths.size(), currentIndex); index >= 0)
        selectIndex (index);
}

//==============================================================================
void BV_PresetLibrary::savePreset()
{
    BV_DialogService::get().chooseFileToSave ("Save Preset", fileFromPath (settings.presetSaveFolder), "*.bvp",
                                              [self = juce::WeakReference<BV_PresetLibrary> (this)] (const juce::File& file)
                                              {
                                                  if (self != nullptr && file != juce::File())
                                                      self->saveToChosenFile (file);
                                              });
}

void BV_PresetLibrary::saveToChosenFile (const juce::File& chosen)
{
    if (chosen.hasFileExtension (presetFileExtension))
    {
        writePresetFile (chosen);
        return;
    }

    // Linux choosers return the name as typed; without the extension the preset would never be
    // listed. The chooser warned only about the typed name, so ask again for the real one.
    const auto file = chosen.getSiblingFile (chosen.getFileName() + presetFileExtension);

    if (! file.exists())
    {
        writePresetFile (file);
        return;
    }

    BV_DialogService::get().askOkCancel ("Save Preset",
                                         "A preset named \"" + file.getFileNameWithoutExtension()
                                             + "\" already exists. Do you want to replace it?",
                                         [self = juce::WeakReference<BV_PresetLibrary> (this), file] (bool replace)
                                         {
                                             if (self != nullptr && replace)
                                                 self->writePresetFile (file);
                                         });
}

void BV_PresetLibrary::writePresetFile (const juce::File& file)
{
    settings.presetSaveFolder = file.getFullPathName();

    const auto name = file.getFileNameWithoutExtension();
    if (! writeXmlFile (*target.createPresetDocument (name), file))
    {
        // The sound was not saved: it keeps its name and its mark.
        BV_DialogService::get().showMessage ("Save Preset", "The preset could not be saved to\n" + file.getFullPathName());
        return;
    }

    target.presetSaved (file.getFullPathName());
    rescan (settings.presetsPath);

    // By path: a namesake in another folder is a different preset and must not be loaded.
    if (const auto index = presetPaths.indexOf (file.getFullPathName()); index >= 0)
    {
        selectIndex (index);
    }
    else
    {
        target.setPresetListIndex (notInList);
        showNameNotInList (name);
    }
}

void BV_PresetLibrary::deletePreset()
{
    const auto path = presetPaths[currentIndex];
    if (path.isEmpty())
        return;

    const auto file = fileFromPath (path);
    if (file.isDirectory())
        return;

    // Named by its place in the presets folder: namesakes in other folders are common. The
    // answer deletes the file the question named, whatever is selected by then.
    BV_DialogService::get().askOkCancel ("Delete preset",
                                         "Do you want to permanently delete " + pathInFolder (file) + "?",
                                         [self = juce::WeakReference<BV_PresetLibrary> (this), file] (bool confirmed)
                                         {
                                             if (self != nullptr && confirmed)
                                                 self->deleteFile (file);
                                         });
}

void BV_PresetLibrary::deleteFile (const juce::File& file)
{
    if (! file.deleteFile())
        return;

    const auto deletedIndex = presetPaths.indexOf (file.getFullPathName());
    rescan (settings.presetsPath);

    if (const auto index = previousIndex (presetPaths.size(), deletedIndex >= 0 ? deletedIndex : currentIndex); index >= 0)
        selectIndex (index);
}

juce::String BV_PresetLibrary::pathInFolder (const juce::File& preset) const
{
    const auto root = fileFromPath (folder);
    const auto path = preset.isAChildOf (root) ? preset.getRelativePathFrom (root) : preset.getFullPathName();
    return path.dropLastCharacters (preset.getFileExtension().length());
}

void BV_PresetLibrary::resetPreset()
{
    const auto path = presetPaths[currentIndex];
    if (path.isEmpty())
        return;

    BV_DialogService::get().askOkCancel ("Reset Preset",
                                         "Do you want to discard your changes and reload \""
                                             + presetNames[currentIndex] + "\"?",
                                         [self = juce::WeakReference<BV_PresetLibrary> (this), path] (bool confirmed)
                                         {
                                             if (self == nullptr || ! confirmed)
                                                 return;

                                             self->target.loadPresetFile (path);
                                             self->showTargetsMark();
                                         });
}

void BV_PresetLibrary::randomise (juce::Random& random)
{
    target.randomise (random);
    showTargetsMark();
}

} // namespace brevane
