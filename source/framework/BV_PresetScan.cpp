/*
 * Walks a presets folder tree into popup entries and flat name and path lists, within entry and
 * depth limits, and can run that walk on a thread of its own. TreeScan does the work: scanFolder
 * reads a folder's children, sorts them with compareNaturally, recurses into folders that enter
 * accepts, and numbers preset files by their place in the flat lists. Its visited set, counters
 * and flags last for one run, which turns them into log notes. BV_BackgroundPresetScan hands the
 * result to the message thread, guarded by a shared alive flag.
 */
#include "BV_PresetScan.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <set>
#include <string>

#if JUCE_WINDOWS
 #include <filesystem>
#else
 #include <sys/stat.h>
#endif

namespace brevane
{

namespace
{
    // Natural order: case is ignored and digit runs compare by value, so "2 Lead" precedes
    // "10 Pad". Punctuation and spaces sort first, then letters, then digits, which puts named
    // folders ahead of numbered presets.
    int compareNaturally (const juce::String& a, const juce::String& b)
    {
        // Used only where the lowercased characters differ: 0 for punctuation and spaces, 1 for
        // letters, 2 for digits, so "a1" sorts after "ab".
        const auto rank = [] (juce::juce_wchar c) { return juce::CharacterFunctions::isDigit (c) ? 2
                                                           : juce::CharacterFunctions::isLetter (c) ? 1 : 0; };
        auto p = a.getCharPointer();
        auto q = b.getCharPointer();

        for (;;)
        {
            // Leading zeros are skipped, and a longer digit run is the larger number; runs of
            // equal length compare digit by digit. Example: for "007" against "10", "7" has length
            // 1 and "10" has length 2, so "007" comes first. "07" and "7" compare equal here, and
            // the walk continues after both runs.
            if (p.isDigit() && q.isDigit())
            {
                while (*p == '0') ++p;
                while (*q == '0') ++q;

                auto endP = p, endQ = q;
                while (endP.isDigit()) ++endP;
                while (endQ.isDigit()) ++endQ;

                const auto lengthP = endP.getAddress() - p.getAddress();
                const auto lengthQ = endQ.getAddress() - q.getAddress();
                if (lengthP != lengthQ)
                    return lengthP < lengthQ ? -1 : 1;

                for (; p != endP; ++p, ++q)
                    if (*p != *q)
                        return *p < *q ? -1 : 1;

                q = endQ;
                continue;
            }

            const auto c1 = juce::CharacterFunctions::toLowerCase (*p);
            const auto c2 = juce::CharacterFunctions::toLowerCase (*q);

            if (c1 != c2)
            {
                // A string that ends first sorts first, so "Pad" precedes "Pad 2".
                if (c1 == 0 || c2 == 0)
                    return c1 == 0 ? -1 : 1;
                if (rank (c1) != rank (c2))
                    return rank (c1) < rank (c2) ? -1 : 1;
                return c1 < c2 ? -1 : 1;
            }

            if (c1 == 0)
                return 0;

            ++p;
            ++q;
        }
    }

    // Searches at any depth, so a folder holding only empty folders gives false.
    bool containsPreset (const std::vector<BV_PresetMenuEntry>& entries)
    {
        for (const auto& entry : entries)
            if (! entry.isFolder || containsPreset (entry.subMenu))
                return true;
        return false;
    }

    // The real folder behind a path, whatever links lead to it; empty for anything else.
    std::string folderIdentity (const juce::File& folder)
    {
       #if JUCE_WINDOWS
        std::error_code error;
        // canonical resolves links, so every path to one folder gives the same string; any error
        // gives an empty identity.
        const auto canonical = std::filesystem::canonical (folder.getFullPathName().toWideCharPointer(), error);
        return error || ! std::filesystem::is_directory (canonical, error) ? std::string()
                                                                            : juce::String (canonical.wstring().c_str()).toStdString();
       #else
        // stat follows symbolic links, and the device and inode pair is the same for every path to
        // a folder.
        struct stat info {};
        if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
            return {};
        return std::to_string (info.st_dev) + ":" + std::to_string (info.st_ino);
       #endif
    }

    class TreeScan
    {
    public:
        TreeScan (const BV_PresetScanLimits& limitsToUse, const std::function<bool()>& shouldStopToUse)
            : limits (limitsToUse), shouldStop (shouldStopToUse)
        {
        }

        BV_PresetScan run (const juce::File& root)
        {
            // The root is entered first, so a link under it back to the root counts as a repeat
            // and is not listed again.
            if (enter (root))
                scanFolder (result.entries, root, 0);

            const auto path = root.getFullPathName();
            if (leftOut)
                result.notes.add ("only the first " + juce::String (limits.maxEntries) + " entries under " + path + " are listed");
            if (tooDeep)
                result.notes.add ("folders more than " + juce::String (limits.maxDepth) + " levels below " + path + " are not listed");
            if (repeats > 0)
                result.notes.add (repeats == 1 ? "a link under " + path + " leads to a folder listed already or above it; it is listed once"
                                               : juce::String (repeats) + " links under " + path
                                                     + " lead to folders listed already or above them; each is listed once");
            return std::move (result);
        }

