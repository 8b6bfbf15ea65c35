/*
 * Reads and writes newsfeed.xml, a NEWSFEED root with one NEWS_ITEM per entry holding newsID,
 * newsRead and isForThisPlugin, and holds a fresh fetch against it to count what is unread. The
 * writer and reader share the tag names and attribute names above and the maxItems bound.
 * compareWithNewsFile writes a first file when none exists and reads it back, so its stored list
 * comes from disk in both cases.
 */
#include "BV_NewsFile.h"
#include "BV_FrameworkFiles.h"

#include <algorithm>

namespace brevane
{

namespace
{
    constexpr const char* rootTag = "NEWSFEED";
    constexpr const char* itemTag = "NEWS_ITEM";
}

namespace newsfeed
{

std::optional<juce::Array<BV_StoredNewsEntry>> readNewsFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return std::nullopt;

    juce::Array<BV_StoredNewsEntry> entries;
    const auto document = readXmlFile (file);

    if (document == nullptr || ! document->hasTagName (rootTag))
        return entries;

    for (auto* element : document->getChildWithTagNameIterator (itemTag))
    {
        // Elements past maxItems are ignored.
        if (entries.size() == maxItems)
            break;

        // An element without newsID gets id 0; missing flags read as false.
        entries.add ({ element->hasAttribute ("newsID") ? readLeadingInt (element->getStringAttribute ("newsID")) : 0,
                       element->getBoolAttribute ("newsRead", false),
                       element->getBoolAttribute ("isForThisPlugin", false) });
    }

    return entries;
}

bool writeNewsFile (const juce::File& file, const juce::Array<BV_NewsItem>& items, bool allRead)
{
    // An empty path means no news file: nothing is written.
    if (file == juce::File())
        return false;

    juce::XmlElement root (rootTag);

    for (int i = 0; i < juce::jmin (items.size(), maxItems); ++i)
    {
        const auto& item = items.getReference (i);
        auto* element = root.createNewChildElement (itemTag);
        element->setAttribute ("newsID", item.id);
        // allRead overrides each item's own flag.
        element->setAttribute ("newsRead", (allRead || item.read) ? "1" : "0");
        element->setAttribute ("isForThisPlugin", item.isForThisPlugin ? "1" : "0");
    }

    if (writeXmlFile (root, file))
        return true;

    juce::Logger::writeToLog ("Newsfeed: could not write " + file.getFullPathName());
    return false;
}

BV_NewsState compareWithNewsFile (const juce::File& file, const juce::Array<BV_NewsItem>& fetched)
{
    BV_NewsState state;
    state.fetched = fetched;

    auto stored = readNewsFile (file);
    bool changed = false;

    if (! stored.has_value())
    {
        // A first run: the file lists the feed, all unread, and the feed counts as unchanged.
        writeNewsFile (file, fetched, false);
        // If the write failed, this read finds no file, and the state is returned with no stored
        // list and a count of 0.
        stored = readNewsFile (file);
    }
    else
    {
        // Empty lists compare as id 0. For example fetched ids [7, 5, 3] against a file of [5, 3]
        // count as changed, and 7, absent from the file, makes one unread.
        const auto firstFetched = fetched.isEmpty() ? 0 : fetched.getReference (0).id;
        const auto firstStored = stored->isEmpty() ? 0 : stored->getReference (0).id;
        changed = firstFetched != firstStored || fetched.size() != stored->size();
    }

    if (! stored.has_value())
        return state;

    state.stored = *stored;

    if (changed)
    {
        for (const auto& item : fetched)
            if (std::none_of (stored->begin(), stored->end(), [&] (const auto& entry) { return entry.id == item.id; }))
                ++state.unreadCount;
    }
    else
    {
        // An unchanged feed counts the file's entries not marked read.
        state.unreadCount = (int) std::count_if (stored->begin(), stored->end(), [] (const auto& entry) { return ! entry.read; });
    }

    return state;
}

} // namespace newsfeed

} // namespace brevane
