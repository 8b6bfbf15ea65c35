#pragma once

#include "framework/BV_Plugin_Settings.h"
#include "framework/BV_PresetScan.h"
#include "framework/BV_PresetTarget.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace brevane
{

// The preset library behind the header's preset selector: the scanned list of preset files,
// the selected index, the shown name with its "*" mark, and the preset operations (choose,
// step, save, delete, reset, randomise), carried out on a preset target (the processor). It
// owns no GUI; BV_PresetMenu shows it, and tests drive it directly. Message thread only.
class BV_PresetLibrary
{
public:
    static constexpr int notInList = -1;        // the shown preset is not one of the listed files
    static constexpr int openFolderItemId = -1; // popup result of "Open presets folder"

    BV_PresetLibrary (BV_PresetTarget& target, BV_Plugin_Settings& settings);

    //==============================================================================
    // Empties the lists, stores the folder and scans it.
    void rescan (const juce::String& folder);

    // Scans the stored folder again for the popup: the lists are rebuilt in scan order and the
    // entries describe the menu, presets numbered depth-first from 1.
    std::vector<BV_PresetMenuEntry> scanForPopup();

    const juce::StringArray& getPresetNames() const noexcept { return presetNames; }
    const juce::StringArray& getPresetPaths() const noexcept { return presetPaths; }
    const juce::String& getFolder() const noexcept { return folder; }

    //==============================================================================
    // The editor's start with the scan done in place: scan the presets folder, then bring the
    // selection in line with the target without loading anything. Returns the name
    // syncWithProcessor chose.
    juce::String initialiseForEditor();

    // The editor's start as the editor makes it: the scan runs on a thread of its own, the
    // target's preset name shows at once, and the list and selection follow when the scan
    // is done (or when the popup, a save or a delete scans before that).
    void startFirstScan();
    bool isFirstScanPending() const noexcept { return firstScanPending; }

    // Selects the target's current preset (no load): its file, or for a host state, which
    // names no file, the first preset of its name. Returns the name looked for.
    juce::String syncWithProcessor();

    int getCurrentIndex() const noexcept { return currentIndex; }

    // Selects a list entry: the shown text becomes its plain name, with a change notification
    // when the text changed. The change handler then loads the preset.
    void selectIndex (int index);

    // Result of the popup: an id above 0 selects that preset, openFolderItemId opens the folder.
    void handlePopupResult (int itemId);

    // The selector's change handler: loads the selected preset when it is not the file the
    // target's sound came from.
    void handleSelectionChange();

    void selectPrevious();
    void selectNext();
    static int previousIndex (int count, int index) noexcept;
    static int nextIndex (int count, int index) noexcept;

    //==============================================================================
    // Each asks first; the work is done when the answer comes, if this library still exists.
    void savePreset();
    void deletePreset();
    void resetPreset();
    void randomise (juce::Random& random);

    // A user gesture changed the sound: the target's preset is modified, and the mark shows.
    void markModified();
    void setModifiedMark (bool shouldShowMark);

    const juce::String& getShownText() const noexcept { return shownText; }
    bool isModifiedMarkShown() const noexcept { return modified; }

    //==============================================================================
    // Called with the new text whenever the shown text changes. Unset, the change handler
    // runs at once; the GUI selector routes it through the combo box's asynchronous change.
    std::function<void (const juce::String&)> onShownTextChanged;

    // Called after the change handler loaded a preset, so the editor can show its name.
    std::function<void()> onPresetLoaded;

private:
    void beginFirstScan();
    juce::String takeFirstScan (BV_PresetScan&& scan);
    void takeLists (BV_PresetScan&& scan);
    void followSelectedFile (const juce::String& path, const juce::String& name);
    juce::String pathInFolder (const juce::File& preset) const; // without the extension
    void saveToChosenFile (const juce::File& chosen);
    void writePresetFile (const juce::File& file);
    void deleteFile (const juce::File& file);
    bool showText (const juce::String& plainName, bool withMark); // true when the text changed
    void showNameNotInList (const juce::String& name);
    void showTargetsMark();
    juce::String plainNameAtCurrentIndex() const;

    BV_PresetTarget& target;
    BV_Plugin_Settings& settings;

    int currentIndex = 1;
    juce::String folder;
    juce::StringArray presetPaths, presetNames;
    bool modified = false;

    juce::String shownText;
    juce::String nameNotInList;

    bool firstScanPending = false;
    juce::StringArray loggedScanNotes;
    std::unique_ptr<BV_BackgroundPresetScan> backgroundScan; // last: stopped before the rest goes

    JUCE_DECLARE_WEAK_REFERENCEABLE (BV_PresetLibrary)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_PresetLibrary)
};

} // namespace brevane