    private:
        struct Child
        {
            juce::File file;
            bool isFolder;
        };

        // False when the folder is not one (any more), or has been entered already in this scan.
        bool enter (const juce::File& folder)
        {
            const auto identity = folderIdentity (folder);
            if (identity.empty())
                return false;
            // insert reports whether the identity is new. A repeat is counted for the notes and
            // left unopened, so it shows as an empty sub-menu.
            if (visited.insert (identity).second)
                return true;
            ++repeats;
            return false;
        }

        bool stopped() const { return shouldStop != nullptr && shouldStop(); }

        void scanFolder (std::vector<BV_PresetMenuEntry>& into, const juce::File& folder, int depth)
        {
            std::vector<Child> children;
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            {
                if (stopped())
                    return;
                // entriesSeen counts across the whole tree. Once maxEntries is reached, each later
                // folder that has entries lists nothing and sets leftOut again.
                if (entriesSeen >= limits.maxEntries)
                {
                    leftOut = true;
                    break;
                }
                ++entriesSeen;
                children.push_back ({ entry.getFile(), entry.isDirectory() });
            }

            // All children here share a parent, so sorting by full path orders them by name. The
            // ordinal tie-break keeps "Lead" and "lead" in a fixed order across scans.
            std::sort (children.begin(), children.end(), [] (const Child& a, const Child& b)
            {
                const auto& pathA = a.file.getFullPathName();
                const auto& pathB = b.file.getFullPathName();
                const auto natural = compareNaturally (pathA, pathB);
                return natural != 0 ? natural < 0 : pathA.compare (pathB) < 0; // names differing only in case keep a fixed order
            });

            for (const auto& child : children)
            {
                if (child.isFolder)
                {
                    BV_PresetMenuEntry entry;
                    entry.text = child.file.getFileName();
                    entry.isFolder = true;

                    // A folder below maxDepth is still listed, but is not opened, so it is an
                    // empty, disabled sub-menu.
                    if (depth >= limits.maxDepth)
                        tooDeep = true;
                    else if (enter (child.file))
                        scanFolder (entry.subMenu, child.file, depth + 1);

                    entry.enabled = containsPreset (entry.subMenu);
                    into.push_back (std::move (entry));
                }
                else if (child.file.hasFileExtension (presetFileExtension))
                {
                    BV_PresetMenuEntry entry;
                    entry.text = child.file.getFileNameWithoutExtension();
                    // The id is taken before the path is added, so the first preset gets 1 and
                    // each id is its index in paths plus one, in depth-first order.
                    entry.itemId = result.paths.size() + 1;
                    result.names.add (entry.text);
                    result.paths.add (child.file.getFullPathName());
                    into.push_back (std::move (entry));
                }
            }
        }

        // These are references to scanPresetTree's arguments, so a TreeScan must not outlive that
        // call.
        const BV_PresetScanLimits& limits;
        const std::function<bool()>& shouldStop;
        BV_PresetScan result;
        std::set<std::string> visited;
        int entriesSeen = 0, repeats = 0;
        bool leftOut = false, tooDeep = false;
    };
}

BV_PresetScan scanPresetTree (const juce::File& folder, const BV_PresetScanLimits& limits, const std::function<bool()>& shouldStop)
{
    return TreeScan (limits, shouldStop).run (folder);
}

//==============================================================================
BV_BackgroundPresetScan::BV_BackgroundPresetScan (const juce::File& folderToScan, Callback callback)
    : juce::Thread ("Preset Scan"), folder (folderToScan), onDone (std::move (callback))
{
    startThread();
}

// Clearing alive first makes any result already queued by callAsync be dropped. stopThread then
// waits up to four seconds for run to return.
BV_BackgroundPresetScan::~BV_BackgroundPresetScan()
{
    *alive = false;

    // The scan stops at its next entry; only a folder that hangs in the file system holds it longer.
    stopThread (4000);
}

void BV_BackgroundPresetScan::run()
{
    auto scan = scanPresetTree (folder, {}, [this] { return threadShouldExit(); });
    // A scan that was cut short is dropped rather than delivered partly.
    if (threadShouldExit())
        return;

    // The lambda holds its own copies of the alive pointer and the callback, so it never touches
    // this object, which may already be destroyed when the message thread runs it.
    juce::MessageManager::callAsync ([stillWanted = alive, callback = onDone, result = std::move (scan)]() mutable
    {
        if (*stillWanted)
            callback (std::move (result));
    });
}

} // namespace brevane
