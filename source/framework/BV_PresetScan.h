#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace brevane
{

constexpr const char* presetFileExtension = ".bvp";

// One line of the preset popup: a preset item, or a folder holding its own lines.
struct BV_PresetMenuEntry
{
    juce::String text;
    int itemId = 0;        // presets: list index + 1; folders: 0
    bool isFolder = false;
    bool enabled = true;   // false for a folder with no preset anywhere below it
    bool ticked = false;
    std::vector<BV_PresetMenuEntry> subMenu;
};

// What one scan of a presets folder found: the popup's lines, and every listed preset's name and
// full path in scan order (depth-first, as the popup shows them; item ids run from 1).
struct BV_PresetScan
{
    std::vector<BV_PresetMenuEntry> entries;
    juce::StringArray names, paths;
    juce::StringArray notes; // what was left out and why, for the log
};

// However the tree is built, a scan looks at this many folder entries and goes this many folders
// down at most: links can make a small tree look endless.
struct BV_PresetScanLimits
{
    int maxEntries = 10000;
    int maxDepth = 16;
};

// Lists the tree under folder. Children are sorted naturally by full path (case ignored, digit
// runs by value), folders among files; a folder becomes a sub-menu, disabled when it holds no
// preset. Each real folder is entered once per scan, however many links lead to it: later
// ones, and links back up the tree, show as empty sub-menus. Runs on any thread; shouldStop,
// when given, is asked between entries.
BV_PresetScan scanPresetTree (const juce::File& folder, const BV_PresetScanLimits& limits = {},
                              const std::function<bool()>& shouldStop = {});

// One scan on a thread of its own. The result is handed to onDone on the message thread,
// unless this object is gone by then; destroying it stops the scan at its next entry.
class BV_BackgroundPresetScan : private juce::Thread
{
public:
    using Callback = std::function<void (BV_PresetScan&&)>;

    BV_BackgroundPresetScan (const juce::File& folder, Callback onDone);
    ~BV_BackgroundPresetScan() override;

private:
    void run() override;

    const juce::File folder;
    const Callback onDone;
    const std::shared_ptr<bool> alive = std::make_shared<bool> (true); // message thread only

    JUCE_DECLARE_NON_COPYABLE (BV_BackgroundPresetScan)
};

} // namespace brevane
